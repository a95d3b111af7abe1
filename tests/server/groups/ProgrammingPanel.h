/*
 * Turns one set of panel counts into two matching views: the memory a simulated panel answers from
 * and the limits a group works with. Give memoryOf() and limitsOf() the same Counts, or a group
 * would ask for a different number of items than the panel reports. load() then copies the memory
 * into a simulator element by element, and describe() turns a memory key into readable text.
 */
#pragma once

#include "EventMaskRows.h"
#include "GroupTestAccount.h"
#include "PanelCall.h"
#include "server/link/GroupTransfer.h"
#include "tools/panelsim/SimRecordGroup.h"

// The panel counts, limits and calls of the tests of the programming groups
// (menu outputs to history).
namespace ProgrammingPanel
{
struct Counts {
    int accessCodes = 12;
    int busModules = 5;
    int events = 20;
    int partitions = 3;
    int schedules = 4;
    int outputs = 6;
    int holidayLists = 2;
    int holidaysPerList = 3;
    int busTexts = 6;
    int cards = 4;
    int leds = 5;
    int historyPointer = 0;
};

// The panel's count items as the simulator reports them.
inline PanelMemory memoryOf(const Counts &c)
{
    PanelMemory memory;
    // A count is stored as two bytes, low byte first: 300 becomes 0x2C 0x01.
    const auto word = [](int v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); };
    // Pairs of item number and count. The numbers have gaps, so a new count needs its own pair
    // here and its own setWord() in limitsOf().
    const int items[][2] = { { 1, c.accessCodes }, { 3, c.busModules }, { 4, c.events }, { 5, c.partitions },
        { 6, c.schedules }, { 7, c.outputs }, { 8, c.holidayLists }, { 9, c.holidaysPerList },
        { 10, c.busTexts }, { 12, c.cards }, { 14, c.leds } };
    for (const auto &item : items)
        memory.setValue({ PanelMemory::kCountItems, uint16_t(item[0]), {} }, word(item[1]));
    // The history pointer is kept in the panel group, not among the count items.
    memory.setValue({ PanelMemory::kPanelGroup, 3, {} }, word(c.historyPointer));
    return memory;
}

inline PanelLimits limitsOf(const Counts &c)
{
    PanelLimits limits;
    limits.setWord(PanelLimits::AccessCodes, quint16(c.accessCodes));
    limits.setWord(PanelLimits::BusModules, quint16(c.busModules));
    limits.setWord(PanelLimits::Events, quint16(c.events));
    limits.setWord(PanelLimits::Partitions, quint16(c.partitions));
    limits.setWord(PanelLimits::Schedules, quint16(c.schedules));
    limits.setWord(PanelLimits::OutputStatements, quint16(c.outputs));
    limits.setWord(PanelLimits::HolidayLists, quint16(c.holidayLists));
    limits.setWord(PanelLimits::HolidaysPerList, quint16(c.holidaysPerList));
    limits.setWord(PanelLimits::BusTextIds, quint16(c.busTexts));
    limits.setWord(PanelLimits::PlugInCards, quint16(c.cards));
    limits.setWord(PanelLimits::Leds, quint16(c.leds));
    limits.setWord(PanelLimits::HistoryPointer, quint16(c.historyPointer));
    // The code length is fixed at 4; Counts and memoryOf() have no counterpart for it.
    limits.setWord(PanelLimits::AccessCodeLength, 4);
    return limits;
}

inline void load(PanelSimulator &sim, const PanelMemory &memory)
{
    const auto values = memory.values();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        sim.setElement(it.key(), it.value());
}

inline QString describe(const PanelMemory::Key &key)
{
    // The index is printed as hex digits without separators, so the bytes 0 and 1 read 0001.
    return QStringLiteral("%1/%2/%3").arg(key.first).arg(key.id).arg(QString::fromLatin1(key.index.toHex()));
}

} // namespace ProgrammingPanel

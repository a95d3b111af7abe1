#pragma once

#include "PanelMemory.h"

#include <QList>
#include <QMap>
#include <QString>
#include <functional>

// A data group of panel records (menu outputs, schedules, event masks,
// accessory modules, ...) as the panel keeps it, written from the record
// layouts alone: which elements the panel's counts and revision give, and
// values that obey each record's layout (reserved bits clear, times that
// are times, flags 0 or 1), so that the tests can fill a panel and compare
// what comes back.
class SimRecordGroup
{
public:
    using Key = PanelMemory::Key;
    // A value for an element of the group; empty for an unused slot.
    using Generator = std::function<QByteArray(const Key &key, quint32 seed, int revision)>;

    QString name;
    // The group's elements for the panel's counts, revision and (for the
    // settings a bus module announces) the records already in memory.
    std::function<QList<Key>(const PanelMemory &memory, int revision)> keys;
    Generator value;

    static const QList<SimRecordGroup> &all();
    static const SimRecordGroup *find(const QString &name);

    // Fills the group's elements with values that differ from seed to seed.
    void fill(PanelMemory &memory, int revision, int seed) const;
    // The group's elements as the panel would answer them (absent = empty).
    QMap<Key, QByteArray> snapshot(const PanelMemory &memory, int revision) const;

    // The panel's count n (count item n, 1 to 14).
    static int count(const PanelMemory &memory, int n);
    // The specific types of each general type 0 to 19 of a revision's event masks.
    static QList<int> eventTypeCounts(int revision);
    // The settings kinds a bus module record announces (its bytes 6 and 7).
    static QList<int> moduleSettings(const QByteArray &module);
    // The settings kinds of a bus module with these capability bytes 2 and 3.
    static QList<int> moduleSettings(uint8_t capability2, uint8_t capability3);
    static quint32 mix(quint32 x);
};

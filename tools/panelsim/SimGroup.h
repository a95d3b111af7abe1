#pragma once

#include "PanelMemory.h"

#include <QList>
#include <QMap>
#include <QString>
#include <functional>

// One kind of value a panel element holds.
struct SimValue {
    enum class Kind {
        Flag, // one byte, 0 or 1
        Byte, // one byte
        Word, // two bytes, low first
        Time, // two bytes: hour, minute
        Digits, // up to size decimal characters
        Bytes, // exactly size bytes
        Text, // up to size text codes (never one byte: zone texts of one byte are no texts)
        Zone, // a zone record of size bytes: byte 7 holds six flag bits
        Code, // an access-code record: four bytes, then 4 to 6 digits
    };
    Kind kind = Kind::Byte;
    int size = 1;
};

// One element of a data group in the panel's memory.
struct SimElement {
    PanelMemory::Key key;
    SimValue value;
    // Empty whenever the element before it is empty (a zone's text, a code's user text).
    bool followsPrevious = false;
    // May be empty (an unused slot).
    bool mayBeEmpty = false;
};

// A data group as the panel keeps it: its elements for the panel's counts
// and revision. The simulator knows the groups from their byte layouts
// alone, so the tests can fill a panel and compare what comes back.
class SimGroup
{
public:
    QString name;
    std::function<QList<SimElement>(const PanelMemory &memory, int revision)> elements;

    static const QList<SimGroup> &all();
    static const SimGroup *find(const QString &name);

    // The panel's count n (count item n, 1 to 14).
    static int count(const PanelMemory &memory, int n);
    // Fills the group's elements with values that differ from seed to seed.
    void fill(PanelMemory &memory, int revision, int seed) const;
    // The group's elements as the panel would answer them (absent = empty).
    QMap<PanelMemory::Key, QByteArray> snapshot(const PanelMemory &memory, int revision) const;
    // A value of the kind for a seed, never empty unless empty is asked.
    static QByteArray valueFor(const SimValue &value, quint32 seed, bool empty);
};

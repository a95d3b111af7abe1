/*
 * Describes the panel's record groups as pairs of functions, one listing the memory keys and one
 * making a value for a key, and fills or reads a PanelMemory through them. fill() asks for the
 * keys, stores a value for each new one and asks again, because a stored record can bring further
 * keys into the list. snapshot() asks for the keys once and reads what is there. Key lists depend
 * on the counts held in the memory and on the revision, so both have to be set before filling and
 * kept for the comparison.
 */
#include "SimRecordGroup.h"

#include "SimShared.h"

namespace
{
using Key = PanelMemory::Key;

// Count items of the panel.
enum Count {
    // The values are the item numbers passed to count(), so renumbering one would read a different
    // count.
    Codes = 1,
    BusModules = 3,
    Events = 4,
    Partitions = 5,
    Schedules = 6,
    Outputs = 7,
    HolidayLists = 8,
    HolidaysPerList = 9,
    BusTexts = 10,
    Cards = 12,
    Leds = 14
};

// Each index part becomes one byte and loses its higher bits. A 16-bit number is therefore passed
// as two parts, n and n >> 8.
Key group(uint8_t id, std::initializer_list<int> index)
{
    QByteArray bytes;
    for (int i : index)
        bytes.append(char(i & 0xFF));
    return { PanelMemory::kPanelGroup, id, bytes };
}

// The number goes in low byte first: 300 becomes 0x2C 0x01.
Key group16(uint8_t id, int number)
{
    return { PanelMemory::kPanelGroup, id, QByteArray(1, char(number & 0xFF)) + char((number >> 8) & 0xFF) };
}

// The same seed and length give the same bytes, and a longer run starts with the bytes of a
// shorter one.
QByteArray randomBytes(quint32 seed, int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out.append(char(SimRecordGroup::mix(seed + quint32(i) * 131U) & 0xFF));
    return out;
}

// About one slot in four is unused.
bool unused(quint32 seed)
{
    // Mixes a multiple of the seed, so that the choice does not rest on the same number as the
    // first value byte.
    return SimRecordGroup::mix(seed * 31U) % 4 == 0;
}

// Both bounds are included: two partitions with 0 to 38 give 78 keys. A last below first, as with
// a count of zero, gives none.
QList<Key> perPartition(const PanelMemory &memory, uint8_t id, int first, int last)
{
    QList<Key> keys;
    const int partitions = SimRecordGroup::count(memory, Partitions);
    for (int p = 1; p <= partitions; ++p) {
        for (int n = first; n <= last; ++n)
            keys.append(group(id, { p, n }));
    }
    return keys;
}

QList<Key> menuOutputKeys(const PanelMemory &memory, int)
{
    QList<Key> keys;
    const int partitions = SimRecordGroup::count(memory, Partitions);
    for (int p = 1; p <= partitions; ++p) {
        for (int o = 1; o <= 40; ++o) {
            // The record and its text share the index of partition and output. fill() relies on
            // that to find the record a text belongs to.
            keys.append(group(8, { p, o }));
            keys.append({ PanelMemory::kPanelText, 3, QByteArray(1, char(p)) + char(o) });
        }
    }
    return keys;
}

QByteArray menuOutputValue(const Key &key, quint32 seed, int)
{
    // Record and text have different seeds and so are left out independently. A record without a
    // text is kept, while fill() later empties a text without a record.
    if (unused(seed))
        return {};
    if (key.first == PanelMemory::kPanelGroup)
        return randomBytes(seed, 1);
    // A text of 2 to 16 codes (a text of one code is none).
    return randomBytes(seed, 2 + int(SimRecordGroup::mix(seed) % 15));
}

QByteArray scheduleValue(const Key &, quint32 seed, int revision)
{
    if (unused(seed))
        return {};
    // The record has one more byte from revision 6 on.
    QByteArray v = randomBytes(seed, revision >= 6 ? 10 : 9);
    const quint32 r = SimRecordGroup::mix(seed ^ 0x5A5AU);
    v[0] = char(v[0] & 0x7F);
    // Bytes 1 and 2 share one test, as do bytes 3 and 4, so a pair is either 0xFF in both or a
    // value of 0 to 23 with one of 0 to 59. Each pair is 0xFF for one in eight values of its three
    // test bits.
    v[1] = char((r & 7) == 0 ? 0xFF : int(r % 24));
    v[2] = char((r & 7) == 0 ? 0xFF : int((r >> 8) % 60));
    v[3] = char((r & 0x70) == 0 ? 0xFF : int((r >> 4) % 24));
    v[4] = char((r & 0x70) == 0 ? 0xFF : int((r >> 12) % 60));
    v[6] = char(v[6] & 0x0F);
    v[8] = char(r >> 20 & 1);
    return v;
}

QList<Key> eventMaskKeys(const PanelMemory &memory, int revision)
{
    const QList<int> counts = SimRecordGroup::eventTypeCounts(revision);
    QList<Key> keys;
    // Groups 15 to 19 appear once, under partition 0, while 1 to 14 repeat for each partition. The
    // group number is the position in the counts list, and the last index part starts at 0.
    for (int g = 15; g <= 19; ++g) {
        for (int s = 0; s < counts.at(g); ++s)
            keys.append(group(10, { 0, g, s }));
    }
    const int partitions = SimRecordGroup::count(memory, Partitions);
    for (int p = 1; p <= partitions; ++p) {
        for (int g = 1; g <= 14; ++g) {
            for (int s = 0; s < counts.at(g); ++s)
                keys.append(group(10, { p, g, s }));
        }
    }
    return keys;
}

// One key for each combination of partition, list and holiday, all numbered from 1, so a zero in
// one of the counts leaves the group empty.
QList<Key> holidayKeys(const PanelMemory &memory, int)
{
    QList<Key> keys;
    const int partitions = SimRecordGroup::count(memory, Partitions);
    const int lists = SimRecordGroup::count(memory, HolidayLists);
    const int holidays = SimRecordGroup::count(memory, HolidaysPerList);
    for (int p = 1; p <= partitions; ++p) {
        for (int l = 1; l <= lists; ++l) {
            for (int h = 1; h <= holidays; ++h)
                keys.append(group(12, { p, l, h }));
        }
    }
    return keys;
}

QList<Key> ledKeys(const PanelMemory &memory, int revision)
{
    QList<Key> keys;
    // Below revision 6 the group has no elements, so filling it changes nothing and its snapshot
    // is empty.
    if (revision < 6)
        return keys;
    const int leds = SimRecordGroup::count(memory, Leds);
    for (int i = 1; i <= leds; ++i)
        keys.append(group16(27, i));
    return keys;
}

QList<Key> accessoryKeys(const PanelMemory &memory, int)
{
    QList<Key> keys;
    const int modules = SimRecordGroup::count(memory, BusModules);
    for (int n = 1; n <= modules; ++n) {
        const Key module = group(14, { n });
        keys.append(module);
        // Which settings exist is read from the module record in memory. Before that record is
        // filled none are listed, so they show up only on a later pass of fill().
        for (int kind : SimRecordGroup::moduleSettings(memory.value(module).value_or(QByteArray())))
            keys.append(group(15, { n, kind }));
    }
    const int cards = SimRecordGroup::count(memory, Cards);
    for (int c = 1; c <= cards; ++c)
        keys.append(group(25, { c }));
    return keys;
}

QByteArray accessoryValue(const Key &key, quint32 seed, int)
{
    switch (key.id) {
    case 14:
        // Nine bytes is the least that moduleSettings() accepts; an unused module is empty and so
        // has no settings.
        return unused(seed) ? QByteArray() : randomBytes(seed, 9);
    case 15: {
        // The second index byte is the kind that accessoryKeys() put there. Kind 8 has two bytes,
        // the second cut to 0 or 1; the others have one.
        const int kind = uint8_t(key.index.at(1));
        QByteArray v = randomBytes(seed, kind == 8 ? 2 : 1);
        if (kind == 8)
            v[1] = char(v[1] & 1);
        return v;
    }
    default:
        return randomBytes(seed, 1); // every card slot answers its type, 0 for none
    }
}

QList<Key> busTextKeys(const PanelMemory &memory, int)
{
    QList<Key> keys;
    const int texts = SimRecordGroup::count(memory, BusTexts);
    for (int i = 1; i <= texts; ++i)
        keys.append({ PanelMemory::kPanelText, 2, QByteArray(1, char(i)) });
    return keys;
}

QList<Key> actionKeys(const PanelMemory &memory, int revision)
{
    QList<Key> keys;
    const int partitions = SimRecordGroup::count(memory, Partitions);
    for (int p = 1; p <= partitions; ++p) {
        // Keys with a second part of 0 belong to a partition and numbers 1 to 40; those with 1
        // belong to a code and have partition 0. The low byte of the number comes before the high
        // one.
        for (int n = 1; n <= 40; ++n)
            keys.append(group(6, { p, 0, n, n >> 8 }));
    }
    const int codes = SimRecordGroup::count(memory, Codes);
    // The first codes are skipped, by a number that depends on the partitions. With 2 partitions
    // and 10 codes the keys run from 4 to 9 at revision 6 and from 3 to 9 before it.
    for (int c = partitions + (revision >= 6 ? 2 : 1); c < codes; ++c)
        keys.append(group(6, { 0, 1, c, c >> 8 }));
    return keys;
}

QByteArray outputValue(const Key &, quint32 seed, int)
{
    if (unused(seed))
        return {};
    QByteArray v = randomBytes(seed, 71);
    v[0] = char(v[0] & 1);
    // Looks at bytes 2, 10, 18 and so on up to 58, the first byte of each of the eight conditions.
    // Storing 0xFF there would make a comparison fail.
    for (int c = 0; c < 8; ++c) {
        // 0xFF is a condition never programmed, which comes back as 0x7F.
        if (uint8_t(v[2 + 8 * c]) == 0xFF)
            v[2 + 8 * c] = char(0x7F);
    }
    return v;
}

QList<Key> outputKeys(const PanelMemory &memory, int)
{
    QList<Key> keys;
    const int statements = SimRecordGroup::count(memory, Outputs);
    for (int n = 1; n <= statements; ++n)
        keys.append(group16(7, n));
    return keys;
}

QList<Key> historyKeys(const PanelMemory &memory, int)
{
    QList<Key> keys;
    const int events = SimRecordGroup::count(memory, Events);
    // Events are numbered from 0 to one below the count.
    for (int s = 0; s < events; ++s)
        keys.append(group16(4, s));
    return keys;
}

// Events with real dates and times, the ring full.
QByteArray historyValue(const Key &, quint32 seed, int)
{
    QByteArray v = randomBytes(seed, 16);
    const quint32 r = SimRecordGroup::mix(seed ^ 0x1234U);
    // Each field takes its own shift of r before the modulo. Byte 12 stops at 28, a day that every
    // month has, so no invalid date can arise.
    v[10] = char(r % 30);
    v[11] = char(1 + (r >> 5) % 12);
    v[12] = char(1 + (r >> 9) % 28);
    v[13] = char((r >> 14) % 24);
    v[14] = char((r >> 19) % 60);
    v[15] = char(1);
    return v;
}

// The mask applies to one byte, and only when maskedByte is 0 or more; it must then be below n.
// With 0x07 on byte 1 that byte ends up as 0 to 7.
QByteArray bytesOr(quint32 seed, int n, bool mayBeUnused, uint8_t mask = 0xFF, int maskedByte = -1)
{
    if (mayBeUnused && unused(seed))
        return {};
    QByteArray v = randomBytes(seed, n);
    if (maskedByte >= 0)
        v[maskedByte] = char(v[maskedByte] & mask);
    return v;
}
} // namespace

quint32 SimRecordGroup::mix(quint32 x)
{
    return SimShared::mix(x);
}

int SimRecordGroup::count(const PanelMemory &memory, int n)
{
    return SimShared::count(memory, n);
}

QList<int> SimRecordGroup::eventTypeCounts(int revision)
{
    // The position is the group number, so entry 0 only fills the place and the list needs all 20
    // entries for eventMaskKeys().
    QList<int> counts { 0, 39, 39, 39, 20, 20, 20, 20, 4, 4, 9, 9, 10, 15, 16, 34, 34, 16, 5, 5 };
    if (revision >= 3) {
        counts[15] = counts[16] = 43;
        counts[18] = 7;
    }
    // The steps add up: revision 6 has already gone through the changes for 3, so entry 18 stays
    // at 7 while 15 and 16 go from 43 to 50.
    if (revision >= 6) {
        counts[13] = 17;
        counts[15] = counts[16] = 50;
    }
    return counts;
}

QList<int> SimRecordGroup::moduleSettings(const QByteArray &module)
{
    // An empty or short record has no settings, which also keeps the reads of bytes 6 and 7 in
    // range.
    if (module.size() < 9)
        return {};
    return moduleSettings(uint8_t(module[6]), uint8_t(module[7]));
}

// Each tested bit adds one kind, in a fixed order: c2 of 0x90 with c3 of 0x40 gives 8, 11 and 17.
QList<int> SimRecordGroup::moduleSettings(uint8_t c2, uint8_t c3)
{
    QList<int> kinds;
    if (c2 & 0x80)
        kinds << 8;
    if (c2 & 0x10)
        kinds << 11;
    if (c2 & 0x08)
        kinds << 12;
    if (c3 & 0x40)
        kinds << 17;
    return kinds;
}

// A row's two functions belong together: the value function has to cope with each key its key
// function can list. The list is built on the first call and kept until the program ends.
const QList<SimRecordGroup> &SimRecordGroup::all()
{
    static const QList<SimRecordGroup> groups = {
        { QStringLiteral("MenuOutput"), menuOutputKeys, menuOutputValue },
        { QStringLiteral("Schedule"),
            [](const PanelMemory &m, int) { return perPartition(m, 5, 1, count(m, Schedules)); },
            scheduleValue },
        { QStringLiteral("EventMask"), eventMaskKeys,
            [](const Key &, quint32 seed, int) { return bytesOr(seed, 1, false, 0xFD, 0); } },
        { QStringLiteral("AlarmPriority"),
            [](const PanelMemory &m, int) { return perPartition(m, 11, 0, 38); },
            [](const Key &, quint32 seed, int) { return bytesOr(seed, 1, false, 0x7F, 0); } },
        { QStringLiteral("Holiday"), holidayKeys,
            [](const Key &, quint32 seed, int) { return bytesOr(seed, 2, true); } },
        { QStringLiteral("Led"), ledKeys,
            [](const Key &, quint32 seed, int) { return bytesOr(seed, 9, true); } },
        { QStringLiteral("Authority"), [](const PanelMemory &m, int) { return perPartition(m, 13, 1, 8); },
            [](const Key &, quint32 seed, int) { return bytesOr(seed, 2, false, 0x07, 1); } },
        { QStringLiteral("Accessory"), accessoryKeys, accessoryValue },
        { QStringLiteral("BusText"), busTextKeys,
            [](const Key &, quint32 seed, int) {
                // Used texts are 4 to 19 bytes long.
                return unused(seed) ? QByteArray() : randomBytes(seed, 4 + int(mix(seed) % 16));
            } },
        { QStringLiteral("Action"), actionKeys,
            [](const Key &, quint32 seed, int) { return bytesOr(seed, 4, true); } },
        { QStringLiteral("Output"), outputKeys, outputValue },
        { QStringLiteral("FixedOutput"), [](const PanelMemory &m, int) { return perPartition(m, 21, 0, 2); },
            [](const Key &, quint32 seed, int) { return bytesOr(seed, 5, true); } },
        { QStringLiteral("History"), historyKeys, historyValue },
    };
    return groups;
}

const SimRecordGroup *SimRecordGroup::find(const QString &name)
{
    return SimShared::findByName(all(), name);
}

void SimRecordGroup::fill(PanelMemory &memory, int revision, int seed) const
{
    // The name's hash goes into the start value, so groups filled with the same seed normally get
    // different values.
    quint32 s = quint32(seed) * 7919U + quint32(qHash(name));
    // Elements a record announces (a module's settings) appear once the
    // record is filled: fill until no element is left without a value.
    QMap<Key, bool> done;
    for (;;) {
        bool added = false;
        // The keys are listed anew on each pass, since the values just stored can add some.
        // Finished keys are skipped, so their values stay, and the loop ends after a pass that
        // finds nothing new.
        for (const Key &key : keys(memory, revision)) {
            if (done.contains(key))
                continue;
            ++s;
            memory.setValue(key, value(key, s, revision));
            done.insert(key, true);
            added = true;
        }
        if (!added)
            break;
    }
    // A text belongs to its record: no record, no text.
    for (const Key &key : done.keys()) {
        if (key.first == PanelMemory::kPanelText && key.id == 3) {
            const Key record { PanelMemory::kPanelGroup, 8, key.index };
            // This has to wait until the filling is over, when the record has its final value.
            if (memory.value(record).value_or(QByteArray()).isEmpty())
                memory.setValue(key, {});
        }
    }
}

// For accessories the list follows the module records in this memory, so two memories with
// different modules can give different sets of keys.
QMap<PanelMemory::Key, QByteArray> SimRecordGroup::snapshot(const PanelMemory &memory, int revision) const
{
    QMap<Key, QByteArray> values;
    for (const Key &key : keys(memory, revision))
        values.insert(key, memory.value(key).value_or(QByteArray()));
    return values;
}

/*
 * Lists the elements of seven data groups and fills a simulated panel with repeatable made-up
 * values for them. A layout string or a loop over the panel's counts gives SimElement rows, each a
 * memory key plus the shape of its value. fill() walks those rows, gets bytes from valueFor() and
 * writes them to the PanelMemory, and snapshot() walks the same rows to read them back. The counts
 * come from the memory itself, so they have to be in place before either call, and the revision
 * has to be the same for both.
 */
#include "SimGroup.h"

#include "SimShared.h"

namespace
{
using K = SimValue::Kind;
using Key = PanelMemory::Key;

// Low byte first: 300 becomes 0x2C 0x01.
QByteArray index16(int n)
{
    return QByteArray(1, char(n & 0xFF)) + char((n >> 8) & 0xFF);
}

// Keeps only the low eight bits, so n has to stay below 256 to be a unique index.
QByteArray index8(int n)
{
    return QByteArray(1, char(n));
}

SimElement item(uint8_t block, uint16_t number, SimValue value)
{
    return { { block, number, {} }, value };
}

// Items as (number, kind letter, digits) rows: f flag, b byte, w word, t time, d digits.
QList<SimElement> items(uint8_t block, const char *layout)
{
    QList<SimElement> list;
    const QList<QByteArray> rows = QByteArray(layout).split(' ');
    for (const QByteArray &row : rows) {
        if (row.isEmpty())
            continue;
        // The leading digits are the item number, the next character is the kind and the rest is a
        // size: "102d8" gives item 102, kind d, size 8. A row needs its letter, while the size is
        // read only for d.
        int pos = 0;
        while (pos < row.size() && std::isdigit(uchar(row[pos])))
            ++pos;
        const uint16_t number = uint16_t(row.left(pos).toInt());
        const char kind = row[pos];
        const int digits = row.mid(pos + 1).toInt();
        SimValue v;
        switch (kind) {
        case 'f':
            v = { K::Flag, 1 };
            break;
        case 'w':
            v = { K::Word, 2 };
            break;
        case 't':
            v = { K::Time, 2 };
            break;
        case 'd':
            v = { K::Digits, digits };
            break;
        // The letter b lands here, and so does a letter the switch does not know.
        default:
            v = { K::Byte, 1 };
            break;
        }
        list.append(item(block, number, v));
    }
    return list;
}

// The system items every revision has; 1.3 adds 128; 1.6 adds the rest and
// makes item 58 a digit string.
const char *const kSystemItems
    = "4t 6b 7b 8b 9b 10b 11b 12b 13b 14b 15b 16b 17b 18b 19w 20w 21w 22w 23w 24w 25b 26b 27b 28b 29b 30b "
      "31w 32w 34b 36b 37b 38b 39b 40b 41b 43b 44b 46b 47b 48b 49b 50b 51b 52b 53b 54b 55b 56d4 57d4 59b 62b "
      "63f 64f 65f 66f 67f 68f 69f 70f 72f 73f 74f 75f 76f 77f 78f 79f 80f 81f 82f 83f 84f 85f 86f 87f 88f "
      "89f 90f 91f 92f 94f 95f 96f 97f 98f 99f 101b 102d8 103d8 104b 105d4 106d4 107d6 108d5 111w 112w 113w "
      "114w 115w 116w 117b 118b 119b 120b 122f 123f 124f 125f 126f 129f";
const char *const kSystemItems13 = "128f 58b";
const char *const kSystemItems16 = "128f 58d5 35b 60d7 61d7 93f 100f 110b 127f";

// The order of the rows matters to the test data: fill() takes each element's seed from its place
// in the list, so moving or inserting a row changes the values after it.
const char *const kPartitionItems
    = "1t 2w 3b 4b 5w 6b 7b 8b 9w 10w 11b 12w 13w 14w 15w 17w 18b 19b 20b 21b 22b 23b 25f 26f 27f 28f 49w "
      "50w 51w 52w 53w 54w 55w 56w 57b 58b 59b 60b 61b 64b 63b 65b 66b 68f 69f 70f 71f 76f 77f 78f 79f 80f "
      "81f 82f 83f 84f 85f 86f 87f 88f 89f 90f 91f 92f 93f 94f 95f 96f 97f 98f 100f 101f 102f 103f 108f "
      "110f 111f 112f 113f 114f 116d8 117d8 118b 120b 122w 123w 124b 125b";

const char *const kPhoneItems = "1f 2d24 3b 4b 5b";
const char *const kPagerItems = "1f 2d24 3b 4b 5b 6f 7f 8f 9f 10f 11f 12f 13f 14f 15d15 16b";

QList<SimElement> systemGroup(const PanelMemory &, int revision)
{
    QList<SimElement> list = items(0x11, kSystemItems);
    // The highest revision is tested first because 6 also passes the test for 3. Each branch
    // brings its own item 58, so the list holds it exactly once: one byte below 6, up to five
    // digits from 6 on.
    if (revision >= 6)
        list += items(0x11, kSystemItems16);
    else if (revision >= 3)
        list += items(0x11, kSystemItems13);
    else
        list += items(0x11, "58b");
    list.append({ { 0x2F, 17, {} }, { K::Byte, 1 } });
    list.append({ { 0x2F, 18, {} }, { K::Byte, 1 } });
    list.append({ { 0x2F, 22, {} }, { K::Bytes, 4 } });
    list.append({ { 0x2F, 23, {} }, { K::Bytes, 3 } });
    return list;
}

// The partition number is used in two ways: as the block of the layout items, and as the one-byte
// index of the 0x2F and 0x31 elements.
QList<SimElement> partitionGroup(const PanelMemory &memory, int)
{
    QList<SimElement> list;
    const int partitions = SimGroup::count(memory, 5);
    for (int p = 1; p <= partitions; ++p) {
        list += items(uint8_t(p), kPartitionItems);
        list.append({ { 0x2F, 20, index8(p) }, { K::Time, 2 }, false, true });
        list.append({ { 0x2F, 26, index8(p) }, { K::Flag, 1 } });
        list.append({ { 0x31, 4, index8(p) }, { K::Text, 16 }, false, true });
        list.append({ { 0x31, 5, index8(p) }, { K::Text, 64 }, false, true });
    }
    return list;
}

QList<SimElement> phoneGroup(const PanelMemory &, int)
{
    QList<SimElement> list;
    // Blocks 19 to 24 take the shorter layout, 25 to 40 the longer one with items 6 to 16.
    for (int block = 19; block <= 40; ++block)
        list += items(uint8_t(block), block >= 25 ? kPagerItems : kPhoneItems);
    return list;
}

QList<SimElement> accessCodeGroup(const PanelMemory &memory, int)
{
    QList<SimElement> list;
    const int codes = SimGroup::count(memory, 1);
    // Codes are numbered from 0, unlike zones, which start at 1. The text has to come directly
    // after its code, since followsPrevious looks only at the element just before it.
    for (int i = 0; i < codes; ++i) {
        list.append({ { 0x2F, 2, index16(i) }, { K::Code, 10 }, false, true });
        list.append({ { 0x31, 6, index16(i) }, { K::Text, 20 }, true, true });
    }
    return list;
}

QList<SimElement> sensorGroup(const PanelMemory &memory, int revision)
{
    QList<SimElement> list;
    const int zones = SimGroup::count(memory, 2);
    for (int n = 1; n <= zones; ++n) {
        // The record grows from 15 to 17 bytes at revision 6. Its text follows at once, so that an
        // unused zone also loses its text.
        list.append({ { 0x2F, 1, index16(n) }, { K::Zone, revision >= 6 ? 17 : 15 }, false, true });
        list.append({ { 0x31, 1, index16(n) }, { K::Text, 16 }, true, true });
    }
    return list;
}

QList<SimElement> buddyGroup(const PanelMemory &, int)
{
    QList<SimElement> list;
    for (int n = 1; n <= 4; ++n)
        list.append({ { 0x2F, 16, index8(n) }, { K::Bytes, 4 }, false, true });
    return list;
}

QList<SimElement> clockGroup(const PanelMemory &, int)
{
    return { item(0x11, 1, { K::Bytes, 3 }), item(0x11, 2, { K::Bytes, 3 }), item(0x11, 3, { K::Bytes, 1 }) };
}

using SimShared::mix;
} // namespace

// The list is built on the first call and lives until the program ends, so references to it stay
// valid.
const QList<SimGroup> &SimGroup::all()
{
    static const QList<SimGroup> groups = {
        { QStringLiteral("System"), systemGroup },
        { QStringLiteral("Partition"), partitionGroup },
        { QStringLiteral("Phone"), phoneGroup },
        { QStringLiteral("AccessCode"), accessCodeGroup },
        { QStringLiteral("Sensor"), sensorGroup },
        { QStringLiteral("Buddy"), buddyGroup },
        { QStringLiteral("Clock"), clockGroup },
    };
    return groups;
}

const SimGroup *SimGroup::find(const QString &name)
{
    return SimShared::findByName(all(), name);
}

int SimGroup::count(const PanelMemory &memory, int n)
{
    return SimShared::count(memory, n);
}

// The result depends only on the arguments, so a seed can be replayed. Flag, Byte, Word and Digits
// ignore the empty argument; the other kinds return no bytes for it.
QByteArray SimGroup::valueFor(const SimValue &value, quint32 seed, bool empty)
{
    const quint32 r = mix(seed);
    QByteArray out;
    const auto digits = [&](int n) {
        QByteArray d;
        for (int i = 0; i < n; ++i)
            d.append(char('0' + mix(seed + quint32(i) * 977U) % 10));
        return d;
    };
    switch (value.kind) {
    case K::Flag:
        return QByteArray(1, char(r & 1));
    case K::Byte:
        return QByteArray(1, char(r & 0xFF));
    case K::Word:
        return QByteArray(1, char(r & 0xFF)) + char((r >> 8) & 0xFF);
    case K::Time:
        if (empty)
            return {};
        return QByteArray(1, char(r % 24)) + char((r >> 8) % 60);
    case K::Digits:
        // Gives 1 to size digits, so size must be at least 1 to keep the modulo from dividing by
        // zero.
        return digits(1 + int(r % quint32(value.size)));
    case K::Bytes:
        if (empty)
            return {};
        for (int i = 0; i < value.size; ++i)
            out.append(char(mix(seed + quint32(i) * 131U) & 0xFF));
        return out;
    case K::Text: {
        if (empty)
            return {};
        // With size 16 the remainder is 0 to 14 and the length 2 to 16. A size below 2 would break
        // the modulo.
        const int n = 2 + int(r % quint32(value.size - 1));
        for (int i = 0; i < n; ++i)
            out.append(char(mix(seed + quint32(i) * 131U) & 0xFF));
        return out;
    }
    case K::Zone:
        if (empty)
            return {};
        for (int i = 0; i < value.size; ++i)
            out.append(char(mix(seed + quint32(i) * 131U) & 0xFF));
        // Clears the top two bits of byte 7, which needs a record of at least eight bytes.
        out[7] = char(out[7] & 0x3F);
        return out;
    case K::Code:
        if (empty)
            return {};
        for (int i = 0; i < 4; ++i)
            out.append(char(mix(seed + quint32(i) * 131U) & 0xFF));
        // Four raw bytes plus 4 to 6 digits make 8 to 10 bytes, within the size of 10 given by
        // accessCodeGroup().
        return out + digits(4 + int(r % 3));
    }
    return out;
}

void SimGroup::fill(PanelMemory &memory, int revision, int seed) const
{
    bool previousEmpty = false;
    // Unsigned arithmetic wraps without harm for large or negative seeds. Seed 2 starts at 15838
    // and its first element uses 15839, so neighbouring seeds overlap only in lists longer than
    // 7919 elements.
    quint32 s = quint32(seed) * 7919U;
    // The element list is computed once, before the first write, so values written in the loop
    // cannot change which elements are visited.
    for (const SimElement &e : elements(memory, revision)) {
        ++s;
        // About one in four optional elements is left empty.
        const bool empty = (e.followsPrevious && previousEmpty)
            || (e.mayBeEmpty && !e.followsPrevious && mix(s * 31U) % 4 == 0);
        const QByteArray v = valueFor(e.value, s, empty);
        memory.setValue(e.key, v);
        // Taken from the value and not from the empty flag, because some kinds ignore that flag.
        previousEmpty = v.isEmpty();
    }
}

// Keys match those of fill() as long as the counts and the revision have not changed in between.
// An absent element and an empty one look the same here.
QMap<PanelMemory::Key, QByteArray> SimGroup::snapshot(const PanelMemory &memory, int revision) const
{
    QMap<Key, QByteArray> values;
    for (const SimElement &e : elements(memory, revision))
        values.insert(e.key, memory.value(e.key).value_or(QByteArray()));
    return values;
}

/*
 * Checks how an output condition, a type and seven stored bytes, is turned into the values a
 * dialog edits and back again. The usual path gives bytes to show(), perhaps changes some of the
 * fields, passes them to close() and compares the result; show() and close() must be given the
 * same limits. Further tests cover the readers that take a single value straight from the bytes,
 * and the lists offered for each choice. A byte of 255 generally means "not used", and many cases
 * are about keeping that apart from a real 0.
 */
#include "controls/pages/outputs/ConditionLimits.h"
#include "controls/pages/outputs/OutputCondition.h"

#include <QtTest>

using Bytes = OutputCondition::Bytes;
using Group = OutputCondition::Group;
using Source = OutputCondition::Source;

// These let the types travel through QVariant, which addColumn() and QFETCH rely on. They have to
// stand at global scope and before the first use.
Q_DECLARE_METATYPE(OutputCondition::Bytes)
Q_DECLARE_METATYPE(OutputCondition::Group)
Q_DECLARE_METATYPE(OutputCondition::Source)

namespace
{

// The first argument is byte2, as the names follow the record's numbering. Each int is narrowed to
// eight bits, so arguments must lie between 0 and 255.
Bytes bytes(int b2, int b3, int b4, int b5, int b6, int b7, int b8)
{
    return { quint8(b2), quint8(b3), quint8(b4), quint8(b5), quint8(b6), quint8(b7), quint8(b8) };
}

// All seven bytes at 255: a condition with nothing chosen.
const Bytes unused = bytes(255, 255, 255, 255, 255, 255, 255);

// Writes the bytes from byte2 to byte8, so a failed comparison prints both sets in readable form.
QString text(const Bytes &b)
{
    return QStringLiteral("%1, %2, %3, %4, %5, %6, %7")
        .arg(b.byte2)
        .arg(b.byte3)
        .arg(b.byte4)
        .arg(b.byte5)
        .arg(b.byte6)
        .arg(b.byte7)
        .arg(b.byte8);
}

using OutputTests::limits;

// A keypad, a relay module and an analog loop.
QList<OutputBusModule> modules()
{
    // An alarm condition lists all three modules in this order, a key press just the first.
    // busDevices() checks both, so order and ids matter.
    return {
        OutputBusModule::make(300, 0, 0, { 0, 128, 64, 0 }),
        OutputBusModule::make(256, 4, 1, { 0, 144, 0, 0 }),
        OutputBusModule::make(1024, 0, 0, { 32, 0, 0, 0 }),
    };
}

// Opens the dialog's values and closes them again at once.
OutputCondition::Closed reopen(int type, const Bytes &stored, const OutputCondition::Limits &l = limits())
{
    // The same limits go to both calls, since numbers are held to them when showing and when
    // closing. With valid bytes the result equals the input.
    return OutputCondition::close(OutputCondition::show(type, stored, l, modules()), l);
}

// Keeps the order of the list, so comparing the texts also checks the order.
QStringList texts(const OutputCondition::List &list)
{
    QStringList result;
    for (const auto &entry : list)
        result << entry.text;
    return result;
}

} // namespace

// There is no init() and no member: each test builds its own values, so the tests do not depend on
// one another.
class tst_OutputCondition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void groups_data();
    void groups();
    void unusedBytesComeBack_data();
    void unusedBytesComeBack();
    void storedBytesComeBack_data();
    void storedBytesComeBack();
    void triggerSource_data();
    void triggerSource();
    void zoneIsSplitIntoTwoBytes();
    void zoneTypeNone();
    void busDevices();
    void armingLevels();
    void outputNumbers_data();
    void outputNumbers();
    void floorsByRevision();
    void unknownListValuesAreKept_data();
    void unknownListValuesAreKept();
    void numbersAreKeptInTheirBoxes();
    void readersForTheReports();
    void lists();
    void typeLists();
};

// The group decides which choices a condition has, and several types share one. Types 2 and 3
// differ although both are alarms: AlarmSource can name a zone type, AlarmKind cannot, as
// triggerSource() shows.
void tst_OutputCondition::groups_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("revision");
    QTest::addColumn<Group>("group");
    QTest::newRow("condition false") << 0 << 6 << Group::NoData;
    QTest::newRow("condition true") << 1 << 6 << Group::NoData;
    QTest::newRow("alarm") << 2 << 6 << Group::AlarmSource;
    QTest::newRow("fire alarm") << 3 << 6 << Group::AlarmKind;
    QTest::newRow("silent alarm") << 7 << 6 << Group::AlarmKind;
    QTest::newRow("alarm cancel") << 8 << 6 << Group::PartitionOnly;
    QTest::newRow("duress") << 9 << 6 << Group::PartitionOnly;
    QTest::newRow("zone trip") << 10 << 6 << Group::ZoneEvent;
    QTest::newRow("zone trouble") << 12 << 6 << Group::ZoneEvent;
    QTest::newRow("fire trouble") << 13 << 6 << Group::FireTrouble;
    QTest::newRow("key press") << 14 << 6 << Group::KeyPress;
    QTest::newRow("FTC") << 15 << 6 << Group::NoData;
    QTest::newRow("arming level") << 16 << 6 << Group::ArmingLevel;
    QTest::newRow("exit delay") << 17 << 6 << Group::ExitDelay;
    QTest::newRow("entry delay") << 18 << 6 << Group::EntryDelay;
    QTest::newRow("schedule") << 19 << 6 << Group::Schedule;
    QTest::newRow("system trouble") << 20 << 6 << Group::NoData;
    QTest::newRow("output state") << 22 << 6 << Group::OutputState;
    QTest::newRow("downloader session") << 24 << 6 << Group::NoData;
    QTest::newRow("auto pre-arm") << 25 << 6 << Group::PartitionOnly;
    QTest::newRow("open/close") << 26 << 6 << Group::PartitionOnly;
    QTest::newRow("agent release") << 27 << 6 << Group::AgentRelease;
    QTest::newRow("fire on floor") << 28 << 6 << Group::FireOnFloor;
    QTest::newRow("smoke reset") << 29 << 6 << Group::NoData;
    QTest::newRow("fire alarm not silent") << 30 << 6 << Group::AlarmKind;
    // Type 30 gains its choices with revision 6. Before that it falls to NoData, like the unlisted
    // type 31.
    QTest::newRow("fire alarm not silent before revision 6") << 30 << 5 << Group::NoData;
    QTest::newRow("31") << 31 << 6 << Group::NoData;
    QTest::newRow("not programmed") << 127 << 6 << Group::NoData;
}

void tst_OutputCondition::groups()
{
    QFETCH(int, type);
    QFETCH(int, revision);
    QFETCH(Group, group);
    QCOMPARE(OutputCondition::groupOf(type, revision), group);
}

// A condition whose bytes are all 255 closes as it came, except where a box
// cannot show "any" or an empty choice.
void tst_OutputCondition::unusedBytesComeBack_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Bytes>("closed");
    QTest::addColumn<bool>("noArmingLevels");
    // These come back unchanged, including 99, which is no listed type. The number is part of the
    // row's name so that a failure shows which type it was.
    for (int type : { 0, 1, 2, 3, 8, 10, 14, 15, 17, 18, 20, 22, 28, 29, 30, 127, 99 })
        QTest::addRow("type %d", type) << type << unused << false;
    // This group has no "any zone" choice. Its zone box falls back to 0, which is written as two
    // zero bytes.
    QTest::newRow("fire trouble: zone 0") << 13 << bytes(255, 0, 0, 255, 255, 255, 255) << false;
    // A schedule box starts at 1, so an unused byte closes as schedule 1.
    QTest::newRow("schedule 1") << 19 << bytes(255, 1, 255, 255, 255, 255, 255) << false;
    // The partition here has a minimum of 1 and no "any", so byte2 changes from 255 to 1.
    QTest::newRow("agent release: partition 1") << 27 << bytes(1, 255, 255, 255, 255, 255, 255) << false;
    // 255 shows no level; no level closes as 0, with the note.
    QTest::newRow("arming level") << 16 << bytes(255, 0, 255, 255, 255, 255, 255) << true;
}

void tst_OutputCondition::unusedBytesComeBack()
{
    QFETCH(int, type);
    QFETCH(Bytes, closed);
    QFETCH(bool, noArmingLevels);
    const OutputCondition::Closed result = reopen(type, unused);
    QCOMPARE(text(result.bytes), text(closed));
    QCOMPARE(result.noArmingLevels, noArmingLevels);
}

// Sets of bytes that must survive opening and closing without a change. They also show the byte
// order: zones and outputs keep the low byte first, device ids the high byte first.
void tst_OutputCondition::storedBytesComeBack_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Bytes>("stored");
    // Bytes 3 and 4 are the zone: 12 + 0 * 256 = 12.
    QTest::newRow("alarm from zone 12 in partition 3") << 2 << bytes(3, 12, 0, 255, 255, 255, 255);
    QTest::newRow("alarm from zone type 5") << 2 << bytes(3, 255, 255, 5, 255, 255, 255);
    // Bytes 6 to 8 are the device: 0 * 65536 + 1 * 256 + 0 = 256.
    QTest::newRow("alarm from device 256") << 2 << bytes(255, 255, 255, 255, 0, 1, 0);
    // The id 1, 2, 3 is 66051, which is not among the modules. It must be kept and not dropped.
    QTest::newRow("police alarm from an unlisted device") << 4 << bytes(1, 255, 255, 255, 1, 2, 3);
    QTest::newRow("zone trip, zone 0") << 10 << bytes(2, 0, 0, 255, 255, 255, 255);
    QTest::newRow("key press 7 from keypad 300") << 14 << bytes(1, 255, 255, 7, 0, 1, 44);
    QTest::newRow("key press * from zone 9") << 14 << bytes(255, 9, 0, 10, 255, 255, 255);
    QTest::newRow("duress in partition 8") << 9 << bytes(8, 255, 255, 255, 255, 255, 255);
    // Each level is one bit: 0x0A is 2 + 8, bits 1 and 3.
    QTest::newRow("arming levels 1 and 3") << 16 << bytes(4, 0x0A, 255, 255, 255, 255, 255);
    // 192 is bits 6 and 7, for which there is no box. Closing must not clear bits the operator
    // cannot see.
    QTest::newRow("arming mask with hidden bits") << 16 << bytes(255, 192, 255, 255, 255, 255, 255);
    QTest::newRow("exit delay end of extended") << 17 << bytes(1, 1, 255, 255, 255, 255, 255);
    QTest::newRow("entry delay 2X extended") << 18 << bytes(2, 3, 255, 255, 255, 255, 255);
    QTest::newRow("schedule 32") << 19 << bytes(5, 32, 255, 255, 255, 255, 255);
    // An output lies in bytes 2 and 3, where other groups keep the partition: 4 + 1 * 256 = 260.
    QTest::newRow("output 260") << 22 << bytes(4, 1, 255, 255, 255, 255, 255);
    QTest::newRow("agent release occurs") << 27 << bytes(2, 1, 255, 255, 255, 255, 255);
    QTest::newRow("floor sub 9") << 28 << bytes(1, 99, 255, 255, 255, 255, 255);
    // The zone is 1 + 2 * 256 = 513.
    QTest::newRow("fire trouble zone 513") << 13 << bytes(7, 1, 2, 255, 255, 255, 255);
}

void tst_OutputCondition::storedBytesComeBack()
{
    QFETCH(int, type);
    QFETCH(Bytes, stored);
    QCOMPARE(text(reopen(type, stored).bytes), text(stored));
}

// Bytes can name more than one source. These rows fix which one is shown, and that closing resets
// the bytes of the losing ones to 255.
void tst_OutputCondition::triggerSource_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Bytes>("stored");
    QTest::addColumn<Source>("source");
    QTest::addColumn<Bytes>("closed");
    // The zone wins over a zone type and a device, the zone type over a device.
    QTest::newRow("alarm: zone first")
        << 2 << bytes(1, 5, 0, 7, 0, 1, 0) << Source::Zone << bytes(1, 5, 0, 255, 255, 255, 255);
    QTest::newRow("alarm: zone type before device")
        << 2 << bytes(1, 255, 255, 7, 0, 1, 0) << Source::ZoneType << bytes(1, 255, 255, 7, 255, 255, 255);
    // Type 3 has no zone type, so the 7 in byte5 is passed over, the device is shown, and byte5
    // closes as 255.
    QTest::newRow("alarm kind has no zone type")
        << 3 << bytes(1, 255, 255, 7, 0, 1, 0) << Source::BusDevice << bytes(1, 255, 255, 255, 0, 1, 0);
    // A zone event cannot name a device. The id 256 is ignored and cleared, and the source becomes
    // "any".
    QTest::newRow("zone event has no device")
        << 11 << bytes(1, 255, 255, 255, 0, 1, 0) << Source::Any << bytes(1, 255, 255, 255, 255, 255, 255);
    // For a key press byte5 is the key and not a zone type, so it is kept next to the device.
    QTest::newRow("key press: byte 5 is the key")
        << 14 << bytes(1, 255, 255, 7, 0, 1, 44) << Source::BusDevice << bytes(1, 255, 255, 7, 0, 1, 44);
    // One of the two zone bytes being in use is enough: 255 + 1 * 256 = 511.
    QTest::newRow("only byte 4 set is a zone")
        << 10 << bytes(1, 255, 1, 255, 255, 255, 255) << Source::Zone << bytes(1, 255, 1, 255, 255, 255, 255);
    // A high byte above 127 is not calculated as 200 * 256 + 5. The zone is shown as 0, so closing
    // rewrites both bytes to 0.
    QTest::newRow("high byte 200 is zone 0")
        << 2 << bytes(1, 5, 200, 255, 255, 255, 255) << Source::Zone << bytes(1, 0, 0, 255, 255, 255, 255);
    // Three bytes of 255 make 16777215, which is the unused pattern and so cannot serve as an id.
    QTest::newRow("device 16777215 is no device") << 2 << unused << Source::Any << unused;
}

void tst_OutputCondition::triggerSource()
{
    QFETCH(int, type);
    QFETCH(Bytes, stored);
    QFETCH(Source, source);
    QFETCH(Bytes, closed);
    const OutputCondition::Fields fields = OutputCondition::show(type, stored, limits(), modules());
    QCOMPARE(fields.source, source);
    QCOMPARE(text(OutputCondition::close(fields, limits()).bytes), text(closed));
}

// Starts from an unused condition, chooses a zone and follows it to the bytes and back: 300 is 44
// + 1 * 256.
void tst_OutputCondition::zoneIsSplitIntoTwoBytes()
{
    OutputCondition::Fields fields = OutputCondition::show(2, unused, limits(), modules());
    QCOMPARE(fields.source, Source::Any);
    // The source has to be chosen along with the number, because close() writes the zone for
    // Source::Zone.
    fields.source = Source::Zone;
    fields.zone = 300;
    const Bytes stored = OutputCondition::close(fields, limits()).bytes;
    QCOMPARE(text(stored), text(bytes(255, 44, 1, 255, 255, 255, 255)));
    QCOMPARE(OutputCondition::show(2, stored, limits(), modules()).zone, 300);

    // Zone 0 is written too, and reopens as a zone.
    fields.zone = 0;
    const Bytes anyZone = OutputCondition::close(fields, limits()).bytes;
    QCOMPARE(text(anyZone), text(bytes(255, 0, 0, 255, 255, 255, 255)));
    const OutputCondition::Fields reopened = OutputCondition::show(2, anyZone, limits(), modules());
    QCOMPARE(reopened.source, Source::Zone);
    QCOMPARE(reopened.zone, 0);

    // A high byte above 127 reopens as zone 0.
    const OutputCondition::Fields high
        = OutputCondition::show(2, bytes(255, 5, 200, 255, 255, 255, 255), limits(), modules());
    QCOMPARE(high.source, Source::Zone);
    QCOMPARE(high.zone, 0);
}

// Choosing the zone type source but leaving "None" is stored as 254. With 255 the condition would
// look unused and reopen as "any", losing the choice of source.
void tst_OutputCondition::zoneTypeNone()
{
    OutputCondition::Fields fields = OutputCondition::show(10, unused, limits(), modules());
    QCOMPARE(fields.zoneType, OutputCondition::NoZoneType);
    fields.source = Source::ZoneType; // left at "None"
    const Bytes stored = OutputCondition::close(fields, limits()).bytes;
    QCOMPARE(text(stored), text(bytes(255, 255, 255, 254, 255, 255, 255)));
    const OutputCondition::Fields reopened = OutputCondition::show(10, stored, limits(), modules());
    QCOMPARE(reopened.source, Source::ZoneType);
    // 254 matches the "None" entry already in the list, so no "Unknown" entry is added for it.
    QCOMPARE(reopened.zoneType, 254);
    QCOMPARE(reopened.zoneTypes.first().text, QStringLiteral("None"));
    QCOMPARE(reopened.zoneTypes.size(), 80); // nothing unknown added
}

void tst_OutputCondition::busDevices()
{
    OutputCondition::Fields fields = OutputCondition::show(2, unused, limits(), modules());
    // "Not programmed" comes first, then the account's modules in their own order, then "Add ID".
    QCOMPARE(texts(fields.busDevices),
        (QStringList { QStringLiteral("Not programmed"), QStringLiteral("00000300 - 2-line touchpad"),
            QStringLiteral("00000256 - 4 Relay Output"),
            QStringLiteral("00001024 - Analog addressable smoke"), QStringLiteral("Add ID") }));
    fields.source = Source::BusDevice;
    fields.busDevice = 256;
    QCOMPARE(text(OutputCondition::close(fields, limits()).bytes), text(bytes(255, 255, 255, 255, 0, 1, 0)));

    // "Add ID" cancelled leaves "Not programmed": no device.
    fields.busDevice = OutputCondition::addBusDevice(fields.busDevices, 0);
    // All seven bytes are 255 again although the source is still BusDevice: "Not programmed"
    // writes nothing.
    QCOMPARE(text(OutputCondition::close(fields, limits()).bytes), text(unused));

    // An added id sits behind "Add ID"; a second one replaces it.
    fields.busDevice = OutputCondition::addBusDevice(fields.busDevices, 4660);
    QCOMPARE(fields.busDevices.last(),
        (OutputCondition::ListEntry { 4660, QStringLiteral("00004660 - Added Device") }));
    // 16777214 is 255, 255, 254, one below the unused pattern and so the highest id that can be
    // stored.
    fields.busDevice = OutputCondition::addBusDevice(fields.busDevices, 16777214);
    // The five original entries and one added id. The earlier 4660 is gone, otherwise there would
    // be seven.
    QCOMPARE(fields.busDevices.size(), 6);
    QCOMPARE(
        text(OutputCondition::close(fields, limits()).bytes), text(bytes(255, 255, 255, 255, 255, 255, 254)));

    // A stored device the account lacks is listed as not listed and kept.
    const OutputCondition::Fields unlisted
        = OutputCondition::show(2, bytes(255, 255, 255, 255, 1, 2, 3), limits(), modules());
    // The bytes 1, 2, 3 read high byte first give 65536 + 512 + 3 = 66051, the number shown in the
    // entry's text.
    QCOMPARE(unlisted.busDevice, 0x010203);
    QCOMPARE(unlisted.busDevices.last().text, QStringLiteral("00066051 - Programmed device not listed"));
    // A stored id 0 is a device, not "Add ID".
    const OutputCondition::Fields zero
        = OutputCondition::show(2, bytes(255, 255, 255, 255, 0, 0, 0), limits(), modules());
    // Three zero bytes are an id, because 255 and not 0 marks unused ones. The source is therefore
    // a device, and the zeros come back on closing.
    QCOMPARE(zero.source, Source::BusDevice);
    QCOMPARE(zero.busDevices.last().text, QStringLiteral("00000000 - Programmed device not listed"));
    QCOMPARE(text(OutputCondition::close(zero, limits()).bytes), text(bytes(255, 255, 255, 255, 0, 0, 0)));

    // A key press lists the keypads only.
    const OutputCondition::Fields keys = OutputCondition::show(14, unused, limits(), modules());
    QCOMPARE(texts(keys.busDevices),
        (QStringList { QStringLiteral("Not programmed"), QStringLiteral("00000300 - 2-line touchpad"),
            QStringLiteral("Add ID") }));
    // Groups without a device choice have no list.
    QVERIFY(OutputCondition::show(10, unused, limits(), modules()).busDevices.isEmpty());
}

void tst_OutputCondition::armingLevels()
{
    OutputCondition::Fields fields
        = OutputCondition::show(16, bytes(1, 192, 255, 255, 255, 255, 255), limits(), modules());
    // The mask keeps bits 6 and 7 although no box shows them. This is why the note about missing
    // levels stays away on closing: it depends on the whole mask and not on the visible boxes.
    QCOMPARE(int(fields.levelMask), 192); // no visible box checked
    OutputCondition::Closed closed = OutputCondition::close(fields, limits());
    QCOMPARE(int(closed.bytes.byte3), 192);
    QVERIFY(!closed.noArmingLevels);

    // Now no bit is left, hidden ones included. Closing still gives bytes, with a mask of 0, and
    // sets the flag so that the caller can tell the operator.
    fields.levelMask = 0;
    closed = OutputCondition::close(fields, limits());
    QCOMPARE(int(closed.bytes.byte3), 0);
    QVERIFY(closed.noArmingLevels);
}

void tst_OutputCondition::outputNumbers_data()
{
    QTest::addColumn<int>("output");
    QTest::addColumn<Bytes>("closed");
    // Output 0 means none and closes as two unused bytes, not as zeros.
    QTest::newRow("none") << 0 << unused;
    QTest::newRow("1") << 1 << bytes(1, 0, 255, 255, 255, 255, 255);
    QTest::newRow("260") << 260 << bytes(4, 1, 255, 255, 255, 255, 255);
    // The account has 300 outputs, so 400 is cut to 300 on closing: 44 + 1 * 256.
    QTest::newRow("beyond the account's outputs") << 400 << bytes(44, 1, 255, 255, 255, 255, 255);
}

void tst_OutputCondition::outputNumbers()
{
    QFETCH(int, output);
    QFETCH(Bytes, closed);
    OutputCondition::Fields fields = OutputCondition::show(22, unused, limits(), modules());
    QCOMPARE(fields.output, 0);
    fields.output = output;
    const Bytes stored = OutputCondition::close(fields, limits()).bytes;
    QCOMPARE(text(stored), text(closed));
    // The same upper limit applies when reopening: 400 comes back as 300, the smaller numbers
    // unchanged.
    QCOMPARE(OutputCondition::show(22, stored, limits(), modules()).output, std::min(output, 300));
}

void tst_OutputCondition::floorsByRevision()
{
    const OutputCondition::List three = OutputCondition::floorList(3);
    // Twenty floors, nine sub floors and "Not Programmed" make 30 entries.
    QCOMPARE(three.size(), 30);
    QCOMPARE(three.at(19), (OutputCondition::ListEntry { 20, QStringLiteral("20") }));
    QCOMPARE(three.at(20), (OutputCondition::ListEntry { 21, QStringLiteral("Sub 1") }));
    QCOMPARE(three.at(28), (OutputCondition::ListEntry { 29, QStringLiteral("Sub 9") }));
    QCOMPARE(three.last(), (OutputCondition::ListEntry { 255, QStringLiteral("Not Programmed") }));
    const OutputCondition::List four = OutputCondition::floorList(4);
    // From revision 4 there are 90 floors, so 90 + 9 + 1 = 100. The sub floors move along: "Sub 1"
    // is 21 in the old list and 91 here, so a stored number has to be read with the right
    // revision.
    QCOMPARE(four.size(), 100);
    QCOMPARE(four.at(89), (OutputCondition::ListEntry { 90, QStringLiteral("90") }));
    QCOMPARE(four.at(90), (OutputCondition::ListEntry { 91, QStringLiteral("Sub 1") }));
    QCOMPARE(four.at(98), (OutputCondition::ListEntry { 99, QStringLiteral("Sub 9") }));

    // Floor 50 exists above revision 3 only.
    const Bytes floor50 = bytes(1, 50, 255, 255, 255, 255, 255);
    const OutputCondition::Fields old = OutputCondition::show(28, floor50, limits(3), modules());
    // A floor the old list lacks is added at its end as "Unknown", so that closing can write the
    // 50 back.
    QCOMPARE(old.choices.last(), (OutputCondition::ListEntry { 50, QStringLiteral("Unknown") }));
    QCOMPARE(text(OutputCondition::close(old, limits(3)).bytes), text(floor50));
    const OutputCondition::Fields newer = OutputCondition::show(28, floor50, limits(4), modules());
    QCOMPARE(newer.choices.size(), 100);
    QCOMPARE(newer.choice, 50);

    // Floor 0 is no floor.
    const OutputCondition::Fields zero
        = OutputCondition::show(28, bytes(1, 0, 255, 255, 255, 255, 255), limits(4), modules());
    // 0 is treated as unused and closes as 255. This is one value that does not come back as it
    // was stored.
    QCOMPARE(zero.choice, 255);
    QCOMPARE(int(OutputCondition::close(zero, limits(4)).bytes.byte3), 255);
}

// Each row holds one value its list does not offer. It must get an entry of its own and be written
// back, since opening a condition should not change a value the list does not know.
void tst_OutputCondition::unknownListValuesAreKept_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Bytes>("stored");
    QTest::newRow("exit delay 7") << 17 << bytes(1, 7, 255, 255, 255, 255, 255);
    QTest::newRow("entry delay 4") << 18 << bytes(1, 4, 255, 255, 255, 255, 255);
    QTest::newRow("agent release 2") << 27 << bytes(1, 2, 255, 255, 255, 255, 255);
    QTest::newRow("key code 25") << 14 << bytes(1, 255, 255, 25, 255, 255, 255);
    QTest::newRow("zone type 31") << 2 << bytes(1, 255, 255, 31, 255, 255, 255);
}

void tst_OutputCondition::unknownListValuesAreKept()
{
    QFETCH(int, type);
    QFETCH(Bytes, stored);
    const OutputCondition::Fields fields = OutputCondition::show(type, stored, limits(), modules());
    // Picks the list that belongs to the type: keys for 14, zone types for 2, and the general
    // choices for the delay and agent release types.
    const OutputCondition::List &list = type == 14 ? fields.keyPresses
        : type == 2                                ? fields.zoneTypes
                                                   : fields.choices;
    QCOMPARE(list.last().text, QStringLiteral("Unknown"));
    // Counted as well as looked at in last place, so a value entered twice is noticed.
    QCOMPARE(std::count_if(list.cbegin(), list.cend(),
                 [](const auto &entry) { return entry.text == QLatin1String("Unknown"); }),
        1);
    QCOMPARE(text(OutputCondition::close(fields, limits()).bytes), text(stored));
}

void tst_OutputCondition::numbersAreKeptInTheirBoxes()
{
    OutputCondition::Limits small = limits();
    small.partitionCount = 4;
    small.zoneCount = 100;
    small.scheduleCount = 8;
    // Partition 9 of 4, zone 300 of 100.
    const OutputCondition::Fields alarm
        = OutputCondition::show(2, bytes(9, 44, 1, 255, 255, 255, 255), small, modules());
    QCOMPARE(alarm.partition, 4);
    QCOMPARE(alarm.zone, 100);
    // The cut values are also what gets stored: partition 4 and zone 100, with a high byte of 0.
    // Closing such a condition therefore changes it.
    QCOMPARE(text(OutputCondition::close(alarm, small).bytes), text(bytes(4, 100, 0, 255, 255, 255, 255)));
    // Schedule 20 of 8.
    const OutputCondition::Fields schedule
        = OutputCondition::show(19, bytes(255, 20, 255, 255, 255, 255, 255), small, modules());
    QCOMPARE(schedule.schedule, 8);
    // An unused partition byte is shown as 0, which stands for any partition.
    QCOMPARE(schedule.partition, 0);
}

// These functions read the bytes without limits or lists. They return nothing for an unused value,
// so a report can tell "no zone" from zone 0.
void tst_OutputCondition::readersForTheReports()
{
    QCOMPARE(OutputCondition::zoneOf(bytes(255, 12, 0, 255, 255, 255, 255)), std::optional<int>(12));
    QCOMPARE(OutputCondition::zoneOf(bytes(255, 0, 1, 255, 255, 255, 255)), std::optional<int>(256));
    QCOMPARE(OutputCondition::zoneOf(bytes(255, 0, 0, 255, 255, 255, 255)), std::optional<int>(0));
    // High byte 128 is the first above 127 and gives zone 0, the same rule show() follows.
    QCOMPARE(OutputCondition::zoneOf(bytes(255, 255, 128, 255, 255, 255, 255)), std::optional<int>(0));
    QCOMPARE(OutputCondition::zoneOf(unused), std::nullopt);
    QCOMPARE(
        OutputCondition::busDeviceOf(bytes(255, 255, 255, 255, 1, 2, 3)), std::optional<qint32>(0x010203));
    QCOMPARE(OutputCondition::busDeviceOf(bytes(255, 255, 255, 255, 255, 255, 254)),
        std::optional<qint32>(16777214));
    QCOMPARE(OutputCondition::busDeviceOf(unused), std::nullopt);
    // The output is 5 + 1 * 256 = 261.
    QCOMPARE(OutputCondition::outputOf(bytes(5, 1, 255, 255, 255, 255, 255)), std::optional<int>(261));
    // Unlike a zone, an output with a high byte of 200 counts as not set and does not become 0.
    QCOMPARE(OutputCondition::outputOf(bytes(5, 200, 255, 255, 255, 255, 255)), std::nullopt);
    QCOMPARE(OutputCondition::partitionOf(unused), std::nullopt);
    QCOMPARE(OutputCondition::partitionOf(bytes(3, 255, 255, 255, 255, 255, 255)), std::optional<int>(3));
}

void tst_OutputCondition::lists()
{
    const OutputCondition::List keys = OutputCondition::keyPressList();
    // "Any key press", codes 0 to 21 and codes 28 to 42 make 1 + 22 + 15 = 38.
    QCOMPARE(keys.size(), 38);
    QCOMPARE(keys.first(), (OutputCondition::ListEntry { 255, QStringLiteral("Any key press") }));
    // The leading "Any key press" shifts all that follows, so code 10 is found at index 11. Look
    // entries up by value, not by position.
    QCOMPARE(keys.at(11), (OutputCondition::ListEntry { 10, QStringLiteral("*") }));
    QCOMPARE(keys.last(), (OutputCondition::ListEntry { 42, QStringLiteral("Keyfob disarm/lights") }));
    for (int missing = 22; missing <= 27; ++missing) {
        QVERIFY(std::none_of(
            keys.cbegin(), keys.cend(), [missing](const auto &e) { return e.value == missing; }));
    }
    const OutputCondition::List zoneTypes = OutputCondition::zoneTypeList();
    QCOMPARE(zoneTypes.size(), 80);
    QCOMPARE(zoneTypes.at(32), (OutputCondition::ListEntry { 32, QStringLiteral("32") }));
    // The values jump from 32 to 50. 50 to 96 are 47 entries after the first 33, which makes the
    // 80 above.
    QCOMPARE(zoneTypes.at(33), (OutputCondition::ListEntry { 50, QStringLiteral("50") }));
    QCOMPARE(zoneTypes.last(), (OutputCondition::ListEntry { 96, QStringLiteral("96") }));
    QCOMPARE(texts(OutputCondition::exitDelayList()),
        (QStringList { QStringLiteral("Not set"), QStringLiteral("End of Standard"),
            QStringLiteral("End of Extended"), QStringLiteral("End of 2X Extended") }));
    QCOMPARE(OutputCondition::entryDelayList().last(),
        (OutputCondition::ListEntry { 3, QStringLiteral("2X Extended delay") }));
    // The value 0 is a real choice here and stands second, so a byte of 0 must not be taken for
    // "nothing chosen".
    QCOMPARE(OutputCondition::agentReleaseList().at(1),
        (OutputCondition::ListEntry { 0, QStringLiteral("During agent release delay") }));
    // No device is offered for a zone event, in line with triggerSource(), where its device bytes
    // are cleared.
    QCOMPARE(OutputCondition::sourcesOf(Group::ZoneEvent),
        (QList<Source> { Source::Any, Source::Zone, Source::ZoneType }));
    QCOMPARE(OutputCondition::partitionMinimum(Group::AgentRelease), 1);
    QVERIFY(!OutputCondition::hasPartition(Group::OutputState));
}

// The two wordings differ in the order of the first entries and in spelling, while the values mean
// the same. The revision decides whether types 29 and 30 are offered.
void tst_OutputCondition::typeLists()
{
    using Wording = OutputCondition::TypeWording;
    const OutputCondition::List page5 = OutputCondition::typeList(5, Wording::Page);
    // Types 0 to 28 are 29 entries, and 127 makes 30. Revision 6 adds 29 and 30, hence 32 below.
    QCOMPARE(page5.size(), 30);
    QCOMPARE(page5.first(), (OutputCondition::ListEntry { 0, QStringLiteral("Condition False") }));
    QCOMPARE(page5.at(28), (OutputCondition::ListEntry { 28, QStringLiteral("Fire on Floor") }));
    QCOMPARE(page5.last(), (OutputCondition::ListEntry { 127, QStringLiteral("Not Programmed") }));
    const OutputCondition::List page6 = OutputCondition::typeList(6, Wording::Page);
    QCOMPARE(page6.size(), 32);
    QCOMPARE(page6.at(29), (OutputCondition::ListEntry { 29, QStringLiteral("Smoke Reset") }));
    QCOMPARE(page6.at(30), (OutputCondition::ListEntry { 30, QStringLiteral("Fire Alarm Not Silent") }));
    QCOMPARE(page6.last().value, 127);

    const OutputCondition::List dialog5 = OutputCondition::typeList(5, Wording::DetailsDialog);
    QCOMPARE(dialog5.size(), 30);
    // This wording puts "Condition True" first, so index and value differ for the first two
    // entries and agree from there up to 30.
    QCOMPARE(dialog5.at(0), (OutputCondition::ListEntry { 1, QStringLiteral("Condition True") }));
    QCOMPARE(dialog5.at(1), (OutputCondition::ListEntry { 0, QStringLiteral("Condition False") }));
    QCOMPARE(dialog5.at(3), (OutputCondition::ListEntry { 3, QStringLiteral("Fire alarm") }));
    QCOMPARE(dialog5.last(), (OutputCondition::ListEntry { 127, QStringLiteral("Not programmed") }));
    const OutputCondition::List dialog6 = OutputCondition::typeList(6, Wording::DetailsDialog);
    QCOMPARE(dialog6.size(), 32);
    QCOMPARE(dialog6.at(30).value, 30);
    QCOMPARE(dialog6.last().value, 127);

    // The offered range ends at 28 before revision 6 and at 30 from then on. 127 stands outside it
    // and is offered in both, while its neighbour 126 is not.
    QVERIFY(OutputCondition::isOfferedType(28, 5));
    QVERIFY(!OutputCondition::isOfferedType(29, 5));
    QVERIFY(OutputCondition::isOfferedType(29, 6));
    QVERIFY(OutputCondition::isOfferedType(30, 6));
    QVERIFY(!OutputCondition::isOfferedType(31, 6));
    QVERIFY(OutputCondition::isOfferedType(127, 5));
    QVERIFY(!OutputCondition::isOfferedType(126, 6));
}

// No application object is created, because the tests need neither widgets nor an event loop.
QTEST_APPLESS_MAIN(tst_OutputCondition)
#include "tst_OutputCondition.moc"

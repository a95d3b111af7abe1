/*
 * Tests how five stored bytes become an output choice in an editor and how that choice is written
 * back. The bytes enter through decode() or show(), list choices, clicks and page changes alter
 * the state, and encode() returns the bytes to store. Tests that need an editor build their own
 * OutputMapping from the same module list, so no state passes from one test to the next. They call
 * show() before anything else, since it rebuilds the device list and sets the choice that later
 * calls work on. The editor passed to the constructor matters: the same bytes can be refused,
 * trimmed or kept depending on it.
 */
#include "controls/pages/outputs/OutputMapping.h"

#include <QtTest>

using Kind = OutputMapping::Kind;
using Editor = OutputMapping::Editor;
using HeadType = OutputMapping::HeadType;
using Role = OutputMapping::DeviceEntry::Role;

// QTest::addColumn and QFETCH carry these types through QVariant, which needs them known to the
// meta-type system. The macro must stand outside any namespace and before the first use of the
// type in a column.
Q_DECLARE_METATYPE(OutputMapping::Bytes)
Q_DECLARE_METATYPE(OutputMapping::Kind)
Q_DECLARE_METATYPE(OutputMapping::Editor)
Q_DECLARE_METATYPE(OutputMapping::HeadType)

namespace
{

// Takes ints so that rows can use plain numbers. The casts are needed because braces refuse
// narrowing, and they keep only the low eight bits, so a value above 255 would wrap without a
// warning.
OutputMapping::Bytes bytes(int b1, int b2, int b3, int b4, int b5)
{
    return { quint8(b1), quint8(b2), quint8(b3), quint8(b4), quint8(b5) };
}

// Gives decimal text despite its name: bytes(0, 1, 0, 1, 0x81) becomes "0, 1, 0, 1, 129".
// Comparing these strings makes a failed QCOMPARE print both byte sequences.
QString hex(const OutputMapping::Bytes &b)
{
    QStringList parts;
    for (quint8 byte : b)
        parts << QString::number(byte);
    return parts.join(QLatin1String(", "));
}

// The account's modules: relay devices of 8, 12 and 16 outputs, an analog
// loop, a module without outputs, and the highest id.
QList<OutputBusModule> modules()
{
    // Ids and order both matter to the tests. The rows spell ids as three bytes, high byte first,
    // so 512 is 0, 2, 0, and one test expects the analog module 1024 at list position 4. A module
    // inserted before it would shift that position.
    return {
        OutputBusModule::make(256, 8, 1, { 0, 144, 0, 0 }),
        OutputBusModule::make(512, 12, 0, { 0, 144, 0, 0 }),
        OutputBusModule::make(768, 16, 0, { 0, 144, 0, 0 }),
        OutputBusModule::make(1024, 0, 0, { 32, 0, 0, 0 }),
        OutputBusModule::make(1280, 0, 8, { 0, 128, 0, 0 }),
        OutputBusModule::make(16777215, 8, 0, { 0, 144, 0, 0 }),
    };
}

} // namespace

class tst_OutputMapping : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs the slots in this order. A slot ending in _data is not a test itself: it fills
    // the table for the slot of the same name, which then runs once per row.
    void decode_data();
    void decode();
    void showAndEncode_data();
    void showAndEncode();
    void deviceListHoldsOutputModulesOnly();
    void relayPages_data();
    void relayPages();
    void analogHeads_data();
    void analogHeads();
    void fixedOutputRefusesAnalogDevices();
    void addId();
    void kindChoice();
    void detailsDialogKeyboardLeavesSeveralKindsChecked();
    void emptyMask_data();
    void emptyMask();
    void x10IsKeptInItsRanges();
    void nullColumnsReadAsZero();
};

void tst_OutputMapping::decode_data()
{
    // Bytes 1 to 3 hold the device id, high byte first, byte 4 the page and byte 5 the output
    // mask. The special kinds are patterns within the same bytes, so these rows probe the borders
    // between a pattern and a real id.
    QTest::addColumn<OutputMapping::Bytes>("stored");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("mask");
    QTest::newRow("none") << bytes(0, 0, 0, 1, 0) << Kind::None << 0 << 0 << 0;
    // With bytes 1 and 2 zero and byte 3 at 1, a byte 4 of 1, 2 or 3 names a kind instead of a
    // page. Device 1 can therefore not be stored with pages 1 to 3; the rows below show that 0 and
    // 4 do read as device 1.
    QTest::newRow("Dockett") << bytes(0, 0, 1, 1, 0x31) << Kind::Dockett << 0 << 0 << 0x31;
    QTest::newRow("panel") << bytes(0, 0, 1, 2, 0xC0) << Kind::PanelOutputs << 0 << 0 << 0xC0;
    QTest::newRow("radio") << bytes(0, 0, 1, 3, 0xA0) << Kind::LongRangeRadio << 0 << 0 << 0xA0;
    // Page and mask stay 0 here because bytes 4 and 5 go to the X-10 device and partition instead.
    QTest::newRow("X-10") << bytes(0, 0, 2, 7, 3) << Kind::X10 << 0 << 0 << 0;
    QTest::newRow("zero id, not the none pattern") << bytes(0, 0, 0, 2, 5) << Kind::Trannel << 0 << 2 << 5;
    // Only the exact pattern 0, 0, 0, 1, 0 means no output. One bit in byte 5 is enough to make it
    // device 0 on page 1.
    QTest::newRow("none with a mask is device 0") << bytes(0, 0, 0, 1, 1) << Kind::Trannel << 0 << 1 << 1;
    QTest::newRow("byte 3 = 1, byte 4 = 4 is device 1")
        << bytes(0, 0, 1, 4, 9) << Kind::Trannel << 1 << 4 << 9;
    QTest::newRow("byte 3 = 1, byte 4 = 0 is device 1")
        << bytes(0, 0, 1, 0, 0) << Kind::Trannel << 1 << 0 << 0;
    QTest::newRow("id 256") << bytes(0, 1, 0, 1, 0x81) << Kind::Trannel << 256 << 1 << 0x81;
    QTest::newRow("id 16777215") << bytes(255, 255, 255, 2, 1) << Kind::Trannel << 16777215 << 2 << 1;
    QTest::newRow("X-10 needs bytes 1 and 2 zero")
        << bytes(1, 0, 2, 7, 3) << Kind::Trannel << 0x010002 << 7 << 3;
}

void tst_OutputMapping::decode()
{
    QFETCH(OutputMapping::Bytes, stored);
    QFETCH(Kind, kind);
    QFETCH(int, deviceId);
    QFETCH(int, page);
    QFETCH(int, mask);
    const OutputMapping::Location location = OutputMapping::decode(stored);
    QCOMPARE(location.kind, kind);
    QCOMPARE(location.deviceId, deviceId);
    QCOMPARE(location.page, page);
    QCOMPARE(int(location.mask), mask);
    // The X-10 fields have no columns of their own. 7 and 3 are the values of the single row of
    // this kind, so a second X-10 row with other numbers would need columns for them.
    if (kind == Kind::X10) {
        QCOMPARE(location.x10Device, 7);
        QCOMPARE(location.x10Partition, 3);
    }
}

// Every stored mapping is shown and written back by both editors; what
// comes back differs only where the dialog drops outputs a device lacks.
void tst_OutputMapping::showAndEncode_data()
{
    // The device column is the text of the list entry selected after show(). The page column
    // counts only for Kind::Trannel; in rows of other kinds it is a filler.
    QTest::addColumn<Editor>("editor");
    QTest::addColumn<OutputMapping::Bytes>("stored");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("page");
    QTest::addColumn<OutputMapping::Bytes>("written");

    for (Editor editor : { Editor::FixedControl, Editor::DetailsDialog }) {
        // Goes into the row names, which keeps them distinct although the loop adds the same rows
        // for both editors.
        const char *name = editor == Editor::FixedControl ? "control" : "dialog";
        // The two editors differ in the case of one letter, "programmed" against "Programmed", and
        // the comparison is case-sensitive.
        const QString notListed = editor == Editor::FixedControl
            ? QStringLiteral("00000001 - programmed device not listed")
            : QStringLiteral("00000001 - Programmed device not listed");
        QTest::addRow("%s: none", name) << editor << bytes(0, 0, 0, 1, 0) << Kind::None
                                        << QStringLiteral("Not programmed") << 1 << bytes(0, 0, 0, 1, 0);
        // Id 0 selects the "Not programmed" entry, yet the kind is Trannel, and page and mask
        // survive the round trip.
        QTest::addRow("%s: device 0 on page 2", name)
            << editor << bytes(0, 0, 0, 2, 5) << Kind::Trannel << QStringLiteral("Not programmed") << 2
            << bytes(0, 0, 0, 2, 5);
        QTest::addRow("%s: unlisted device 1", name) << editor << bytes(0, 0, 1, 4, 0x42) << Kind::Trannel
                                                     << notListed << 4 << bytes(0, 0, 1, 4, 0x42);
        QTest::addRow("%s: radio bits 5 and 7 kept", name)
            << editor << bytes(0, 0, 1, 3, 0xA5) << Kind::LongRangeRadio << QStringLiteral("Not programmed")
            << 1 << bytes(0, 0, 1, 3, 0xA5);
        QTest::addRow("%s: panel outputs", name)
            << editor << bytes(0, 0, 1, 2, 0xC1) << Kind::PanelOutputs << QStringLiteral("Not programmed")
            << 1 << bytes(0, 0, 1, 2, 0xC1);
        QTest::addRow("%s: Dockett", name)
            << editor << bytes(0, 0, 1, 1, 0x90) << Kind::Dockett << QStringLiteral("Not programmed") << 1
            << bytes(0, 0, 1, 1, 0x90);
        QTest::addRow("%s: X-10", name) << editor << bytes(0, 0, 2, 32, 4) << Kind::X10
                                        << QStringLiteral("Not programmed") << 1 << bytes(0, 0, 2, 32, 4);
        QTest::addRow("%s: id 256", name)
            << editor << bytes(0, 1, 0, 1, 0x81) << Kind::Trannel
            << QStringLiteral("00000256 - 4 Relay Output") << 1 << bytes(0, 1, 0, 1, 0x81);
        QTest::addRow("%s: id 16777215", name)
            << editor << bytes(255, 255, 255, 1, 0xFF) << Kind::Trannel
            << QStringLiteral("16777215 - Unknown device") << 1 << bytes(255, 255, 255, 1, 0xFF);
        // 12 outputs: page 2 holds outputs 9 to 12, so boxes 5 to 8 are disabled.
        QTest::addRow("%s: checked boxes beyond the last output", name)
            << editor << bytes(0, 2, 0, 2, 0x63) << Kind::Trannel
            << QStringLiteral("00000512 - Unknown device") << 2
            << (editor == Editor::FixedControl ? bytes(0, 2, 0, 2, 0x63) : bytes(0, 2, 0, 2, 0x03));
        // Page 9 is brought down to the last page, 2, during show(), so byte 4 changes on writing
        // although nobody edited anything.
        QTest::addRow("%s: page beyond the device's pages", name)
            << editor << bytes(0, 2, 0, 9, 0x01) << Kind::Trannel
            << QStringLiteral("00000512 - Unknown device") << 2 << bytes(0, 2, 0, 2, 0x01);
        // A module without relays is not in the list: it is appended as not listed.
        QTest::addRow("%s: device without outputs", name)
            << editor << bytes(0, 5, 0, 3, 0x01) << Kind::Trannel
            << QString(notListed).replace(QLatin1String("00000001"), QLatin1String("00001280")) << 0
            << (editor == Editor::FixedControl ? bytes(0, 5, 0, 0, 0x01) : bytes(0, 5, 0, 0, 0));
    }
}

void tst_OutputMapping::showAndEncode()
{
    QFETCH(Editor, editor);
    QFETCH(OutputMapping::Bytes, stored);
    QFETCH(Kind, kind);
    QFETCH(QString, device);
    QFETCH(int, page);
    QFETCH(OutputMapping::Bytes, written);
    OutputMapping mapping(editor, modules(), 4);
    mapping.show(stored);
    QCOMPARE(mapping.selectedKind(), kind);
    QCOMPARE(mapping.devices().at(mapping.currentDevice()).text, device);
    // The page can be 0: the device without outputs has no pages, so its stored page 3 is shown
    // and written as 0.
    if (kind == Kind::Trannel) {
        QCOMPARE(mapping.page(), page);
        QCOMPARE(mapping.pageLabel(), QStringLiteral("Page"));
    }
    // No row uses the analog module, so neither editor may report a refusal here.
    QVERIFY(!mapping.analogRefused());
    // The editors part on checked but disabled boxes. With 12 outputs, page 2 enables 0x0F, so the
    // dialog writes 0x63 & 0x0F = 0x03 while the fixed control writes 0x63 unchanged.
    QCOMPARE(hex(mapping.encode().bytes), hex(written));
}

void tst_OutputMapping::deviceListHoldsOutputModulesOnly()
{
    OutputMapping mapping(Editor::ProgrammableControl, modules(), 4);
    // These bytes name no unlisted device, so nothing is appended and "Add ID" stays the last
    // entry.
    mapping.show(OutputMapping::NoOutput);
    QStringList texts;
    for (const auto &entry : mapping.devices())
        texts << entry.text;
    // The module without relays and not analog is left out.
    QCOMPARE(texts,
        (QStringList { QStringLiteral("Not programmed"), QStringLiteral("00000256 - 4 Relay Output"),
            QStringLiteral("00000512 - Unknown device"), QStringLiteral("00000768 - Unknown device"),
            QStringLiteral("00001024 - Analog addressable smoke"),
            QStringLiteral("16777215 - Unknown device"), QStringLiteral("Add ID") }));
    QCOMPARE(mapping.devices().last().role, Role::AddId);
}

void tst_OutputMapping::relayPages_data()
{
    // Outputs are split into pages of eight, and the last page takes the rest. 12 outputs give 2
    // pages with 4 on the last, mask 0x0F. An exact multiple leaves a full last page, so 8 and 16
    // outputs expect a count of 8, not 0.
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("lastPageCount");
    QTest::addColumn<int>("enabledOnFirst");
    QTest::addColumn<int>("enabledOnLast");
    QTest::newRow("8 outputs") << 256 << 1 << 8 << 0xFF << 0xFF;
    QTest::newRow("12 outputs") << 512 << 2 << 4 << 0xFF << 0x0F;
    QTest::newRow("16 outputs") << 768 << 2 << 8 << 0xFF << 0xFF;
    // 4660 is not among the modules, so the largest count is assumed: 31 full pages cover 248 of
    // 255 outputs, which leaves 7 on page 32, mask 0x7F.
    QTest::newRow("unlisted: 255 outputs") << 4660 << 32 << 7 << 0xFF << 0x7F;
}

void tst_OutputMapping::relayPages()
{
    QFETCH(int, deviceId);
    QFETCH(int, pages);
    QFETCH(int, lastPageCount);
    QFETCH(int, enabledOnFirst);
    QFETCH(int, enabledOnLast);
    OutputMapping mapping(Editor::FixedControl, modules(), 4);
    // Splits the id into its three bytes, high byte first: 4660 becomes 0, 18, 52, as 18 * 256 +
    // 52 = 4660. All eight boxes are checked so that the last comparison can show whether a page
    // change clears any.
    mapping.show(bytes(deviceId >> 16, (deviceId >> 8) & 255, deviceId & 255, 1, 0xFF));
    QCOMPARE(mapping.deviceId(), deviceId);
    QCOMPARE(mapping.pageMinimum(), 1);
    QCOMPARE(mapping.pageMaximum(), pages);
    QCOMPARE(mapping.lastPageCount(), lastPageCount);
    // With a single page the first page is also the last, so the mask of the last page applies.
    QCOMPARE(int(mapping.enabledBoxes()), pages == 1 ? enabledOnLast : enabledOnFirst);
    mapping.setPage(pages);
    QCOMPARE(int(mapping.enabledBoxes()), enabledOnLast);
    // Check marks stay as they are; a disabled box can stay checked.
    QCOMPARE(int(mapping.boxes(Kind::Trannel)), 0xFF);
}

void tst_OutputMapping::analogHeads_data()
{
    // For an analog device byte 4 holds head type and number together: up to 100 it is a smoke
    // head, above that an output head stored as 100 plus its number. Heads are kept within 1 to
    // 99.
    QTest::addColumn<Editor>("editor");
    QTest::addColumn<int>("byte4");
    QTest::addColumn<HeadType>("type");
    QTest::addColumn<int>("head");
    QTest::addColumn<int>("writtenByte4");
    for (Editor editor : { Editor::ProgrammableControl, Editor::DetailsDialog }) {
        const char *name = editor == Editor::ProgrammableControl ? "control" : "dialog";
        QTest::addRow("%s: smoke 7", name) << editor << 7 << HeadType::Smoke << 7 << 7;
        QTest::addRow("%s: output 7", name) << editor << 107 << HeadType::Output << 7 << 107;
        // 100 is not output head 0. It counts as a smoke head, is limited to 99 and is written
        // back as 99.
        QTest::addRow("%s: 100 is smoke 99", name) << editor << 100 << HeadType::Smoke << 99 << 99;
        QTest::addRow("%s: 0 is smoke 1", name) << editor << 0 << HeadType::Smoke << 1 << 1;
        QTest::addRow("%s: output 199 is output 99", name) << editor << 199 << HeadType::Output << 99 << 199;
        // 255 - 100 = 155, limited to 99, and written as 100 + 99 = 199.
        QTest::addRow("%s: 255 is output 99", name) << editor << 255 << HeadType::Output << 99 << 199;
    }
}

void tst_OutputMapping::analogHeads()
{
    QFETCH(Editor, editor);
    QFETCH(int, byte4);
    QFETCH(HeadType, type);
    QFETCH(int, head);
    QFETCH(int, writtenByte4);
    OutputMapping mapping(editor, modules(), 4);
    // Id bytes 0, 4, 0 are module 1024. Byte 5 is set on purpose, so that the 0 expected after
    // encode() proves it is dropped.
    mapping.show(bytes(0, 4, 0, byte4, 0x10));
    QVERIFY(mapping.isHead());
    QCOMPARE(mapping.pageLabel(), QStringLiteral("Head"));
    QCOMPARE(mapping.pageMinimum(), 1);
    QCOMPARE(mapping.pageMaximum(), 99);
    QCOMPARE(mapping.headType(), type);
    QCOMPARE(mapping.page(), head);
    // A head mapping has no outputs in byte 5.
    const OutputMapping::Encoded written = mapping.encode();
    QCOMPARE(hex(written.bytes), hex(bytes(0, 4, 0, writtenByte4, 0)));
    // The empty mask is normal for a head, so it must not be reported as a missing output
    // selection.
    QVERIFY(!written.noOutputsSelected);
}

void tst_OutputMapping::fixedOutputRefusesAnalogDevices()
{
    OutputMapping mapping(Editor::FixedControl, modules(), 4);
    mapping.show(bytes(0, 4, 0, 7, 0x03));
    QVERIFY(mapping.analogRefused());
    QVERIFY(!mapping.isHead());
    // A refusal puts the selection back on entry 0, while page 7 and the two checked boxes stay.
    QCOMPARE(mapping.devices().at(mapping.currentDevice()).role, Role::NotProgrammed);
    // The next write stores device 0 with the page and boxes then shown.
    QCOMPARE(hex(mapping.encode().bytes), hex(bytes(0, 0, 0, 7, 0x03)));

    // Chosen in the list: refused as well.
    mapping.show(OutputMapping::NoOutput);
    // The refusal belongs to the last show(); showing other bytes clears it.
    QVERIFY(!mapping.analogRefused());
    // Position behind "Not programmed", 256, 512 and 768. The id check below catches a changed
    // module list before the wrong entry is tested.
    const int analog = 4;
    QCOMPARE(mapping.devices().at(analog).id, 1024);
    QCOMPARE(mapping.selectDevice(analog), OutputMapping::DeviceChoice::AnalogRefused);
    QCOMPARE(mapping.currentDevice(), 0);
    QVERIFY(!mapping.isHead());

    // The dialog takes it, with no head type chosen yet.
    OutputMapping dialog(Editor::DetailsDialog, modules(), 4);
    dialog.show(OutputMapping::NoOutput);
    QCOMPARE(dialog.selectDevice(analog), OutputMapping::DeviceChoice::Selected);
    QVERIFY(dialog.isHead());
    // show() derives the head type from byte 4, but picking the device in the list supplies no
    // such byte.
    QCOMPARE(dialog.headType(), HeadType::NotChosen);
}

void tst_OutputMapping::addId()
{
    OutputMapping mapping(Editor::FixedControl, modules(), 4);
    mapping.show(bytes(0, 0, 1, 4, 1)); // appends the unlisted device 1 behind "Add ID"
    // The list holds "Not programmed", five modules, "Add ID" and the appended device, 8 entries
    // in all, so "Add ID" is at 8 - 2 = 6.
    const int addId = int(mapping.devices().size()) - 2;
    QCOMPARE(mapping.devices().at(addId).role, Role::AddId);
    // Choosing this entry selects no device yet. The answer asks the caller for an id, which then
    // goes to addDevice().
    QCOMPARE(mapping.selectDevice(addId), OutputMapping::DeviceChoice::AskForId);

    // The added id takes the one place behind "Add ID".
    QCOMPARE(mapping.addDevice(300), OutputMapping::DeviceChoice::Selected);
    QCOMPARE(mapping.devices().size(), addId + 2);
    QCOMPARE(mapping.devices().last().text, QStringLiteral("00000300 - Added Device"));
    QCOMPARE(mapping.currentDevice(), addId + 1);
    QCOMPARE(mapping.pageMaximum(), 32); // unlisted: 255 outputs
    // A second id replaces the first, so the list length stays the same.
    mapping.addDevice(400);
    QCOMPARE(mapping.devices().size(), addId + 2);
    QCOMPARE(mapping.deviceId(), 400);

    // Cancelled: "Not programmed".
    QCOMPARE(mapping.addDevice(0), OutputMapping::DeviceChoice::Selected);
    QCOMPARE(mapping.currentDevice(), 0);

    // The list is rebuilt at the next show: the added entry is gone.
    mapping.show(OutputMapping::NoOutput);
    QCOMPARE(mapping.devices().last().role, Role::AddId);
}

void tst_OutputMapping::kindChoice()
{
    OutputMapping mapping(Editor::FixedControl, modules(), 4);
    mapping.show(bytes(0, 0, 1, 2, 0x03));
    QCOMPARE(mapping.selectedKind(), Kind::PanelOutputs);
    mapping.clickKind(Kind::X10);
    QCOMPARE(mapping.selectedKind(), Kind::X10);
    QVERIFY(!mapping.isKindChecked(Kind::PanelOutputs));
    // The boxes of a kind no longer chosen keep their marks.
    QCOMPARE(int(mapping.boxes(Kind::PanelOutputs)), 0x03);
    // The X-10 values were never set, so both are written as their minimum, 1. The marks kept in
    // the panel boxes do not reach the bytes, since only the chosen kind is written.
    QCOMPARE(hex(mapping.encode().bytes), hex(bytes(0, 0, 2, 1, 1)));
    // Clicking the chosen kind again empties the choice.
    mapping.clickKind(Kind::X10);
    QCOMPARE(mapping.selectedKind(), Kind::None);
    const OutputMapping::Encoded written = mapping.encode();
    QCOMPARE(hex(written.bytes), hex(OutputMapping::NoOutput));
    // The flag is for a chosen kind without outputs; with no kind chosen at all there is nothing
    // to report.
    QVERIFY(!written.noOutputsSelected);

    // Leaving a kind box: a checked box selects its kind, the selected
    // kind's box cleared empties the choice, another cleared box changes nothing.
    mapping.leaveKind(Kind::Dockett, true);
    QCOMPARE(mapping.selectedKind(), Kind::Dockett);
    mapping.leaveKind(Kind::X10, false);
    QCOMPARE(mapping.selectedKind(), Kind::Dockett);
    mapping.leaveKind(Kind::Dockett, false);
    QCOMPARE(mapping.selectedKind(), Kind::None);
    QVERIFY(!mapping.isKindChecked(Kind::Dockett));
}

void tst_OutputMapping::detailsDialogKeyboardLeavesSeveralKindsChecked()
{
    OutputMapping mapping(Editor::DetailsDialog, modules(), 4);
    mapping.show(bytes(0, 0, 1, 3, 0x01));
    // Boxes can be set while their kind is still unchecked. setKindChecked() then adds Dockett
    // without clearing the radio kind, unlike clickKind(), which leaves one kind checked.
    mapping.setBoxes(Kind::Dockett, 0x11);
    mapping.setKindChecked(Kind::Dockett, true);
    // The first checked box in kind order decides, not the enabled group.
    QCOMPARE(mapping.selectedKind(), Kind::LongRangeRadio);
    QCOMPARE(hex(mapping.encode().bytes), hex(bytes(0, 0, 1, 1, 0x11)));
    mapping.setKindChecked(Kind::Dockett, false);
    // Once Dockett is unchecked, the radio kind is written again with its old mask, so its boxes
    // were not touched in between.
    QCOMPARE(hex(mapping.encode().bytes), hex(bytes(0, 0, 1, 3, 0x01)));
}

void tst_OutputMapping::emptyMask_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<OutputMapping::Bytes>("written");
    QTest::newRow("panel") << Kind::PanelOutputs << bytes(0, 0, 1, 2, 0);
    QTest::newRow("Dockett") << Kind::Dockett << bytes(0, 0, 1, 1, 0);
    QTest::newRow("radio") << Kind::LongRangeRadio << bytes(0, 0, 1, 3, 0);
    // Not programmed, page 1, nothing checked: the same bytes as no output.
    QTest::newRow("Trannel") << Kind::Trannel << bytes(0, 0, 0, 1, 0);
}

void tst_OutputMapping::emptyMask()
{
    QFETCH(Kind, kind);
    QFETCH(OutputMapping::Bytes, written);
    OutputMapping mapping(Editor::DetailsDialog, modules(), 4);
    mapping.show(OutputMapping::NoOutput);
    mapping.clickKind(kind);
    const OutputMapping::Encoded encoded = mapping.encode();
    // Bytes are returned even when the flag is set, so the caller has to look at it. For Trannel
    // it is the only difference from no output at all.
    QVERIFY(encoded.noOutputsSelected);
    QCOMPARE(hex(encoded.bytes), hex(written));
}

void tst_OutputMapping::x10IsKeptInItsRanges()
{
    OutputMapping mapping(Editor::FixedControl, modules(), 4);
    mapping.show(bytes(0, 0, 2, 40, 9));
    // Values are limited during show(): device 40 becomes 32 and partition 9 becomes 4, and below,
    // zeros become 1. encode() then writes the limited values, not the stored ones.
    QCOMPARE(mapping.x10Device(), 32);
    QCOMPARE(mapping.x10Partition(), 4);
    mapping.show(bytes(0, 0, 2, 0, 0));
    QCOMPARE(mapping.x10Device(), 1);
    QCOMPARE(mapping.x10Partition(), 1);
    QCOMPARE(hex(mapping.encode().bytes), hex(bytes(0, 0, 2, 1, 1)));
}

void tst_OutputMapping::nullColumnsReadAsZero()
{
    // Columns 1, 2 and 5 are null and must read as 0, which leaves an ordinary X-10 pattern.
    const std::array<QVariant, 5> stored = { QVariant(), QVariant(), QVariant(2), QVariant(5), QVariant() };
    QCOMPARE(hex(OutputMapping::bytesFromStored(stored)), hex(bytes(0, 0, 2, 5, 0)));
    // The way back does not restore nulls: a zero byte is stored as the number 0.
    QCOMPARE(OutputMapping::storedFromBytes(bytes(0, 0, 0, 1, 0)),
        (QVariantList { QVariant(0), QVariant(0), QVariant(0), QVariant(1), QVariant(0) }));
}

QTEST_APPLESS_MAIN(tst_OutputMapping)
#include "tst_OutputMapping.moc"

/*
 * Checks how five mapping bytes in a database row turn into ticked boxes, a device and a page, and
 * back into bytes. A test usually writes the bytes to the current row, gets a control from make()
 * and points it at the row with setBookmark(), then compares what is shown. Over statement rows
 * the control is a disabled display; over fixed output rows it can be edited, and writes when the
 * focus leaves it or when SaveFixedOutput() is called. The fixture is built anew for each run, so
 * rows changed by one test don't reach the next.
 */
#include "common/BusDeviceData.h"
#include "controls/datasource/AccountFixture.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/TFCheckbox.h"
#include "controls/inputs/frmNewBusID.h"
#include "controls/pages/outputs/KorvelOutputType.h"
#include "platform/db/RecordSet.h"
#include "platform/objects/ObjectRegistry.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

// Lets the byte array serve as a test data column, which Qt Test passes through its meta-type
// system.
Q_DECLARE_METATYPE(OutputMapping::Bytes)

namespace
{
// Used both to create the account and to select it in the data source; the two have to agree.
const QString Number = QStringLiteral("00001234");
using Bytes = OutputMapping::Bytes;
using Kind = OutputMapping::Kind;

// A device id fills the first three mapping bytes: 0x000300 is stored as 0, 3, 0 and listed in
// decimal as 00000768. With eight outputs to a page, 12 outputs make two pages, the second with
// four.
constexpr qint32 RelayDevice = 0x000300; // 12 relay outputs
// Stored as 0, 4, 0 in the mapping bytes.
constexpr qint32 AnalogDevice = 0x000400;

// Writes to the row the record set stands on, so move to the row first. The columns count from 1,
// the array from 0.
void writeBytes(RecordSet *rows, const Bytes &bytes)
{
    for (int i = 0; i < 5; ++i)
        rows->setValue(QStringLiteral("OutputMappingByte%1").arg(i + 1), int(bytes[std::size_t(i)]));
}

// Reads the current row, like writeBytes(). A null column gives 0 here, so this can't tell null
// from zero.
Bytes readBytes(RecordSet *rows)
{
    Bytes bytes {};
    for (int i = 0; i < 5; ++i)
        bytes[std::size_t(i)] = quint8(rows->value(QStringLiteral("OutputMappingByte%1").arg(i + 1)).toInt());
    return bytes;
}

// A click on the box's indicator (a check box spans its whole cell).
void click(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Answers the modal "New Bus ID" dialog as soon as it is up.
void answerNewBusId(const QString &typed)
{
    // Has to be queued before the "Add ID" entry is activated, because the dialog then runs its
    // own event loop and the test waits for it to close.
    QTimer::singleShot(0, [typed] {
        auto *dialog = qobject_cast<frmNewBusID *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // An empty string stands for pressing cancel; other text is typed in and added.
        if (typed.isEmpty()) {
            dialog->cancel();
            return;
        }
        dialog->textBox()->setText(typed);
        dialog->add();
    });
}
} // namespace

// The mapping control over a real account: what it shows of a row, and what
// it writes back in fixed mode.
class tst_KorvelOutputType : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls init() and cleanup() around each test function, and around each data row of
    // showsTheStatementRow().
    void init();
    void cleanup();
    void registeredAndDisabledInProgrammableMode();
    void showsTheStatementRow_data();
    void showsTheStatementRow();
    void relayPagesEnableTheLastPagesBoxes();
    void analogHeadInProgrammableMode();
    void fixedModeWritesWhenTheFocusLeaves();
    void fixedModeRefusesAnalogDevices();
    void fixedModeAddedDevice();
    void saveWithNoOutputsTellsAndWrites();
    void nullByteReadsAsZero();
    void clickingTheSelectedKindEmptiesIt();
    void keyboardMarksThenLeavingSelects();

private:
    KorvelOutputType *make(bool programmable);

    // Declared in order of dependence: the database is built on the home, and the data source on
    // the database's connection. Controls parented to the host point at the data source.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<KorvelDataSource> m_source;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
};

void tst_KorvelOutputType::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_KorvelOutputType::init()
{
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    // The account has to be in the database before the data source is told its number.
    AccountFixture::create(m_db->connection(), Number);
    m_source = std::make_unique<KorvelDataSource>();
    m_source->setConnection(m_db->connection());
    m_source->setAccountNumber(Number);
    // In place before a control is made, so its messages can be read back through texts() and
    // last().
    m_boxes = std::make_unique<ScriptedMessageBoxService>();

    // A relay module of 12 outputs, an analog loop module, and modules
    // without relay outputs that the device list leaves out.
    RecordSet *modules = m_source->BusModules();
    int row = 0;
    for (modules->moveFirst(); !modules->isEOF(); modules->moveNext(), ++row) {
        // Row 0 is the relay device and row 1 the analog one. Later rows get distinct ids from
        // 0x000502 up, with no relay outputs and a zero capability byte.
        const qint32 id = row == 0 ? RelayDevice : row == 1 ? AnalogDevice : 0x000500 + row;
        modules->setValue(QStringLiteral("DeviceID"), BusDeviceData::deviceIdKey(id));
        modules->setValue(QStringLiteral("NumberRelayOutputs"), row == 0 ? 12 : 0);
        modules->setValue(QStringLiteral("CapabilityByte1"), row == 1 ? 32 : 0);
    }
    m_host = std::make_unique<QWidget>();
    m_host->resize(800, 400);
}

void tst_KorvelOutputType::cleanup()
{
    // The host goes first because it owns the controls, which point at the data source. The source
    // then goes before the database whose connection it uses, and the database before its home.
    m_host.reset();
    m_boxes.reset();
    m_source.reset();
    m_db.reset();
    m_home.reset();
}

// Creates the control by its registered name, as a child of the host, which deletes it. Returns
// null if the registry gives no object of this type.
KorvelOutputType *tst_KorvelOutputType::make(bool programmable)
{
    auto *control = qobject_cast<KorvelOutputType *>(
        ObjectRegistry::instance().create(QStringLiteral("KorvelActiveX.KorvelOutputType"), m_host.get()));
    if (!control)
        return nullptr;
    // Written only when true, since writing even false disables the control. The name must match
    // the declared property letter for letter: for an unknown name setProperty() would merely add
    // a dynamic property.
    if (programmable)
        control->setProperty("programableOutput", true);
    control->setProperty("dataSource", QVariant::fromValue<QObject *>(m_source.get()));
    control->resize(780, 380);
    return control;
}

void tst_KorvelOutputType::registeredAndDisabledInProgrammableMode()
{
    KorvelOutputType *control = make(true);
    QVERIFY(control);
    QVERIFY(!control->isEnabled());
    QVERIFY(control->isProgramableOutput());
    // Writing false disables it all the same.
    KorvelOutputType *other = make(false);
    QVERIFY(other->isEnabled());
    other->setProgramableOutput(false);
    QVERIFY(!other->isEnabled());
}

// Each row holds the stored bytes and what the control should show for them. The fifth byte is the
// mask of ticked boxes, so 5 means boxes 0 and 2. Page is compared only for Trannel; the other
// rows carry 0 there as a filler.
void tst_KorvelOutputType::showsTheStatementRow_data()
{
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("page");

    // A page of 1 without a device or a mask still counts as no output.
    QTest::newRow("none") << Bytes { 0, 0, 0, 1, 0 } << int(Kind::None) << 0 << "Not programmed" << 0;
    QTest::newRow("panel outputs") << Bytes { 0, 0, 1, 2, 5 } << int(Kind::PanelOutputs) << 5
                                   << "Not programmed" << 0;
    // 0xA1 is boxes 0, 5 and 7. All eight boxes are compared, whether or not they can be seen.
    QTest::newRow("radio hidden bits")
        << Bytes { 0, 0, 1, 3, 0xA1 } << int(Kind::LongRangeRadio) << 0xA1 << "Not programmed" << 0;
    // The device id is zero, yet page 2 with a mask of 5 makes this a Trannel mapping, with the
    // list on "Not programmed".
    QTest::newRow("zero id, page 2") << Bytes { 0, 0, 0, 2, 5 } << int(Kind::Trannel) << 5 << "Not programmed"
                                     << 2;
    // The first three bytes match the two rows for panel outputs and radio, where the fourth byte
    // is 2 or 3. With 4 there, they are read as device 1, page 4.
    QTest::newRow("device 1 not listed") << Bytes { 0, 0, 1, 4, 3 } << int(Kind::Trannel) << 3
                                         << "00000001 - programmed device not listed" << 4;
    // Only the start of the text is given, as the check uses startsWith(): 3 * 256 = 768.
    QTest::newRow("relay device") << Bytes { 0, 3, 0, 2, 0x0F } << int(Kind::Trannel) << 0x0F << "00000768 - "
                                  << 2;
}

void tst_KorvelOutputType::showsTheStatementRow()
{
    QFETCH(Bytes, bytes);
    QFETCH(int, kind);
    QFETCH(int, mask);
    QFETCH(QString, device);
    QFETCH(int, page);

    RecordSet *statements = m_source->OutputStatement();
    statements->moveFirst();
    writeBytes(statements, bytes);
    KorvelOutputType *control = make(true);
    // Binding to the row is what makes the control read it, so the bytes are written first.
    control->setBookmark(statements->bookmark());

    for (int k = 0; k < 5; ++k) {
        QCOMPARE(control->kindBox(Kind(k))->value(), k == kind);
        // The control itself is disabled in this mode, so isEnabled() would be false for each
        // group. isEnabledTo() leaves the control's own state out.
        QCOMPARE(control->kindGroup(Kind(k))->isEnabledTo(control), k == kind);
    }
    if (kind < 4) {
        int shown = 0;
        // Folds the boxes back into a mask, box b giving bit b.
        for (int b = 0; b < 8; ++b)
            shown |= control->outputBox(Kind(kind), b)->isChecked() ? 1 << b : 0;
        QCOMPARE(shown, mask);
    }
    QVERIFY2(control->deviceList()->currentText().startsWith(device),
        qPrintable(control->deviceList()->currentText()));
    if (kind == int(Kind::Trannel))
        QCOMPARE(control->pageEntry()->value(), page);
    // A display: what it shows encodes back to the row's bytes.
    QCOMPARE(control->encodedBytes(), bytes);
    QCOMPARE(readBytes(statements), bytes);
}

void tst_KorvelOutputType::relayPagesEnableTheLastPagesBoxes()
{
    RecordSet *statements = m_source->OutputStatement();
    statements->moveFirst();
    // 0xF1 ticks box 0 and boxes 4 to 7. Page 2 of the 12-output device holds outputs 9 to 12, so
    // only boxes 0 to 3 are enabled there, while the four marks beyond them must survive encoding.
    writeBytes(statements, { 0, 3, 0, 2, 0xF1 });
    KorvelOutputType *control = make(true);
    control->setBookmark(statements->bookmark());
    QCOMPARE(control->pageEntry()->max(), 2);
    QCOMPARE(control->pageLabel()->text(), QStringLiteral("Page"));
    for (int b = 0; b < 8; ++b) {
        QCOMPARE(control->outputBox(Kind::Trannel, b)->isEnabledTo(control->kindGroup(Kind::Trannel)), b < 4);
        // A mark beyond the device's last output stays shown.
        QCOMPARE(control->outputBox(Kind::Trannel, b)->isChecked(), bool(0xF1 & (1 << b)));
    }
    // The host isn't shown in this test, so isVisible() would be false for any child; isHidden()
    // tells whether the widget itself was hidden.
    QVERIFY(control->analogTypeFrame()->isHidden());
    QCOMPARE(control->encodedBytes(), (Bytes { 0, 3, 0, 2, 0xF1 }));
}

void tst_KorvelOutputType::analogHeadInProgrammableMode()
{
    RecordSet *statements = m_source->OutputStatement();
    statements->moveFirst();
    // The fourth byte, 107, carries two things for an analog device: head 7 and, from the added
    // 100, analog type 1.
    writeBytes(statements, { 0, 4, 0, 107, 0 });
    KorvelOutputType *control = make(true);
    control->setBookmark(statements->bookmark());
    QCOMPARE(control->pageLabel()->text(), QStringLiteral("Head"));
    QCOMPARE(control->pageEntry()->value(), 7);
    QVERIFY(!control->analogTypeFrame()->isHidden());
    QVERIFY(control->analogType(1)->isChecked());
    QVERIFY(!control->analogType(0)->isChecked());
    QVERIFY(control->outputBox(Kind::Trannel, 0)->isHidden());
    // Programmable mode accepts an analog device without a message, where fixed mode refuses it.
    QVERIFY(m_boxes->texts().isEmpty());
}

void tst_KorvelOutputType::fixedModeWritesWhenTheFocusLeaves()
{
    RecordSet *fixed = m_source->FixedOutputs();
    fixed->moveFirst();
    writeBytes(fixed, OutputMapping::NoOutput);
    KorvelOutputType *control = make(false);
    // A widget outside the control but in the same window, so that the focus has somewhere to go.
    // The host owns it.
    auto *elsewhere = new QLineEdit(m_host.get());
    elsewhere->move(0, 390);
    control->setBookmark(fixed->bookmark());
    m_host->show();
    // Focus changes are delivered only in an active window, and the write under test depends on
    // one.
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));

    QCheckBox *onboard = control->kindBox(Kind::PanelOutputs)->checkBox();
    onboard->setFocus();
    click(onboard);
    QVERIFY(control->kindGroup(Kind::PanelOutputs)->isEnabled());
    click(control->outputBox(Kind::PanelOutputs, 1));
    // Boxes 1 and 6 give 2 + 64 = 0x42, the fifth byte expected after the write.
    click(control->outputBox(Kind::PanelOutputs, 6));
    // Nothing is written while the focus stays inside.
    QCOMPARE(readBytes(fixed), OutputMapping::NoOutput);
    elsewhere->setFocus();
    // Keeps the event loop running until the bytes match or the wait times out, so the write
    // needn't happen inside setFocus().
    QTRY_COMPARE(readBytes(fixed), (Bytes { 0, 0, 1, 2, 0x42 }));
    QVERIFY(control->isValid());
    QVERIFY(m_boxes->texts().isEmpty());

    // The next row is shown from its own bytes; the written one kept them.
    fixed->moveNext();
    // A third byte of 2 means X10 here: the fourth byte is then the device, 9, and the fifth the
    // partition, 2.
    writeBytes(fixed, { 0, 0, 2, 9, 2 });
    control->setBookmark(fixed->bookmark());
    QVERIFY(control->kindBox(Kind::X10)->value());
    QCOMPARE(control->x10Device()->value(), 9);
    QCOMPARE(control->x10Partition()->value(), 2);
    fixed->moveFirst();
    QCOMPARE(readBytes(fixed), (Bytes { 0, 0, 1, 2, 0x42 }));
}

void tst_KorvelOutputType::fixedModeRefusesAnalogDevices()
{
    RecordSet *fixed = m_source->FixedOutputs();
    fixed->moveFirst();
    // The row already holds the analog device, so binding alone must bring up the message and set
    // the list back to "Not programmed".
    writeBytes(fixed, { 0, 4, 0, 7, 0 });
    KorvelOutputType *control = make(false);
    control->setBookmark(fixed->bookmark());
    QCOMPARE(m_boxes->texts(), QStringList { "Analog outputs cannot be assigned to Fixed outputs" });
    QCOMPARE(m_boxes->last().title, QStringLiteral("Fixed Outputs"));
    QCOMPARE(m_boxes->last().buttons(), MessageBoxService::OkOnly);
    QCOMPARE(control->deviceList()->currentText(), QStringLiteral("Not programmed"));
    QCOMPARE(control->pageLabel()->text(), QStringLiteral("Page"));

    // Choosing the analog module by hand is refused the same way.
    m_boxes->clear();
    const int analog = control->deviceList()->findData(AnalogDevice);
    // findData() gives -1 when the device isn't listed, and entry 0 is "Not programmed", so
    // neither will do.
    QVERIFY(analog > 0);
    control->deviceList()->setCurrentIndex(analog);
    // Qt emits activated() only for a choice made by the user. setCurrentIndex() doesn't send it,
    // so the test does.
    Q_EMIT control->deviceList()->activated(analog);
    QCOMPARE(m_boxes->texts().size(), 1);
    QCOMPARE(control->deviceList()->currentIndex(), 0);

    // The write stores "Not programmed" with the page then shown.
    m_boxes->clear();
    control->SaveFixedOutput();
    const Bytes written = readBytes(fixed);
    // Compares the three device id bytes and leaves out the other two.
    QCOMPARE(
        (std::array<quint8, 3> { written[0], written[1], written[2] }), (std::array<quint8, 3> { 0, 0, 0 }));
    QVERIFY(control->isValid());
}

void tst_KorvelOutputType::fixedModeAddedDevice()
{
    RecordSet *fixed = m_source->FixedOutputs();
    fixed->moveFirst();
    writeBytes(fixed, { 0, 0, 0, 1, 0 });
    KorvelOutputType *control = make(false);
    control->setBookmark(fixed->bookmark());
    QComboBox *devices = control->deviceList();
    const int addId = devices->findText(QStringLiteral("Add ID"));
    QVERIFY(addId > 0);

    // Queued first, because activated() opens the dialog and comes back only after it is answered.
    answerNewBusId(QStringLiteral("70000"));
    Q_EMIT devices->activated(addId);
    QCOMPARE(devices->currentText(), QStringLiteral("00070000 - Added Device"));
    // The new device is placed right behind the "Add ID" entry, its number padded to eight digits.
    QCOMPARE(devices->currentIndex(), addId + 1);
    // An unknown device is a relay device of 255 outputs: 32 pages, 7 on the last.
    QCOMPARE(control->pageEntry()->max(), 32);
    // The enabled boxes follow the page shown, so the last page is chosen before they are checked:
    // 31 full pages cover 248 outputs and leave 7.
    control->pageEntry()->setValue(32);
    QVERIFY(control->outputBox(Kind::Trannel, 6)->isEnabledTo(control->kindGroup(Kind::Trannel)));
    QVERIFY(!control->outputBox(Kind::Trannel, 7)->isEnabledTo(control->kindGroup(Kind::Trannel)));

    // A second id replaces the first; cancelling falls back to "Not programmed".
    answerNewBusId(QStringLiteral("80000"));
    Q_EMIT devices->activated(addId);
    // The count is the same as with one added device, so the second took the first one's place
    // rather than being appended.
    QCOMPARE(devices->count(), addId + 2);
    QCOMPARE(devices->currentText(), QStringLiteral("00080000 - Added Device"));
    answerNewBusId(QString());
    Q_EMIT devices->activated(addId);
    QCOMPARE(devices->currentIndex(), 0);
}

void tst_KorvelOutputType::saveWithNoOutputsTellsAndWrites()
{
    RecordSet *fixed = m_source->FixedOutputs();
    fixed->moveFirst();
    writeBytes(fixed, { 0, 0, 1, 1, 0 });
    KorvelOutputType *control = make(false);
    control->setBookmark(fixed->bookmark());
    // Overwrites the row after the control has read it. Finding 0, 0, 1, 1, 0 there at the end
    // then proves that the save wrote the bytes, despite the message.
    writeBytes(fixed, { 9, 9, 9, 9, 9 });
    control->SaveFixedOutput();
    QCOMPARE(m_boxes->texts(), QStringList { "No outputs were selected." });
    QCOMPARE(m_boxes->last().title, QStringLiteral("NOTE"));
    QCOMPARE(m_boxes->last().icon(), MessageBoxService::Information);
    QCOMPARE(readBytes(fixed), (Bytes { 0, 0, 1, 1, 0 }));
}

void tst_KorvelOutputType::nullByteReadsAsZero()
{
    RecordSet *statements = m_source->OutputStatement();
    statements->moveFirst();
    writeBytes(statements, { 0, 0, 1, 2, 3 });
    // With the fifth byte null the kind is still recognised from 0, 0, 1, 2, and the mask of 3 is
    // lost, so no box is ticked. The null in the first byte must not upset that.
    statements->setValue(QStringLiteral("OutputMappingByte5"), QVariant());
    statements->setValue(QStringLiteral("OutputMappingByte1"), QVariant());
    KorvelOutputType *control = make(true);
    control->setBookmark(statements->bookmark());
    QVERIFY(control->kindBox(Kind::PanelOutputs)->value());
    QCOMPARE(control->shownBytes(), (Bytes { 0, 0, 1, 2, 0 }));
}

void tst_KorvelOutputType::clickingTheSelectedKindEmptiesIt()
{
    RecordSet *fixed = m_source->FixedOutputs();
    fixed->moveFirst();
    writeBytes(fixed, { 0, 0, 1, 3, 0x21 });
    KorvelOutputType *control = make(false);
    control->setBookmark(fixed->bookmark());
    m_host->show();
    // Mouse clicks need only an exposed window; the focus tests wait for an active one.
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    QCheckBox *radio = control->kindBox(Kind::LongRangeRadio)->checkBox();
    QVERIFY(radio->isChecked());
    // The box is already ticked, so this click unticks it and no other kind takes over. Saving
    // then stores the bytes for no output.
    click(radio);
    for (int k = 0; k < 5; ++k)
        QVERIFY(!control->kindBox(Kind(k))->value());
    control->SaveFixedOutput();
    QCOMPARE(readBytes(fixed), OutputMapping::NoOutput);
    // Another kind's click selects it and clears the rest.
    click(control->kindBox(Kind::X10)->checkBox());
    click(control->kindBox(Kind::Dockett)->checkBox());
    QVERIFY(control->kindBox(Kind::Dockett)->value());
    QVERIFY(!control->kindBox(Kind::X10)->value());
    // Plain isEnabled() works here because the control is enabled in fixed mode and its host is
    // shown.
    QVERIFY(control->kindGroup(Kind::Dockett)->isEnabled());
    QVERIFY(!control->kindGroup(Kind::X10)->isEnabled());
}

void tst_KorvelOutputType::keyboardMarksThenLeavingSelects()
{
    RecordSet *fixed = m_source->FixedOutputs();
    fixed->moveFirst();
    writeBytes(fixed, { 0, 0, 1, 2, 1 });
    KorvelOutputType *control = make(false);
    auto *elsewhere = new QLineEdit(m_host.get());
    elsewhere->move(0, 390);
    control->setBookmark(fixed->bookmark());
    m_host->show();
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));

    // Space on "X-10" marks it beside "Onboard"; the selected kind stays.
    QCheckBox *x10 = control->kindBox(Kind::X10)->checkBox();
    x10->setFocus();
    // A key press only toggles the mark, so two kinds can be ticked at once; a mouse click selects
    // at once and clears the others.
    QTest::keyClick(x10, Qt::Key_Space);
    QVERIFY(control->kindBox(Kind::X10)->value());
    QVERIFY(control->kindBox(Kind::PanelOutputs)->value());
    QCOMPARE(control->mapping().selectedKind(), Kind::PanelOutputs);
    // Leaving the marked box selects its kind alone.
    control->kindBox(Kind::Dockett)->checkBox()->setFocus();
    QCOMPARE(control->mapping().selectedKind(), Kind::X10);
    QVERIFY(!control->kindBox(Kind::PanelOutputs)->value());
    QVERIFY(control->kindGroup(Kind::X10)->isEnabled());
    elsewhere->setFocus();
    // Leaving the control writes the row. X10 puts 2 in the third byte, and device and partition
    // are stored as 1 and 1 although the test entered neither.
    QTRY_COMPARE(readBytes(fixed), (Bytes { 0, 0, 2, 1, 1 }));
}

QTEST_MAIN(tst_KorvelOutputType)
#include "tst_KorvelOutputType.moc"

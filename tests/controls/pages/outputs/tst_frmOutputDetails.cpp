/*
 * Runs the details dialog of output statement 1 against a real account and checks what it shows,
 * what it hands back through its properties and what it writes to the stored rows. DetailsFixture
 * prepares the bus modules and the five mapping bytes, opens the dialog and reads the rows back.
 * The response, note and check box values go through properties that follow the keyboard focus,
 * whereas the mapping is written by closeDialog(), which can refuse to close. Tests change rows
 * before opening the dialog, so that it loads them.
 */
#include "OutputPageFixture.h"
#include "common/BusDeviceData.h"
#include "controls/inputs/NumToTextCombo.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/TFCheckbox.h"
#include "controls/pages/outputs/OutputMappingEditor.h"
#include "controls/pages/outputs/frmConditionOptions.h"
#include "controls/pages/outputs/frmOutputDetails.h"
#include "platform/ui/RecordSetGridView.h"
#include "support/WindowChecks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// Lets the byte array serve as a test data column, because QFETCH finds column types through Qt's
// meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(OutputMapping::Bytes)

namespace
{

using Bytes = OutputMapping::Bytes;
using Kind = OutputMapping::Kind;
constexpr qint32 RelayDevice = 0x000300; // 12 relay outputs
constexpr qint32 AnalogDevice = 0x000400;

// Statement 1 of a typical account, with a relay module of 12 outputs and an analog loop module.
struct DetailsFixture : OutputPageFixture {
    DetailsFixture()
    {
        // The first module becomes the relay device with 12 outputs and the second the analog one.
        // The rest get ids of their own, such as 0x000502 for row 2, and no relay outputs, so they
        // cannot be confused with the two under test.
        RecordSet *modules = source->BusModules();
        int row = 0;
        for (modules->moveFirst(); !modules->isEOF(); modules->moveNext(), ++row) {
            const qint32 id = row == 0 ? RelayDevice : row == 1 ? AnalogDevice : 0x000500 + row;
            modules->setValue(QStringLiteral("DeviceID"), BusDeviceData::deviceIdKey(id));
            modules->setValue(QStringLiteral("NumberRelayOutputs"), row == 0 ? 12 : 0);
            modules->setValue(QStringLiteral("CapabilityByte1"), row == 1 ? 32 : 0);
        }
        // Starts each test from a mapping without an output; tests that need another one overwrite
        // it before open().
        setMapping({ 0, 0, 0, 1, 0 });
    }

    // Returns the source's own record set, not a copy, moved to its first row. The caller doesn't
    // own it, and the call moves the cursor that other users of this record set share.
    RecordSet *statement()
    {
        RecordSet *rows = source->OutputStatement();
        rows->moveFirst();
        return rows;
    }
    void setMapping(const Bytes &bytes)
    {
        RecordSet *rows = statement();
        // Array indexes count from 0 and field names from 1, so bytes[4] goes to
        // OutputMappingByte5.
        for (int i = 0; i < 5; ++i)
            rows->setValue(QStringLiteral("OutputMappingByte%1").arg(i + 1), int(bytes[std::size_t(i)]));
    }
    // Reads the stored row rather than the dialog, so a test sees what closeDialog() really wrote,
    // or that it wrote nothing.
    Bytes mapping()
    {
        RecordSet *rows = statement();
        Bytes bytes {};
        for (int i = 0; i < 5; ++i)
            bytes[std::size_t(i)]
                = quint8(rows->value(QStringLiteral("OutputMappingByte%1").arg(i + 1)).toInt());
        return bytes;
    }
    // Condition n of statement 1, positioned in a clone.
    std::unique_ptr<RecordSet> condition(int n)
    {
        // Searching in a clone leaves the cursor of the source's record set where it is. The
        // filter is cleared because the source's conditions are filtered while a dialog is open.
        // Values set through the clone reach the account's rows, which the tests use to prepare
        // conditions.
        auto rows = source->OutputCondition()->clone();
        rows->clearFilter();
        rows->find(
            [n](const RecordSet::Row &row) {
                return row.value("OutputStatementNumber").toInt() == 1
                    && row.value("ConditionNumber").toInt() == n;
            },
            true);
        return rows;
    }

    // Returns a loaded dialog that is not yet shown. It keeps using the fixture's data source, so
    // the fixture has to outlive it; the tests get this by declaring the fixture first. A response
    // other than 0 lets a test start from a value the list may not contain.
    std::unique_ptr<frmOutputDetails> open(int response = 0)
    {
        auto dialog = std::make_unique<frmOutputDetails>();
        dialog->setMaxPartition(2);
        dialog->setOutput(1);
        dialog->setOutputDelay(true);
        dialog->setOutputNote(QStringLiteral("the note"));
        dialog->setOutputToggle(false);
        dialog->setResponse(response);
        dialog->setConditionsAnd(true);
        dialog->setDataSource(source.get());
        dialog->load();
        return dialog;
    }
};

// Does nothing unless KORVEL_SCREENSHOTS names a folder, so ordinary runs leave no files behind.
void keepScreenshot(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("KORVEL_SCREENSHOTS");
    if (!folder.isEmpty())
        window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
} // namespace

// The details dialog of one statement over a real account.
class tst_frmOutputDetails : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }
    void showsTheStatement();
    void responseNotInTheListComesBackUnchanged();
    void propertiesFollowTheControlsFocus();
    void conditionTypesByRevision_data();
    void conditionTypesByRevision();
    void choosingATypeResetsTheBytes();
    void conditionDetailsWriteBack();
    void analogHeadWithoutTypeStaysOpen();
    void analogWarningNoStaysYesWrites();
    void boxesBeyondTheLastOutputAreDropped();
    void trannelWithoutDeviceIsNoOutput();
    void headerClicksSortTheConditions();
    void closeWithoutEditsKeepsTheMapping_data();
    void closeWithoutEditsKeepsTheMapping();
};

void tst_frmOutputDetails::showsTheStatement()
{
    DetailsFixture fixture;
    // The last byte is a bit per output: 0x21 has bits 0 and 5 set, so boxes 0 and 5 must be
    // checked below.
    fixture.setMapping({ 0, 0, 1, 1, 0x21 });
    auto dialog = fixture.open();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Output 1 Details"));
    QVERIFY(dialog->delayBox()->value());
    QVERIFY(!dialog->toggleBox()->value());
    QVERIFY(dialog->andBox()->value());
    QCOMPARE(dialog->andBox()->caption(), QStringLiteral("     And Conditions"));
    QCOMPARE(dialog->detailsButton()->text().remove('&'), QStringLiteral("Condition    Details"));
    QCOMPARE(dialog->noteBox()->text(), QStringLiteral("the note"));
    QCOMPARE(dialog->noteBox()->maxLength(), 100);
    QCOMPARE(dialog->responseList()->count(), 13); // "Not set", 2 sirens, 2 strobes, 33 to 40
    QCOMPARE(dialog->responseList()->comboBox()->currentText(), QStringLiteral("Not set"));
    // The statement's eight conditions, in order.
    const RecordSetModel *model = dialog->conditionModel();
    QCOMPARE(model->rowCount(), 8);
    for (int row = 0; row < 8; ++row)
        QCOMPARE(model->data(model->index(row, 0)).toInt(), row + 1);
    // The mapping, with the dialog's capitals.
    OutputMappingEditor *mapping = dialog->mappingEditor();
    QVERIFY(mapping->kindBox(Kind::Dockett)->value());
    QVERIFY(mapping->outputBox(Kind::Dockett, 0)->isChecked());
    QVERIFY(mapping->outputBox(Kind::Dockett, 5)->isChecked());
    QCOMPARE(mapping->outputBox(Kind::PanelOutputs, 6)->text(), QStringLiteral("Internal Siren"));
    QCOMPARE(mapping->outputBox(Kind::LongRangeRadio, 2)->text(), QStringLiteral("Audible Alarm"));

    dialog->show();
    // The frame geometry includes the window frame, which is known only once the window is on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY(dialog->frameGeometry().height() <= 768);
    QVERIFY(dialog->frameGeometry().width() <= 1024);
    keepScreenshot(dialog.get(), QStringLiteral("frmOutputDetails"));
    QVERIFY(WindowChecks::fitsScreen(dialog.get()));
    // Joins all layout faults into one message, so a failing run names every one of them instead
    // of just the first.
    const QStringList faults = outputWindowFaults(dialog.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void tst_frmOutputDetails::responseNotInTheListComesBackUnchanged()
{
    DetailsFixture fixture;
    // The list ends at 40 and lacks 5, so the dialog shows "Unknown" yet must keep the number
    // itself.
    auto dialog = fixture.open(5); // partitions 1 and 2 only
    QCOMPARE(dialog->responseList()->comboBox()->currentText(), QStringLiteral("Unknown"));
    dialog->show();
    // Widgets receive the keyboard focus only in an active window, and the properties depend on
    // focus changes.
    QApplication::setActiveWindow(dialog.get());
    // Entering and leaving the list without choosing is the risky path: the shown "Unknown" must
    // not replace the stored 5.
    dialog->responseList()->comboBox()->setFocus();
    dialog->noteBox()->setFocus();
    QVERIFY(dialog->closeDialog());
    QCOMPARE(dialog->response(), 5);

    // A choice in the list is handed back.
    auto chosen = fixture.open(5);
    chosen->show();
    QApplication::setActiveWindow(chosen.get());
    chosen->responseList()->comboBox()->setFocus();
    // Set while the list holds the focus; moving on to the note then hands 18 to the property.
    chosen->responseList()->setValue(18);
    chosen->noteBox()->setFocus();
    QVERIFY(chosen->closeDialog());
    QCOMPARE(chosen->response(), 18);
}

void tst_frmOutputDetails::propertiesFollowTheControlsFocus()
{
    DetailsFixture fixture;
    auto dialog = fixture.open();
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    // A box changed without ever holding the focus keeps its property.
    dialog->toggleBox()->setValue(true);
    // The order matters: the delay box takes the focus, changes, and loses it to the note, and
    // with that its property becomes false.
    dialog->delayBox()->checkBox()->setFocus();
    dialog->delayBox()->setValue(false);
    dialog->noteBox()->setFocus();
    dialog->noteBox()->setText(QStringLiteral("new note"));
    // No focus change follows the new text, so closeDialog() itself has to take over the note.
    QVERIFY(dialog->closeDialog()); // the note still holds the focus
    QVERIFY(!dialog->outputDelay());
    // The box shows true, but the property keeps the false given in open(), as the box was never
    // entered.
    QVERIFY(!dialog->outputToggle());
    QCOMPARE(dialog->outputNote(), QStringLiteral("new note"));
    QVERIFY(dialog->conditionsAnd());
}

void tst_frmOutputDetails::conditionTypesByRevision_data()
{
    QTest::addColumn<int>("revision");
    QTest::addColumn<QStringList>("lastTexts");
    QTest::addColumn<QString>("type29");
    QTest::newRow("1.5") << 5 << QStringList { "Agent release", "Fire on floor", "Not programmed" }
                         << "Unknown";
    QTest::newRow("1.6") << 6 << QStringList { "Smoke Reset", "Fire Alarm Not Silent", "Not programmed" }
                         << "Smoke Reset";
}

void tst_frmOutputDetails::conditionTypesByRevision()
{
    QFETCH(int, revision);
    QFETCH(QStringList, lastTexts);
    QFETCH(QString, type29);
    DetailsFixture fixture;
    fixture.setFirstValue(fixture.source->Customer(), QStringLiteral("PanelRevision"), revision);
    // Type 29 is stored before the dialog opens, so the same row reads "Unknown" at revision 5 and
    // "Smoke Reset" at revision 6.
    fixture.condition(1)->setValue(QStringLiteral("ConditionType"), 29);
    auto dialog = fixture.open();
    const RecordSetModel *model = dialog->conditionModel();
    const QList<GridValueItem> items = model->column(1).items;
    QStringList last;
    // Takes the last three entries, where the two revisions' lists differ before the shared "Not
    // programmed".
    for (qsizetype i = items.size() - 3; i < items.size(); ++i)
        last << items.at(i).text;
    QCOMPARE(last, lastTexts);
    QCOMPARE(items.first().text, QStringLiteral("Condition True"));
    QCOMPARE(model->data(model->index(0, 1)).toString(), type29);

    // "Condition    Details" opens nothing for an "Unknown" type.
    bool opened = false;
    // Waits for the modal options dialog and closes it at once. At revision 5 none may appear, so
    // the flag has to stay false.
    whenModal<frmConditionOptions>([&opened](frmConditionOptions *options) {
        opened = true;
        options->closeDialog();
    });
    dialog->conditionGrid()->setCurrentIndex(model->index(0, 0));
    dialog->viewConditionDetails();
    QCOMPARE(opened, revision > 5);
}

void tst_frmOutputDetails::choosingATypeResetsTheBytes()
{
    DetailsFixture fixture;
    {
        // Bytes 2 to 8 get their own index as value, so none is 255 beforehand and the reset can
        // be seen. The block releases the clone before the dialog opens.
        auto row = fixture.condition(2);
        row->setValue(QStringLiteral("ConditionType"), 2);
        for (int b = 2; b <= 8; ++b)
            row->setValue(QStringLiteral("ConditionByte%1").arg(b), b);
    }
    auto dialog = fixture.open();
    RecordSetModel *model = dialog->conditionModel();
    // Row 1 is condition 2 and column 1 its type. Setting the type must store it at once and put
    // 255 in bytes 2 to 8, leaving no edit pending in the model.
    QVERIFY(model->setData(model->index(1, 1), 10));
    auto row = fixture.condition(2);
    QCOMPARE(row->value("ConditionType").toInt(), 10);
    for (int b = 2; b <= 8; ++b)
        QCOMPARE(row->value(QStringLiteral("ConditionByte%1").arg(b)).toInt(), 255);
    QCOMPARE(model->data(model->index(1, 1)).toString(), QStringLiteral("Zone trip"));
    QVERIFY(!model->hasPendingEdit());
}

void tst_frmOutputDetails::conditionDetailsWriteBack()
{
    DetailsFixture fixture;
    {
        auto row = fixture.condition(3);
        row->setValue(QStringLiteral("ConditionType"), 16);
        row->setValue(QStringLiteral("Inverted"), 0);
        // A null note is stored to check that the options dialog shows it as an empty text.
        row->setValue(QStringLiteral("Notes"), QVariant());
        for (int b = 2; b <= 8; ++b)
            row->setValue(QStringLiteral("ConditionByte%1").arg(b), 255);
    }
    auto dialog = fixture.open();
    const RecordSetModel *model = dialog->conditionModel();
    dialog->conditionGrid()->setCurrentIndex(model->index(2, 0));
    // Registered before viewConditionDetails(), which runs the options dialog modally and returns
    // after it has closed.
    whenModal<frmConditionOptions>([](frmConditionOptions *options) {
        QCOMPARE(options->windowTitle(), QStringLiteral("Output 1 Condition 3"));
        QCOMPARE(options->note(), QString());
        options->numberBox(0)->setValue(2);
        options->levelBox(1)->setChecked(true);
        options->invertBox()->setValue(true);
        options->noteBox()->setText(QStringLiteral("level 1"));
        options->closeDialog();
    });
    dialog->viewConditionDetails();
    auto row = fixture.condition(3);
    QCOMPARE(row->value("ConditionType").toInt(), 16);
    // Tests for non-zero only, so the number that stands for true in the row is left open.
    QVERIFY(row->value("Inverted").toInt() != 0);
    QCOMPARE(row->value("Notes").toString(), QStringLiteral("level 1"));
    // Number box 0 ends up in ConditionByte2 and level box 1 in ConditionByte3, stored as 2. Byte
    // 4 was not touched and keeps its 255.
    QCOMPARE(row->value("ConditionByte2").toInt(), 2);
    QCOMPARE(row->value("ConditionByte3").toInt(), 2);
    QCOMPARE(row->value("ConditionByte4").toInt(), 255);
    // Closing shows the account's conditions whole again.
    QVERIFY(fixture.source->OutputCondition()->isFiltered());
    QVERIFY(dialog->closeDialog());
    QVERIFY(!fixture.source->OutputCondition()->isFiltered());
}

void tst_frmOutputDetails::analogHeadWithoutTypeStaysOpen()
{
    DetailsFixture fixture;
    fixture.setMapping({ 0, 0, 1, 2, 1 });
    auto dialog = fixture.open();
    OutputMappingEditor *mapping = dialog->mappingEditor();
    QCheckBox *trannel = mapping->kindBox(Kind::Trannel)->checkBox();
    // A real mouse click near the left edge, at the height of the check mark, takes the same path
    // as a user's click, which setting the value in code might not.
    QTest::mouseClick(trannel, Qt::LeftButton, {}, QPoint(6, trannel->height() / 2));
    QVERIFY(mapping->kindBox(Kind::Trannel)->value());
    QComboBox *devices = mapping->deviceList();
    const int analog = devices->findData(AnalogDevice);
    devices->setCurrentIndex(analog);
    // Qt emits activated for a user's choice but not for setCurrentIndex(), so the test sends it
    // by hand to let the editor react.
    Q_EMIT devices->activated(analog);
    QCOMPARE(mapping->pageLabel()->text(), QStringLiteral("Head"));
    QVERIFY(!mapping->analogType(0)->isChecked());
    QVERIFY(!mapping->analogType(1)->isChecked());

    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    // A refused close shows in three ways: closeDialog() returns false, accepted is not emitted,
    // and the stored mapping still holds its old bytes.
    QVERIFY(!dialog->closeDialog());
    QCOMPARE(fixture.boxes->texts(), QStringList { "Analog devices type not selected." });
    QCOMPARE(fixture.boxes->last().title, QStringLiteral("Error"));
    QCOMPARE(fixture.boxes->last().icon(), MessageBoxService::Information);
    QCOMPARE(accepted.count(), 0);
    QCOMPARE(fixture.mapping(), (Bytes { 0, 0, 1, 2, 1 }));
}

void tst_frmOutputDetails::analogWarningNoStaysYesWrites()
{
    DetailsFixture fixture;
    // The first three bytes are the device id, high byte first, so 0, 4, 0 is 0x000400, the analog
    // module. The fourth, 107, is page 7 with analog type 1; with type 0 the same page is stored
    // as plain 7.
    fixture.setMapping({ 0, 4, 0, 107, 0 });
    auto dialog = fixture.open();
    OutputMappingEditor *mapping = dialog->mappingEditor();
    QVERIFY(mapping->analogType(1)->isChecked());
    QCOMPARE(mapping->pageEntry()->value(), 7);
    mapping->analogType(0)->setChecked(true);

    // The answer must be queued before closeDialog(), which asks the question and waits for the
    // reply. No keeps the dialog open and 107 in the row, although type 0 is already chosen on
    // screen.
    fixture.boxes->queueAnswer(MessageBoxService::No);
    QVERIFY(!dialog->closeDialog());
    QCOMPARE(fixture.boxes->texts(),
        QStringList {
            "Analog devices may not work correctly if the output is toggled faster than 6 seconds per "
            "state.\nDo you want to save the output without changing it?" });
    QCOMPARE(fixture.boxes->last().title, QStringLiteral("Warning"));
    QCOMPARE(fixture.boxes->last().buttons(), MessageBoxService::YesNo);
    QCOMPARE(fixture.mapping(), (Bytes { 0, 4, 0, 107, 0 }));

    // Clears the recorded texts, so that the size of 1 below counts just the second question.
    fixture.boxes->clear();
    fixture.boxes->queueAnswer(MessageBoxService::Yes);
    QVERIFY(dialog->closeDialog());
    QCOMPARE(fixture.boxes->texts().size(), 1); // asked every time
    QCOMPARE(fixture.mapping(), (Bytes { 0, 4, 0, 7, 0 }));
}

void tst_frmOutputDetails::boxesBeyondTheLastOutputAreDropped()
{
    DetailsFixture fixture;
    // The relay module has 12 outputs, and page 2 starts at the ninth, so boxes 0 to 3 exist
    // there. 0x61 sets bits 0, 5 and 6; the last two lie beyond output 12, and closing keeps 0x01.
    fixture.setMapping({ 0, 3, 0, 2, 0x61 });
    auto dialog = fixture.open();
    OutputMappingEditor *mapping = dialog->mappingEditor();
    QVERIFY(mapping->outputBox(Kind::Trannel, 5)->isChecked());
    // isEnabledTo() asks about the box relative to its group, so a disabled ancestor further up
    // cannot make the check pass by accident.
    QVERIFY(!mapping->outputBox(Kind::Trannel, 5)->isEnabledTo(mapping->kindGroup(Kind::Trannel)));
    QVERIFY(dialog->closeDialog());
    QCOMPARE(fixture.mapping(), (Bytes { 0, 3, 0, 2, 0x01 }));
}

void tst_frmOutputDetails::trannelWithoutDeviceIsNoOutput()
{
    DetailsFixture fixture;
    auto dialog = fixture.open();
    OutputMappingEditor *mapping = dialog->mappingEditor();
    QCheckBox *trannel = mapping->kindBox(Kind::Trannel)->checkBox();
    QTest::mouseClick(trannel, Qt::LeftButton, {}, QPoint(6, trannel->height() / 2));
    QCOMPARE(mapping->deviceList()->currentText(), QStringLiteral("Not programmed"));
    // Overwrites the row after the dialog has loaded it. With nines in all five bytes, finding
    // NoOutput afterwards proves that closing wrote it.
    fixture.setMapping({ 9, 9, 9, 9, 9 });
    QVERIFY(dialog->closeDialog());
    QCOMPARE(fixture.boxes->texts(), QStringList { "No outputs were selected." });
    QCOMPARE(fixture.mapping(), OutputMapping::NoOutput);
}

void tst_frmOutputDetails::headerClicksSortTheConditions()
{
    DetailsFixture fixture;
    auto dialog = fixture.open();
    const RecordSetModel *model = dialog->conditionModel();
    // Reads the numbers through the model row by row, so the list reflects the order shown and not
    // the order stored.
    const auto numbers = [model] {
        QList<int> shown;
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->data(model->index(row, 0)).toInt();
        return shown;
    };
    // The conditions already appear in ascending order, so the first click on the number column
    // turns it round and the second restores it.
    dialog->conditionGrid()->sortByHeader(0);
    QCOMPARE(numbers(), (QList<int> { 8, 7, 6, 5, 4, 3, 2, 1 }));
    dialog->conditionGrid()->sortByHeader(0);
    QCOMPARE(numbers(), (QList<int> { 1, 2, 3, 4, 5, 6, 7, 8 }));
}

void tst_frmOutputDetails::closeWithoutEditsKeepsTheMapping_data()
{
    QTest::addColumn<Bytes>("bytes");
    QTest::newRow("none") << Bytes { 0, 0, 0, 1, 0 };
    QTest::newRow("panel outputs") << Bytes { 0, 0, 1, 2, 0x83 };
    // 0xA1 sets bits 0, 5 and 7; all three must survive a close without edits, even where the
    // dialog offers no box for a bit.
    QTest::newRow("radio hidden bits") << Bytes { 0, 0, 1, 3, 0xA1 };
    QTest::newRow("X-10") << Bytes { 0, 0, 2, 17, 2 };
    // All eight bits are valid on page 1, since the module has 12 outputs; compare page 2 above,
    // where surplus bits are dropped.
    QTest::newRow("relay device page 1") << Bytes { 0, 3, 0, 1, 0xFF };
    // A mapping the editor cannot match to a listed device must come back byte for byte, not as
    // "no output".
    QTest::newRow("device not listed") << Bytes { 0, 0, 1, 4, 3 };
}

void tst_frmOutputDetails::closeWithoutEditsKeepsTheMapping()
{
    QFETCH(Bytes, bytes);
    DetailsFixture fixture;
    fixture.setMapping(bytes);
    auto dialog = fixture.open();
    QVERIFY(dialog->closeDialog());
    QCOMPARE(fixture.mapping(), bytes);
    // An untouched dialog must also close without a question or an error message.
    QVERIFY(fixture.boxes->texts().isEmpty());
}

QTEST_MAIN(tst_frmOutputDetails)
#include "tst_frmOutputDetails.moc"

/*
 * Runs one output through the editor and back: it is added and filled in on screen, stored by
 * closing the editor with a save, checked in the database through a separate data source, then
 * checked on a newly opened page. Modal dialogs hold up the click that opens them, so each
 * dialog's answer is queued before that click, and the condition dialog's answer is queued from
 * inside the details dialog's own. The mapping bytes 0, 0, 1, 2, 3 link the steps: they come from
 * the boxes ticked, are read from the saved row and are expected again from the reopened page.
 */
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/NumToTextCombo.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/TFCheckbox.h"
#include "controls/pages/outputs/KorvelOutputMain.h"
#include "controls/pages/outputs/KorvelOutputType.h"
#include "controls/pages/outputs/OutputMappingEditor.h"
#include "controls/pages/outputs/OutputStatementModel.h"
#include "controls/pages/outputs/frmConditionOptions.h"
#include "controls/pages/outputs/frmNewOutput.h"
#include "controls/pages/outputs/frmOutputDetails.h"
#include "downloader/editor/EditorFixture.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/RecordSetGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

Q_DECLARE_METATYPE(OutputMapping::Bytes)

namespace
{
// Call this before the step that opens the dialog. The action is skipped when the active modal
// widget is not a T, and a QVERIFY inside it returns from the lambda only, not from the test.
template<typename T> void whenModal(std::function<void(T *)> action)
{
    // The timer fires on the next turn of an event loop, which is the dialog's own once it is up.
    // The action is captured by value because whenModal() has returned by then.
    QTimer::singleShot(0, [action] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget()))
            action(dialog);
    });
}

// Looks the column up by its caption, so the checks don't depend on column order. An unknown
// caption gives an empty string, which fails against the non-empty texts expected below.
QString cell(const QAbstractItemModel *model, int row, const QString &caption)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return model->data(model->index(row, c)).toString();
    }
    return {};
}
} // namespace

// The output tab of the account editor, as an operator uses it: an output
// added, given a response, a zone-trip condition for zone 12 and panel
// outputs 1 and 2, saved with the account, and shown again on reopening.
class tst_KorvelOutputMainInEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }
    void outputSavedWithTheAccountAndShownAgain();
};

void tst_KorvelOutputMainInEditor::outputSavedWithTheAccountAndShownAgain()
{
    AccountFixture::Limits limits;
    limits.sensors = 20;
    EditorFixture fixture(limits);
    // Set before the editor opens. The later checks go with this count: the added output is number
    // 3, the reopened page has 3 rows, and its add button is disabled.
    fixture.setColumn(QStringLiteral("tblSystem"), QStringLiteral("ProgrammableOutputStatementCount"), 3);
    QVERIFY(fixture.open());
    auto *page = fixture.choose<KorvelOutputMain>(QStringLiteral("ProgOutputs"));
    QVERIFY(page);
    QVERIFY(page->isVisible());
    QVERIFY(page->addButton()->isEnabled());
    // Optional picture for a person to look at. The result of save() is ignored, so an unwritable
    // folder doesn't fail the test.
    if (const QString folder = qEnvironmentVariable("KORVEL_SCREENSHOTS"); !folder.isEmpty())
        fixture.workspace().grab().save(QDir(folder).filePath(QStringLiteral("editor-outputs.png")));

    whenModal<frmNewOutput>([](frmNewOutput *dialog) { dialog->ok(); });
    page->addButton()->click();
    whenModal<frmOutputDetails>([](frmOutputDetails *details) {
        // Qt gives a widget the keyboard focus only in the active window, so this comes before the
        // setFocus() calls.
        QApplication::setActiveWindow(details);
        details->responseList()->comboBox()->setFocus();
        details->responseList()->setValue(34); // "Turn on"
        details->noteBox()->setFocus();
        RecordSetModel *conditions = details->conditionModel();
        // Row 0 becomes condition 1 of the output; type 10 is what the reopened page shows as
        // "Zone Trip".
        QVERIFY(conditions->setData(conditions->index(0, 1), 10));
        details->conditionGrid()->setCurrentIndex(conditions->index(0, 0));
        // Queued before viewConditionDetails() opens the dialog. The 12 entered in number box 1 is
        // read back below as ConditionByte3.
        whenModal<frmConditionOptions>([](frmConditionOptions *options) {
            options->option(OutputCondition::Source::Zone)->setChecked(true);
            options->numberBox(1)->setValue(12);
            options->closeDialog();
        });
        details->viewConditionDetails();
        OutputMappingEditor *mapping = details->mappingEditor();
        QCheckBox *onboard = mapping->kindBox(OutputMapping::Kind::PanelOutputs)->checkBox();
        // Clicks near the left edge, where the indicator is, since a click on the empty part of a
        // wide check box doesn't toggle it. The kind is selected before its output boxes are
        // ticked.
        QTest::mouseClick(onboard, Qt::LeftButton, {}, QPoint(6, onboard->height() / 2));
        // Box b stands for bit b of the fifth mapping byte: boxes 0 and 1 give 1 + 2 = 3.
        mapping->outputBox(OutputMapping::Kind::PanelOutputs, 0)->setChecked(true);
        mapping->outputBox(OutputMapping::Kind::PanelOutputs, 1)->setChecked(true);
        QVERIFY(details->closeDialog());
    });
    page->modifyButton()->click();
    QVERIFY(fixture.close(frmEditDisposition::SaveAndExit));

    // What the database holds.
    std::unique_ptr<KorvelDataSource> saved = fixture.reread();
    // Borrowed from the data source, so it must not be used after saved is gone.
    RecordSet *statements = saved->OutputStatement();
    // A successful find leaves the record set on the matching row, which the value() calls below
    // read.
    QVERIFY(statements->find(
        [](const RecordSet::Row &row) { return row.value("OutputStatementNumber").toInt() == 3; }, true));
    QCOMPARE(statements->value("Response").toInt(), 34);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(statements->value(QStringLiteral("OutputMappingByte%1").arg(i + 1)).toInt(),
            (std::array<int, 5> { 0, 0, 1, 2, 3 }[i]));
    const std::unique_ptr<RecordSet> conditions = saved->OutputCondition()->clone();
    int rows = 0;
    // Output 3 has eight condition rows: number 1 as entered, the other seven with type 127, shown
    // as "Not Programmed".
    for (conditions->moveFirst(); !conditions->isEOF(); conditions->moveNext()) {
        if (conditions->value("OutputStatementNumber").toInt() != 3)
            continue;
        ++rows;
        if (conditions->value("ConditionNumber").toInt() == 1) {
            QCOMPARE(conditions->value("ConditionType").toInt(), 10);
            QCOMPARE(conditions->value("ConditionByte3").toInt(), 12);
            QCOMPARE(conditions->value("ConditionByte4").toInt(), 0);
        } else {
            QCOMPARE(conditions->value("ConditionType").toInt(), 127);
        }
    }
    QCOMPARE(rows, 8);

    // Reopened, the page shows the same.
    QVERIFY(fixture.open());
    // The editor was closed in between, so the page is fetched again and the old pointer dropped.
    page = fixture.choose<KorvelOutputMain>(QStringLiteral("ProgOutputs"));
    QVERIFY(page);
    const QAbstractItemModel *model = page->model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(cell(model, 2, QStringLiteral("Output")), QStringLiteral("3"));
    QCOMPARE(cell(model, 2, QStringLiteral("Response")), QStringLiteral("Turn on"));
    QCOMPARE(cell(model, 2, QStringLiteral("Cond. 1")), QStringLiteral("Zone Trip"));
    QCOMPARE(cell(model, 2, QStringLiteral("Cond. 2")), QStringLiteral("Not Programmed"));
    // The mapping panel follows the grid's current row, so the row is chosen before its bytes are
    // compared.
    page->grid()->setCurrentIndex(model->index(2, 0));
    QCOMPARE(page->mapping()->shownBytes(), (OutputMapping::Bytes { 0, 0, 1, 2, 3 }));
    QVERIFY(!page->addButton()->isEnabled());
    QVERIFY(fixture.close(frmEditDisposition::ExitWithoutSaving));
}

// The .moc include after this line is needed because a class with Q_OBJECT is defined in a .cpp.
QTEST_MAIN(tst_KorvelOutputMainInEditor)
#include "tst_KorvelOutputMainInEditor.moc"

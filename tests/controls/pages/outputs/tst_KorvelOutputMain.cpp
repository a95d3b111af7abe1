/*
 * Opens the programmable outputs page on a test account and checks its grid, its buttons and the
 * dialogs they open. Two record sets are involved: the output statements, and their conditions,
 * tied to them by OutputStatementNumber with eight to a statement. The grid shows a statement's
 * conditions as the columns Cond. 1 to Cond. 8, so adding or deleting a statement must keep both
 * sets in step. Each test builds its own fixture, then the page through makePage(), and some save,
 * reopen the fixture and read everything again. Code that answers a modal dialog is queued before
 * the click that opens it.
 */
#include "OutputPageFixture.h"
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
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/RecordSetGridView.h"
#include "support/WindowChecks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace
{

// The page as the host makes it: by its ProgID, then the data source.
std::unique_ptr<QWidget> makePage(KorvelDataSource *source, KorvelOutputMain **page)
{
    // The page is made inside this host, so the caller has to keep the returned pointer for as
    // long as it uses the page.
    auto host = std::make_unique<QWidget>();
    host->resize(1000, 640);
    *page = qobject_cast<KorvelOutputMain *>(
        ObjectRegistry::instance().create(QStringLiteral("KorvelActiveX.KorvelOutputMain"), host.get()));
    // An unknown ProgID or an object of another type leaves *page null; callers that check it can
    // then fail cleanly.
    if (*page) {
        (*page)->setProperty("dataSource", QVariant::fromValue<QObject *>(source));
        (*page)->resize(1000, 640);
    }
    // The host is not shown yet. Tests that need a window on the screen show it themselves.
    return host;
}

// Finds a column by its heading, so that the tests do not depend on column positions, hidden
// columns included.
int columnOf(const QAbstractItemModel *model, const QString &caption)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    }
    // A heading that is not found gives -1, which makes an invalid index in cell().
    return -1;
}

QString cell(const QAbstractItemModel *model, int row, const QString &caption)
{
    return model->data(model->index(row, columnOf(model, caption))).toString();
}

// The statement numbers in the order of the grid's rows, which makes both sorting and deletions
// visible.
QList<int> numbersShown(const QAbstractItemModel *model)
{
    QList<int> numbers;
    for (int row = 0; row < model->rowCount(); ++row)
        numbers << cell(model, row, QStringLiteral("Output")).toInt();
    return numbers;
}

// Saves a look at a window when KORVEL_SCREENSHOTS names a folder.
void keepScreenshot(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("KORVEL_SCREENSHOTS");
    if (!folder.isEmpty())
        window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
} // namespace

class tst_KorvelOutputMain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other tests. If it fails or skips, Qt Test runs none of them.
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }
    void showsTheStatements();
    void responseListOfTheAccountsPartitions();
    void conditionTypesByRevision_data();
    void conditionTypesByRevision();
    void missingOrDoubledConditionShowsFalse();
    void conditionCellsFollowChanges();
    void headerClicksSort();
    void addMakesTheStatementAndItsConditions();
    void addDisabledAtTheLimit();
    void deleteSeveralKeepsEightConditionsEach();
    void deleteOneAsksAndCanBeRefused();
    void deleteWithoutASelectedRowDoesNothing_data();
    void deleteWithoutASelectedRowDoesNothing();
    void modifyOnAnEmptyGrid();
    void outputAddedEditedSavedAndReopened();
};

void tst_KorvelOutputMain::showsTheStatements()
{
    OutputPageFixture fixture;
    KorvelOutputMain *page = nullptr;
    auto host = makePage(fixture.source.get(), &page);
    QVERIFY(page);
    const QAbstractItemModel *model = page->model();
    QStringList visible;
    for (int c = 0; c < model->columnCount(); ++c) {
        // The model has more columns than the operator sees; only the visible ones are compared,
        // in order.
        if (!page->grid()->isColumnHidden(c))
            visible << model->headerData(c, Qt::Horizontal).toString();
    }
    QCOMPARE(visible,
        (QStringList { "Output", "Response", "Cond. 1", "Cond. 2", "Cond. 3", "Cond. 4", "Cond. 5", "Cond. 6",
            "Cond. 7", "Cond. 8", "Notes" }));
    QCOMPARE(numbersShown(model), (QList<int> { 1, 2 }));
    // On this page the mapping is for display only; it is edited in the details dialog.
    QVERIFY(!page->mapping()->isEnabled());
    QVERIFY(page->mapping()->isProgramableOutput());
    QVERIFY(page->modifyButton()->isEnabled());
    QVERIFY(page->deleteButton()->isEnabled());
    // The grid's current statement's mapping is shown.
    RecordSet *rows = fixture.source->OutputStatement();
    // These bytes go straight into the record set, so the page has not been told to show them.
    rows->moveFirst();
    for (int i = 0; i < 5; ++i)
        rows->setValue(
            QStringLiteral("OutputMappingByte%1").arg(i + 1), int(std::array<int, 5> { 0, 0, 1, 2, 3 }[i]));
    // Row 0 may already be current, and setting it again would change nothing. Going to row 1 and
    // back makes the page load the mapping anew.
    page->grid()->setCurrentIndex(model->index(1, 0));
    page->grid()->setCurrentIndex(model->index(0, 0));
    QCOMPARE(page->mapping()->shownBytes(), (OutputMapping::Bytes { 0, 0, 1, 2, 3 }));
    // A cell's tip is its text.
    QCOMPARE(model->data(model->index(0, 2), Qt::ToolTipRole), model->data(model->index(0, 2)));

    host->show();
    // The window is checked once it is on the screen, when its layout has been carried out.
    QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    keepScreenshot(host.get(), QStringLiteral("KorvelOutputMain"));
    // Comes back as a list of texts, empty when nothing is wrong; the failure message then names
    // each fault.
    const QStringList faults = outputWindowFaults(host.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

// The response list is built from the account's partitions, so a limit of four decides which codes
// it offers.
void tst_KorvelOutputMain::responseListOfTheAccountsPartitions()
{
    AccountFixture::Limits limits;
    limits.partitions = 4;
    OutputPageFixture fixture(limits);
    KorvelOutputMain *page = nullptr;
    auto host = makePage(fixture.source.get(), &page);
    const GridColumn &response = page->model()->column(columnOf(page->model(), QStringLiteral("Response")));
    QList<int> codes;
    for (const GridValueItem &item : response.items)
        codes << item.value.toInt();
    // With four partitions the first two runs are 1 to 4 and 17 to 20. A strobe's code is 16 plus
    // its partition, so 18 is the strobe of partition 2.
    QCOMPARE(codes, (QList<int> { 0, 1, 2, 3, 4, 17, 18, 19, 20, 33, 34, 35, 36, 37, 38, 39, 40 }));
    QCOMPARE(response.displayText(18), QStringLiteral("Strobe partition 2"));
    // Code 5 would follow partition 4 in the first run. This account has no fifth partition, so
    // the code has no text.
    QCOMPARE(response.displayText(5), QStringLiteral("Unknown"));
}

// The revision is the number after the point: 5 stands for 1.5. Type 29 has a name from 1.6 on.
void tst_KorvelOutputMain::conditionTypesByRevision_data()
{
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("type29");
    QTest::newRow("1.5") << 5 << "Unknown";
    QTest::newRow("1.6") << 6 << "Smoke Reset";
}

void tst_KorvelOutputMain::conditionTypesByRevision()
{
    QFETCH(int, revision);
    QFETCH(QString, type29);
    OutputPageFixture fixture;
    // Set before the page is made, which then picks its type names by the revision.
    fixture.setFirstValue(fixture.source->Customer(), QStringLiteral("PanelRevision"), revision);
    RecordSet *conditions = fixture.source->OutputCondition();
    // Moves the record set to condition n of statement 1 and tells whether it was found. The
    // result is checked before writing, as setValue() changes whichever row is current.
    const auto condition = [conditions](int n) {
        return conditions->find(
            [n](const RecordSet::Row &row) {
                return row.value("OutputStatementNumber").toInt() == 1
                    && row.value("ConditionNumber").toInt() == n;
            },
            true);
    };
    QVERIFY(condition(1));
    conditions->setValue(QStringLiteral("ConditionType"), 29);
    QVERIFY(condition(2));
    conditions->setValue(QStringLiteral("ConditionType"), 127);
    KorvelOutputMain *page = nullptr;
    auto host = makePage(fixture.source.get(), &page);
    QCOMPARE(cell(page->model(), 0, "Cond. 1"), type29);
    // Type 127 has the same text under both revisions, so only type 29 may differ.
    QCOMPARE(cell(page->model(), 0, "Cond. 2"), QStringLiteral("Not Programmed"));
}

// A condition cell needs exactly one matching record. With none or with two, the page shows
// "Condition False" rather than picking one.
void tst_KorvelOutputMain::missingOrDoubledConditionShowsFalse()
{
    OutputPageFixture fixture;
    RecordSet *conditions = fixture.source->OutputCondition();
    // Statement 1: condition 3 missing, condition 5 twice; every other type 10.
    for (conditions->moveFirst(); !conditions->isEOF(); conditions->moveNext())
        conditions->setValue(QStringLiteral("ConditionType"), 10);
    conditions->find(
        [](const RecordSet::Row &row) {
            return row.value("OutputStatementNumber").toInt() == 1
                && row.value("ConditionNumber").toInt() == 3;
        },
        true);
    conditions->deleteRecord();
    conditions->find(
        [](const RecordSet::Row &row) {
            return row.value("OutputStatementNumber").toInt() == 1
                && row.value("ConditionNumber").toInt() == 4;
        },
        true);
    // Renumbering condition 4 does two things at once: 4 is now missing and 5 is there twice.
    conditions->setValue(QStringLiteral("ConditionNumber"), 5);
    KorvelOutputMain *page = nullptr;
    auto host = makePage(fixture.source.get(), &page);
    const QAbstractItemModel *model = page->model();
    QCOMPARE(cell(model, 0, "Cond. 1"), QStringLiteral("Zone Trip"));
    QCOMPARE(cell(model, 0, "Cond. 3"), QStringLiteral("Condition False"));
    QCOMPARE(cell(model, 0, "Cond. 4"), QStringLiteral("Condition False"));
    QCOMPARE(cell(model, 0, "Cond. 5"), QStringLiteral("Condition False"));
    // Statement 2 has its condition 3, so the gap in statement 1 must not reach it.
    QCOMPARE(cell(model, 1, "Cond. 3"), QStringLiteral("Zone Trip"));
}

void tst_KorvelOutputMain::conditionCellsFollowChanges()
{
    OutputPageFixture fixture;
    KorvelOutputMain *page = nullptr;
    auto host = makePage(fixture.source.get(), &page);
    const QAbstractItemModel *model = page->model();
    (void)cell(model, 1, "Cond. 8");
    // The cell was read once above, so a text the model kept from that read would show as stale
    // below.
    QSignalSpy repaint(model, &QAbstractItemModel::dataChanged);
    // A type written through another clone of the conditions shows at once.
    const std::unique_ptr<RecordSet> other = fixture.source->OutputCondition()->clone();
    other->find(
        [](const RecordSet::Row &row) {
            return row.value("OutputStatementNumber").toInt() == 2
                && row.value("ConditionNumber").toInt() == 8;
        },
        true);
    other->setValue(QStringLiteral("ConditionType"), 16);
    // The grid repaints only what the model reports as changed; the right value without this
    // signal would stay unseen.
    QVERIFY(!repaint.isEmpty());
    QCOMPARE(cell(model, 1, "Cond. 8"), QStringLiteral("Arming Level"));
}

// Checks the order after clicks on the headings of a number, a condition and a text column.
void tst_KorvelOutputMain::headerClicksSort()
{
    AccountFixture::Limits limits;
    limits.outputStatements = 3;
    OutputPageFixture fixture(limits);
    RecordSet *rows = fixture.source->OutputStatement();
    const QStringList notes = { "b", "c", "a" };
    int i = 0;
    for (rows->moveFirst(); !rows->isEOF(); rows->moveNext())
        rows->setValue(QStringLiteral("Notes"), notes[i++]);
    KorvelOutputMain *page = nullptr;
    auto host = makePage(fixture.source.get(), &page);
    const QAbstractItemModel *model = page->model();
    QCOMPARE(numbersShown(model), (QList<int> { 1, 2, 3 }));
    // The rows start in ascending order of number, so the first click on this heading already
    // turns them round.
    page->grid()->sortByHeader(columnOf(model, "Output"));
    QCOMPARE(numbersShown(model), (QList<int> { 3, 2, 1 }));
    // A column not sorted before starts ascending, and a second click reverses it. With this
    // account's conditions that gives the statements in number order and then backwards.
    page->grid()->sortByHeader(columnOf(model, "Cond. 4"));
    QCOMPARE(numbersShown(model), (QList<int> { 1, 2, 3 }));
    page->grid()->sortByHeader(columnOf(model, "Cond. 4"));
    QCOMPARE(numbersShown(model), (QList<int> { 3, 2, 1 }));
    // The notes of statements 1, 2 and 3 are b, c and a, so ascending order is 3, 1, 2.
    page->grid()->sortByHeader(columnOf(model, "Notes"));
    QCOMPARE(numbersShown(model), (QList<int> { 3, 1, 2 }));
}

void tst_KorvelOutputMain::addMakesTheStatementAndItsConditions()
{
    AccountFixture::Limits limits;
    limits.outputStatements = 3;
    OutputPageFixture fixture(limits);
    // Leaves a gap at 2 and room for just one more within the limit of three.
    fixture.keepStatements({ 1, 3 });
    KorvelOutputMain *page = nullptr;
    auto host = makePage(fixture.source.get(), &page);
    QVERIFY(page->addButton()->isEnabled());

    int proposed = 0;
    // Runs once the dialog is up and notes the proposal before accepting it. The click below
    // returns only after ok() has closed the dialog.
    whenModal<frmNewOutput>([&proposed](frmNewOutput *dialog) {
        proposed = dialog->numberEntry()->value();
        dialog->ok();
    });
    page->addButton()->click();
    // The proposal fills the gap at 2 instead of going past the highest number.
    QCOMPARE(proposed, 2);
    QCOMPARE(fixture.statementNumbers(), (QList<int> { 1, 2, 3 }));
    // Adding a statement has to make its eight conditions too; without them its cells would read
    // "Condition False".
    QCOMPARE(fixture.conditionNumbers().value(2), (QList<int> { 1, 2, 3, 4, 5, 6, 7, 8 }));
    // The new statement is the current row, with its defaults.
    RecordSet *rows = fixture.source->OutputStatement();
    QCOMPARE(rows->value("OutputStatementNumber").toInt(), 2);
    const QAbstractItemModel *model = page->model();
    // The row is asked for rather than assumed, as it depends on where the new statement is
    // placed.
    const int row = page->model()->currentRow();
    QCOMPARE(cell(model, row, "Response"), QStringLiteral("Not set"));
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(cell(model, row, QStringLiteral("Cond. %1").arg(n)), QStringLiteral("Not Programmed"));
    QCOMPARE(page->mapping()->shownBytes(), OutputMapping::NoOutput);
    QCOMPARE(rows->value("Notes").toString(), QString());
    // A clone, so that looking up the conditions does not move the record set the page uses.
    const std::unique_ptr<RecordSet> conditions = fixture.source->OutputCondition()->clone();
    conditions->find(
        [](const RecordSet::Row &r) { return r.value("OutputStatementNumber").toInt() == 2; }, true);
    // 127 is the type that the grid shows as "Not Programmed".
    QCOMPARE(conditions->value("ConditionType").toInt(), 127);
    QCOMPARE(conditions->value("ConditionByte5").toInt(), 255);
    QCOMPARE(conditions->value("Notes").toString(), QStringLiteral("Not programmed"));
    // The new conditions need the account's id, or they would not belong to this account when it
    // is read again.
    QCOMPARE(conditions->value("AccountId"), fixture.source->accountId());
    // 3 of 3: no more.
    QVERIFY(!page->addButton()->isEnabled());
}

// Starts at the limit, deletes one statement to make room and adds it again, checking the Add
// button at each step.
void tst_KorvelOutputMain::addDisabledAtTheLimit()
{
    OutputPageFixture fixture; // 2 statements of 2
    KorvelOutputMain *page = nullptr;
    auto host = makePage(fixture.source.get(), &page);
    QVERIFY(!page->addButton()->isEnabled());
    fixture.boxes->queueAnswer(MessageBoxService::Yes);
    page->grid()->setCurrentIndex(page->model()->index(0, 0));
    page->deleteButton()->click();
    QCOMPARE(fixture.boxes->texts(), QStringList { "Do you want to delete Output 1?" });
    QCOMPARE(fixture.boxes->last().title, QStringLiteral("Delete outputs"));
    QVERIFY(page->addButton()->isEnabled());
    // The conditions must go with their statement. Left behind, they would double those made when
    // number 1 is added again.
    QVERIFY(!fixture.conditionNumbers().contains(1));

    whenModal<frmNewOutput>([](frmNewOutput *dialog) { dialog->ok(); });
    page->addButton()->click();
    // The freed number is proposed again, so accepting the dialog brings back 1 and not 3.
    QCOMPARE(fixture.statementNumbers(), (QList<int> { 1, 2 }));
    QVERIFY(!page->addButton()->isEnabled());
}

void tst_KorvelOutputMain::deleteSeveralKeepsEightConditionsEach()
{
    AccountFixture::Limits limits;
    limits.outputStatements = 5;
    OutputPageFixture fixture(limits);
    KorvelOutputMain *page = nullptr;
    auto host = makePage(fixture.source.get(), &page);
    RecordSetGridView *grid = page->grid();
    const QAbstractItemModel *model = page->model();
    // Rows 1, 3 and 4 hold statements 2, 4 and 5. They are not next to each other, so deleting one
    // must not shift which rows the others mean.
    grid->selectionModel()->select(
        model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(
        model->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(
        model->index(4, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    fixture.boxes->queueAnswer(MessageBoxService::Yes);
    page->deleteButton()->click();
    // One question covers the whole selection, so a single queued answer is enough.
    QCOMPARE(fixture.boxes->texts(), QStringList { "Do you want to delete all of the selected outputs?" });
    QCOMPARE(numbersShown(model), (QList<int> { 1, 3 }));
    // The row before the first selected one is current.
    QCOMPARE(fixture.source->OutputStatement()->value("OutputStatementNumber").toInt(), 1);

    // Saved and read again, to show that the deletions reached the database and not only the grid.
    fixture.source->Update();
    fixture.reopen();
    QCOMPARE(fixture.statementNumbers(), (QList<int> { 1, 3 }));
    const QMap<int, QList<int>> conditions = fixture.conditionNumbers();
    // The keys are the statement numbers found among the conditions; a 2, 4 or 5 here would mean
    // conditions without a statement.
    QCOMPARE(conditions.keys(), (QList<int> { 1, 3 }));
    for (const QList<int> &numbers : conditions)
        QCOMPARE(numbers, (QList<int> { 1, 2, 3, 4, 5, 6, 7, 8 }));
}

void tst_KorvelOutputMain::deleteOneAsksAndCanBeRefused()
{
    OutputPageFixture fixture;
    KorvelOutputMain *page = nullptr;
    auto host = makePage(fixture.source.get(), &page);
    // Making a row current in this way also selects it, and Delete goes by the selection.
    page->grid()->setCurrentIndex(page->model()->index(1, 0));
    fixture.boxes->queueAnswer(MessageBoxService::No);
    page->deleteButton()->click();
    QCOMPARE(fixture.boxes->texts(), QStringList { "Do you want to delete Output 2?" });
    QCOMPARE(fixture.boxes->last().buttons(), MessageBoxService::YesNo);
    QCOMPARE(fixture.boxes->last().icon(), MessageBoxService::Question);
    // After a No, both the statement and its eight conditions must still be there.
    QCOMPARE(fixture.statementNumbers(), (QList<int> { 1, 2 }));
    QCOMPARE(fixture.conditionNumbers().value(2).size(), 8);
}

// The first and the last row are both tried, since each has a neighbour on one side only.
void tst_KorvelOutputMain::deleteWithoutASelectedRowDoesNothing_data()
{
    QTest::addColumn<int>("current");
    QTest::newRow("first statement current") << 0;
    QTest::newRow("last statement current") << 1;
}

void tst_KorvelOutputMain::deleteWithoutASelectedRowDoesNothing()
{
    QFETCH(int, current);
    OutputPageFixture fixture;
    KorvelOutputMain *page = nullptr;
    auto host = makePage(fixture.source.get(), &page);
    page->grid()->setCurrentIndex(page->model()->index(current, 0));
    // Ctrl+click on the record selector: the row stays current, no row is selected.
    page->grid()->selectionModel()->select(
        page->model()->index(current, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // Makes sure of the starting point: a row is current, yet none is selected.
    QVERIFY(page->grid()->selectedBookmarks().isEmpty());
    page->deleteButton()->click();
    // Not even a question may come, as there is nothing to ask about.
    QVERIFY(fixture.boxes->texts().isEmpty());
    QCOMPARE(numbersShown(page->model()), (QList<int> { 1, 2 }));
    // The buttons stay enabled while the grid has rows; an empty selection does not turn them off.
    QVERIFY(page->deleteButton()->isEnabled());
    QVERIFY(page->modifyButton()->isEnabled());
    fixture.source->Update();
    fixture.reopen();
    // Read again from the database, in case something was deleted there that the grid still
    // showed.
    QCOMPARE(fixture.statementNumbers(), (QList<int> { 1, 2 }));
    const QMap<int, QList<int>> conditions = fixture.conditionNumbers();
    QCOMPARE(conditions.keys(), (QList<int> { 1, 2 }));
    for (const QList<int> &numbers : conditions)
        QCOMPARE(numbers.size(), 8);
}

void tst_KorvelOutputMain::modifyOnAnEmptyGrid()
{
    OutputPageFixture fixture;
    fixture.keepStatements({});
    KorvelOutputMain *page = nullptr;
    auto host = makePage(fixture.source.get(), &page);
    QVERIFY(!page->modifyButton()->isEnabled());
    QVERIFY(!page->deleteButton()->isEnabled());
    // The button is disabled, so its click would do nothing. The method is called directly to
    // reach its own check for a missing statement.
    page->modifyStatement();
    QCOMPARE(fixture.boxes->texts(), QStringList { "A Programable output must be selected to be modified." });
    QCOMPARE(fixture.boxes->last().icon(), MessageBoxService::NoIcon);
}

// An output added, given a response, a zone-trip condition for zone 12 and
// panel outputs 1 and 2, saved, and read again.
void tst_KorvelOutputMain::outputAddedEditedSavedAndReopened()
{
    AccountFixture::Limits limits;
    limits.outputStatements = 3;
    // Enough sensors for zone 12, which is entered further down, to exist in the account.
    limits.sensors = 20;
    OutputPageFixture fixture(limits);
    // Number 3 is free, so the dialog proposes it and the limit of three still allows the add.
    fixture.keepStatements({ 1, 2 });
    KorvelOutputMain *page = nullptr;
    auto host = makePage(fixture.source.get(), &page);
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.get()));

    whenModal<frmNewOutput>([](frmNewOutput *dialog) { dialog->ok(); });
    page->addButton()->click();
    // The new statement is current after the add; the Modify button below therefore opens this
    // one.
    QCOMPARE(fixture.source->OutputStatement()->value("OutputStatementNumber").toInt(), 3);

    // The checks inside the callback run only if the dialog comes up. Without this flag, a dialog
    // that never opened would go unnoticed there.
    bool detailsSeen = false;
    whenModal<frmOutputDetails>([&detailsSeen, &fixture](frmOutputDetails *details) {
        detailsSeen = true;
        keepScreenshot(details, QStringLiteral("frmOutputDetails"));
        QCOMPARE(details->windowTitle(), QStringLiteral("Output 3 Details"));
        // The response: siren of partition 2.
        QApplication::setActiveWindow(details);
        // Focus is put on a control before its value is set and then moves on, as it does when a
        // person fills in the dialog.
        details->responseList()->comboBox()->setFocus();
        // Code 2 is the siren of partition 2, the text expected after reopening.
        details->responseList()->setValue(2);
        details->noteBox()->setFocus();
        details->noteBox()->setText(QStringLiteral("Garage door"));
        // Condition 1: zone trip, zone 12.
        RecordSetModel *conditions = details->conditionModel();
        // Row 0 is condition 1 and column 1 its type; 10 is "Zone Trip".
        QVERIFY(conditions->setData(conditions->index(0, 1), 10));
        details->conditionGrid()->setCurrentIndex(conditions->index(0, 0));
        // A second modal dialog opens on top of the first. Its answer is queued here, inside the
        // first one's callback, because the Details click below blocks until it closes.
        whenModal<frmConditionOptions>([](frmConditionOptions *options) {
            keepScreenshot(options, QStringLiteral("frmConditionOptions"));
            QCOMPARE(options->windowTitle(), QStringLiteral("Output 3 Condition 1"));
            options->option(OutputCondition::Source::Zone)->setChecked(true);
            options->numberBox(1)->setValue(12);
            options->closeDialog();
        });
        details->detailsButton()->click();
        // Panel outputs 1 and 2.
        OutputMappingEditor *mapping = details->mappingEditor();
        QCheckBox *onboard = mapping->kindBox(OutputMapping::Kind::PanelOutputs)->checkBox();
        // A real click on the indicator at the left edge, so that the box reacts as it does for
        // the operator. The kind is chosen before its outputs are ticked.
        QTest::mouseClick(onboard, Qt::LeftButton, {}, QPoint(6, onboard->height() / 2));
        mapping->outputBox(OutputMapping::Kind::PanelOutputs, 0)->setChecked(true);
        mapping->outputBox(OutputMapping::Kind::PanelOutputs, 1)->setChecked(true);
        // The result is checked because the dialog could refuse to close; the click on Modify
        // would then not return.
        QVERIFY(details->closeDialog());
        QVERIFY(fixture.boxes->texts().isEmpty());
    });
    page->modifyButton()->click();
    QVERIFY(detailsSeen);
    // Outputs 1 and 2 are bits 0 and 1 of the last byte: 1 + 2 = 3. The page shows the new mapping
    // without another row change.
    QCOMPARE(page->mapping()->shownBytes(), (OutputMapping::Bytes { 0, 0, 1, 2, 3 }));

    fixture.source->Update();
    fixture.reopen();
    page = nullptr;
    // The new page is made before the assignment deletes the old host, so the old page pointer was
    // cleared first.
    host = makePage(fixture.source.get(), &page);
    const QAbstractItemModel *model = page->model();
    QCOMPARE(numbersShown(model), (QList<int> { 1, 2, 3 }));
    QCOMPARE(cell(model, 2, "Response"), QStringLiteral("Siren partition 2"));
    QCOMPARE(cell(model, 2, "Cond. 1"), QStringLiteral("Zone Trip"));
    // Only condition 1 was edited; the others keep the default that the add gave them.
    QCOMPARE(cell(model, 2, "Cond. 2"), QStringLiteral("Not Programmed"));
    QCOMPARE(cell(model, 2, "Notes"), QStringLiteral("Garage door"));
    page->grid()->setCurrentIndex(model->index(2, 0));
    QCOMPARE(page->mapping()->shownBytes(), (OutputMapping::Bytes { 0, 0, 1, 2, 3 }));
    QVERIFY(page->mapping()->kindBox(OutputMapping::Kind::PanelOutputs)->value());
    const std::unique_ptr<RecordSet> conditions = fixture.source->OutputCondition()->clone();
    QVERIFY(conditions->find(
        [](const RecordSet::Row &r) {
            return r.value("OutputStatementNumber").toInt() == 3 && r.value("ConditionNumber").toInt() == 1;
        },
        true));
    QCOMPARE(conditions->value("ConditionByte2").toInt(), 255);
    // The zone number, 12, is stored in this byte.
    QCOMPARE(conditions->value("ConditionByte3").toInt(), 12);
    QCOMPARE(conditions->value("ConditionByte4").toInt(), 0);
    QCOMPARE(conditions->value("ConditionByte5").toInt(), 255);
    QCOMPARE(conditions->value("ConditionByte6").toInt(), 255);
}

// Supplies main() with the application object that the widgets need.
QTEST_MAIN(tst_KorvelOutputMain)
#include "tst_KorvelOutputMain.moc"

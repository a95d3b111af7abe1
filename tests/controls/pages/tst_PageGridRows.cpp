/*
 * Runs row deletion and the search for a free number against a real grid, model and record set
 * holding five access codes. Each data row gets a new host and grid from init(), then sets up a
 * current row, a selection or some gaps. The deletion tests queue the answers first, call
 * deleteRows(), and compare the questions asked, the count returned, the Ids left and the record
 * that ends up current. Row numbers start at 0 and Ids at 1, so row 3 holds Id 4 until something
 * is deleted.
 */
#include "PageHost.h"
#include "controls/pages/PageGridColumns.h"
#include "platform/ui/RecordSetGridView.h"
#include "platform/ui/RecordSetModel.h"
#include "support/ScriptedMessageBoxService.h"

#include <QtTest>

// Deleting rows of a page's grid and finding a free number, over the access
// codes of a fixture account (Ids 1 to 5).
class tst_PageGridRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void deleteRows_data();
    void deleteRows();
    void deleteRowsWithAWordOnEachRow_data();
    void deleteRowsWithAWordOnEachRow();
    void lowestFreeNumber_data();
    void lowestFreeNumber();

private:
    // Reads the Ids through the model, so it reports the rows the grid shows and not just what the
    // record set holds.
    QList<int> ids() const;
    std::unique_ptr<PageHost> m_host;
    std::unique_ptr<RecordSetGridView> m_grid;
    // Owned by m_grid as its child; valid from init() to cleanup().
    RecordSetModel *m_model = nullptr;
    // Obtained from the host's data source, so it is used only while m_host exists.
    RecordSet *m_codes = nullptr;
};

void tst_PageGridRows::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_PageGridRows::init()
{
    AccountFixture::Limits limits;
    limits.accessCodes = 5;
    m_host = std::make_unique<PageHost>(limits);
    m_codes = m_host->source.AccessCode();
    m_grid = std::make_unique<RecordSetGridView>();
    m_model = new RecordSetModel(m_grid.get());
    // The single column shows Id, which is why ids() can read column 0.
    m_model->setColumns({ GridColumn::number(QStringLiteral("Code #"), QStringLiteral("Id")).setLocked() });
    m_model->setRecordSet(m_codes);
    m_grid->setRecordSetModel(m_model);
    m_grid->setRecordSelectors(true);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
}

void tst_PageGridRows::cleanup()
{
    // The grid goes first because its model still points to the record set obtained from the host.
    m_grid.reset();
    m_host.reset();
}

QList<int> tst_PageGridRows::ids() const
{
    QList<int> result;
    for (int row = 0; row < m_model->rowCount(); ++row)
        result << m_model->data(m_model->index(row, 0)).toInt();
    return result;
}

void tst_PageGridRows::deleteRows_data()
{
    QTest::addColumn<QList<int>>("selected"); // rows, in selection order; empty: the current row
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QList<int>>("left");
    QTest::addColumn<int>("currentId"); // after the deletion
    QTest::addColumn<QString>("question");
    // Row 1 holds Id 2. Once it is gone, Id 3 moves up into row 1 and becomes current.
    QTest::newRow("the current row") << QList<int> {} << 1 << int(MessageBoxService::Yes)
                                     << QList<int> { 1, 3, 4, 5 } << 3 << "Delete access code 2?";
    QTest::newRow("one selected row") << QList<int> { 3 } << 3 << int(MessageBoxService::Yes)
                                      << QList<int> { 1, 2, 3, 5 } << 5 << "Delete access code 4?";
    // No row follows Id 5, so the current record falls back to the one before it.
    QTest::newRow("the last row") << QList<int> {} << 4 << int(MessageBoxService::Yes)
                                  << QList<int> { 1, 2, 3, 4 } << 4 << "Delete access code 5?";
    QTest::newRow("answered No") << QList<int> {} << 1 << int(MessageBoxService::No)
                                 << QList<int> { 1, 2, 3, 4, 5 } << 2 << "Delete access code 2?";
    // Row 3 was selected first. Rows 2 and 1 above it are going as well, so the nearest one left
    // is row 0, Id 1.
    QTest::newRow("several: the nearest row above the first selected")
        << QList<int> { 3, 1, 2 } << 2 << int(MessageBoxService::Yes) << QList<int> { 1, 5 } << 1
        << "Delete the selected access codes?";
    // Counting starts from row 2, selected first, and not from the current row 4: row 1 stays, so
    // Id 2 becomes current.
    QTest::newRow("several, the first selected lowest: a row above it")
        << QList<int> { 2, 4 } << 4 << int(MessageBoxService::Yes) << QList<int> { 1, 2, 4 } << 2
        << "Delete the selected access codes?";
    // Nothing is left above row 0, so the first remaining record, Id 3, is taken.
    QTest::newRow("several from the top: the first row")
        << QList<int> { 0, 1 } << 1 << int(MessageBoxService::Yes) << QList<int> { 3, 4, 5 } << 3
        << "Delete the selected access codes?";
    QTest::newRow("several answered No")
        << QList<int> { 0, 1 } << 1 << int(MessageBoxService::No) << QList<int> { 1, 2, 3, 4, 5 } << 2
        << "Delete the selected access codes?";
}

void tst_PageGridRows::deleteRows()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    QFETCH(int, answer);
    QFETCH(QList<int>, left);
    QFETCH(int, currentId);
    QFETCH(QString, question);
    QCOMPARE(ids(), (QList<int> { 1, 2, 3, 4, 5 }));
    m_model->setCurrentRow(current);
    // Moving selects the current row; the test's rows are selected afresh.
    m_grid->selectionModel()->clearSelection();
    // Rows are added one at a time to keep the order of the list, since the first one selected
    // decides where the current record lands. Selecting this way leaves the current row alone.
    for (int row : std::as_const(selected))
        m_grid->selectionModel()->select(
            m_model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ScriptedMessageBoxService boxes;
    // Must be queued before the call, because deleteRows() asks its question before it returns.
    boxes.queueAnswer(answer);
    const int deleted = PageGridColumns::deleteRows(
        m_grid.get(),
        [](const RecordSet &row) {
            return QStringLiteral("Delete access code %1?").arg(row.value(QStringLiteral("Id")).toInt());
        },
        QStringLiteral("Delete the selected access codes?"));
    QCOMPARE(boxes.texts(), QStringList { question });
    // With Ids 1 and 5 left, 3 rows were deleted; after No the result is 0.
    QCOMPARE(deleted, answer == MessageBoxService::Yes ? 5 - int(left.size()) : 0);
    QCOMPARE(ids(), left);
    QCOMPARE(m_codes->value(QStringLiteral("Id")).toInt(), currentId);
    // The record set and the model must agree on the current record: with 1, 3, 4, 5 left and Id 3
    // current, the model's row is 1.
    QCOMPARE(m_model->currentRow(), int(left.indexOf(currentId)));
    // The rows are gone from the account's data group.
    const auto clone = m_codes->clone();
    QCOMPARE(clone->recordCount(), int(left.size()));
}

void tst_PageGridRows::deleteRowsWithAWordOnEachRow_data()
{
    QTest::addColumn<QList<int>>("selected"); // rows, in selection order
    QTest::addColumn<QList<int>>("refused"); // ids the page keeps
    QTest::addColumn<QString>("severalQuestion"); // empty: none
    QTest::addColumn<QList<int>>("left");
    QTest::addColumn<int>("currentId"); // after the deletion
    QTest::addColumn<QStringList>("questions");
    const QString several = QStringLiteral("Delete the selected access codes?");
    // Unlike the call in deleteRows(), this form does not fall back to the current row when the
    // selection is empty.
    QTest::newRow("nothing selected: nothing")
        << QList<int> {} << QList<int> {} << several << QList<int> { 1, 2, 3, 4, 5 } << 2 << QStringList {};
    // The page's refusal comes before the question, so no box appears for a single row it keeps.
    QTest::newRow("one row refused: no question") << QList<int> { 1 } << QList<int> { 2 } << several
                                                  << QList<int> { 1, 2, 3, 4, 5 } << 2 << QStringList {};
    // Id 2 was current, but the record after the deleted one, Id 5, becomes current.
    QTest::newRow("one row, not the current one")
        << QList<int> { 3 } << QList<int> {} << several << QList<int> { 1, 2, 3, 5 } << 5
        << QStringList { "Delete access code 4?" };
    // Ids 2, 3 and 4 are selected and 3 is kept. One question covers the whole group, and the
    // current record is the row above the first selected, Id 1.
    QTest::newRow("several, one refused") << QList<int> { 1, 2, 3 } << QList<int> { 3 } << several
                                          << QList<int> { 1, 3, 5 } << 1 << QStringList { several };
    // For several rows the question is asked even though the page then keeps every one of them.
    QTest::newRow("several, all refused: the row above the first selected")
        << QList<int> { 2, 0 } << QList<int> { 1, 3 } << several << QList<int> { 1, 2, 3, 4, 5 } << 2
        << QStringList { several };
    // An empty text deletes the group without asking. Id 3 is the row above the first selected.
    QTest::newRow("several without a question")
        << QList<int> { 3, 4 } << QList<int> {} << QString() << QList<int> { 1, 2, 3 } << 3 << QStringList {};
}

void tst_PageGridRows::deleteRowsWithAWordOnEachRow()
{
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, refused);
    QFETCH(QString, severalQuestion);
    QFETCH(QList<int>, left);
    QFETCH(int, currentId);
    QFETCH(QStringList, questions);
    m_model->setCurrentRow(1);
    m_grid->selectionModel()->clearSelection();
    for (int row : std::as_const(selected))
        m_grid->selectionModel()->select(
            m_model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ScriptedMessageBoxService boxes;
    // One Yes for each expected question, so a row that expects no box has no answer waiting.
    for (qsizetype i = 0; i < questions.size(); ++i)
        boxes.queueAnswer(MessageBoxService::Yes);
    PageGridColumns::RowDeletion deletion;
    deletion.oneRow = [](const RecordSet &row) {
        return QStringLiteral("Delete access code %1?").arg(row.value(QStringLiteral("Id")).toInt());
    };
    deletion.severalRows = severalQuestion;
    QList<int> asked;
    // Notes each Id it is asked about before giving its verdict, so the order and number of calls
    // can be compared at the end.
    deletion.mayDelete = [&](const RecordSet &row) {
        const int id = row.value(QStringLiteral("Id")).toInt();
        asked << id;
        return !refused.contains(id);
    };
    const int deleted = PageGridColumns::deleteRows(m_grid.get(), deletion);
    QCOMPARE(boxes.texts(), questions);
    // Refused rows do not count: with 1, 3 and 5 left, the result is 2 although three rows were
    // selected.
    QCOMPARE(deleted, 5 - int(left.size()));
    QCOMPARE(ids(), left);
    QCOMPARE(m_codes->value(QStringLiteral("Id")).toInt(), currentId);
    // Each selected row was asked about once, in selection order.
    QList<int> selectedIds;
    // Turns the original row numbers into Ids: rows 2 and 0 give 3 and 1.
    for (int row : std::as_const(selected))
        selectedIds << row + 1;
    QCOMPARE(asked, selectedIds);
}

void tst_PageGridRows::lowestFreeNumber_data()
{
    QTest::addColumn<QList<int>>("deleteIds");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("expected"); // -1: none
    QTest::newRow("after the last") << QList<int> {} << 1 << 1000 << 6;
    // Both 2 and 3 are free, and the lower one wins whatever the order of deletion.
    QTest::newRow("a gap") << QList<int> { 3, 2 } << 1 << 1000 << 2;
    // 2 is free but lies below the minimum of 3, and 3 to 5 are taken, which leaves 6.
    QTest::newRow("from a minimum") << QList<int> { 2 } << 3 << 1000 << 6;
    // 0 is a valid result here, so it must not be mistaken for "none".
    QTest::newRow("below the rows") << QList<int> {} << 0 << 1000 << 0;
    // The next free number would be 6, beyond the upper bound of 5.
    QTest::newRow("every number taken") << QList<int> {} << 1 << 5 << -1;
}

void tst_PageGridRows::lowestFreeNumber()
{
    QFETCH(QList<int>, deleteIds);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, expected);
    for (int id : std::as_const(deleteIds)) {
        // The deletion goes through a clone, while the search below uses m_codes, so it has to see
        // rows removed through another record set.
        const auto clone = m_codes->clone();
        for (clone->moveFirst(); !clone->isEOF(); clone->moveNext()) {
            if (clone->value(QStringLiteral("Id")).toInt() == id) {
                clone->deleteRecord();
                // Leaves at once, so the loop never moves on from a deleted record.
                break;
            }
        }
    }
    const std::optional<int> free
        = PageGridColumns::lowestFreeNumber(m_codes, QStringLiteral("Id"), from, to);
    // No range in the table starts below 0, so -1 cannot be confused with a number found.
    QCOMPARE(free.value_or(-1), expected);
}

QTEST_MAIN(tst_PageGridRows)
#include "tst_PageGridRows.moc"

/*
 * Checks how an editable table model and its grid view work over a RecordSet opened on a real
 * SQLite table. Before each test init() builds the chain of database, record set and model, and
 * cleanup() takes it down from the top. A test acts through the model or the view and then asks
 * the record set for its cursor, sort string and values, because that is the state all parties
 * share. Edits are first held by the model and reach the record set on a commit, which can also be
 * set off by a row change, a sort or a detach.
 */
#include "platform/db/DbConnection.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/RecordSetGridView.h"
#include "platform/ui/RecordSetModel.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// A grid over a small real table: three partitions' rows with a lock-free
// Yes/No column, a coded column, a device id and a comment.
class tst_RecordSetModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void shownValues_data();
    void shownValues();
    void editIsPendingUntilCommitted();
    void unchangedValueIsNotWritten();
    void leavingTheRowWritesTheEdit();
    void lockedAndOverlongEditsAreRefused();
    void deviceIdEdit_data();
    void deviceIdEdit();
    void headerClickTogglesSort();
    void columnSortingByKey();
    void headerOfUnboundColumnSortsByKey();
    void sortKeepsTheCurrentRecord();
    void detachAndAttach();
    void openEditorIsCommittedByTheGrid();
    void gridFollowsTheCursor();
    void frozenColumnsStayInSight();
    void readingCellsLeavesTheCursorAlone_data();
    void readingCellsLeavesTheCursorAlone();

private:
    // Returns a model that the caller owns; init() hands it straight to m_model. The model works
    // on m_rs, so m_rs has to be open before this is called.
    RecordSetModel *makeModel();

    // Members are destroyed from the last to the first, so the model goes before the record set it
    // points to, and the folder goes after the database whose file lies in it.
    QTemporaryDir m_dir;
    DbConnection m_db;
    std::unique_ptr<RecordSet> m_rs;
    std::unique_ptr<RecordSetModel> m_model;
};

// Runs before each test and each data row, so an edit or a sort made by one test is not seen by
// the next. The file path is the same every time, and CREATE TABLE needs a database that has no
// tblT yet.
void tst_RecordSetModel::init()
{
    m_db = TestDatabase::openSqliteFile(m_dir.filePath(QStringLiteral("grid.db")));
    m_db.exec(QStringLiteral("CREATE TABLE \"tblT\" (\"Id\" INTEGER PRIMARY KEY, \"PartitionNumber\" INTEGER,"
                             " \"Flag\" INTEGER, \"Code\" INTEGER, \"DeviceID\" TEXT, \"Notes\" TEXT)"));
    // The partitions 2, 1, 3 are out of step with the Ids 1, 2, 3, so a sort by partition visibly
    // reorders the rows. Code 9 has no entry in the value list, and the last row has a null device
    // id and comment.
    const QList<QVariantList> rows = {
        { 1, 2, 0, 1, QStringLiteral("00012C"), QStringLiteral("beta") },
        { 2, 1, -1, 2, QStringLiteral("FFFFFF"), QStringLiteral("alpha") },
        { 3, 3, 0, 9, QVariant(), QVariant() },
    };
    for (const QVariantList &r : rows)
        m_db.exec(QStringLiteral("INSERT INTO \"tblT\" VALUES (?, ?, ?, ?, ?, ?)"), r);
    m_rs = std::make_unique<RecordSet>();
    m_rs->open(
        m_db, QStringLiteral("SELECT * FROM \"tblT\""), {}, QStringLiteral("tblT"), { QStringLiteral("Id") });
    // With this order, model row n holds Id n + 1. The tests address cells by row number and
    // depend on it.
    m_rs->setSort(QStringLiteral("Id ASC"));
    m_rs->moveFirst();
    m_model.reset(makeModel());
}

void tst_RecordSetModel::cleanup()
{
    // The model holds a plain pointer to the record set, so it must go first; the connection is
    // closed once nothing uses it.
    m_model.reset();
    m_rs.reset();
    m_db.close();
}

RecordSetModel *tst_RecordSetModel::makeModel()
{
    auto *model = new RecordSetModel;
    // Tests address these columns by position: 0 is the locked partition, 1 the tick, 2 the code,
    // 3 the device id, 4 the comment limited to 50 characters, and 5 is bound to no field.
    model->setColumns({
        GridColumn::number(QStringLiteral("Part. #"), QStringLiteral("PartitionNumber")).setLocked(),
        GridColumn::checkBox(QStringLiteral("Flag"), QStringLiteral("Flag")),
        GridColumn::valueList(QStringLiteral("Code"), QStringLiteral("Code"),
            { { 1, QStringLiteral("One") }, { 2, QStringLiteral("Two") } }),
        GridColumn::hexDeviceId(QStringLiteral("Device"), QStringLiteral("DeviceID")),
        GridColumn::text(QStringLiteral("Comments"), QStringLiteral("Notes"), 50),
        GridColumn::text(QStringLiteral("Shown by the page"), QString()),
    });
    // The key column supplies the sort for headers that have no field of their own and for columns
    // marked sortsByKey.
    model->setKeyColumn(QStringLiteral("PartitionNumber"));
    model->setRecordSet(m_rs.get());
    return model;
}

// An invalid expected value means the cell must give nothing or an empty text. A valid but empty
// one, as in the "null text" row, goes through the ordinary text comparison.
void tst_RecordSetModel::shownValues_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("number") << 0 << 0 << int(Qt::DisplayRole) << QVariant(QStringLiteral("2"));
    QTest::newRow("cleared tick") << 0 << 1 << int(Qt::CheckStateRole) << QVariant(int(Qt::Unchecked));
    QTest::newRow("yes is -1") << 1 << 1 << int(Qt::CheckStateRole) << QVariant(int(Qt::Checked));
    QTest::newRow("tick shows no text") << 1 << 1 << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("code as its text") << 1 << 2 << int(Qt::DisplayRole) << QVariant(QStringLiteral("Two"));
    QTest::newRow("unknown code as itself")
        << 2 << 2 << int(Qt::DisplayRole) << QVariant(QStringLiteral("9"));
    // Stored as hexadecimal and shown as decimal, filled up to eight digits: 00012C is 256 + 2 *
    // 16 + 12 = 300, shown as 00000300.
    QTest::newRow("device id in decimal")
        << 0 << 3 << int(Qt::DisplayRole) << QVariant(QStringLiteral("00000300"));
    QTest::newRow("largest device id")
        << 1 << 3 << int(Qt::DisplayRole) << QVariant(QStringLiteral("16777215"));
    QTest::newRow("null text") << 2 << 4 << int(Qt::DisplayRole) << QVariant(QString());
}

void tst_RecordSetModel::shownValues()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    const QVariant actual = m_model->data(m_model->index(row, column), role);
    if (!expected.isValid())
        QVERIFY(!actual.isValid() || actual.toString().isEmpty());
    else
        QCOMPARE(actual.toString(), expected.toString());
    // Reading other rows leaves the cursor where it was.
    QCOMPARE(m_rs->absolutePosition(), 0);
}

// While the edit is pending, the model shows the new text and the record set still holds the old
// one. A second edit in the same row joins the first, and one commit writes both.
void tst_RecordSetModel::editIsPendingUntilCommitted()
{
    const QModelIndex notes = m_model->index(0, 4);
    QVERIFY(m_model->setData(notes, QStringLiteral("gamma")));
    QCOMPARE(m_model->data(notes).toString(), QStringLiteral("gamma"));
    QCOMPARE(m_rs->value(QStringLiteral("Notes")).toString(), QStringLiteral("beta"));
    QVERIFY(m_model->hasPendingEdit());

    QVERIFY(m_model->setData(m_model->index(0, 1), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(m_model->commitPendingEdit());
    QVERIFY(!m_model->hasPendingEdit());
    QCOMPARE(m_rs->value(QStringLiteral("Notes")).toString(), QStringLiteral("gamma"));
    // A tick is stored as -1, not as 1 or as the value of Qt::Checked.
    QCOMPARE(m_rs->value(QStringLiteral("Flag")).toInt(), -1);
}

// Setting a cell to what it already holds is accepted, yet the record must not become modified, or
// a later save would write a row that nobody changed.
void tst_RecordSetModel::unchangedValueIsNotWritten()
{
    QVERIFY(m_model->setData(m_model->index(0, 4), QStringLiteral("beta")));
    QVERIFY(m_model->setData(m_model->index(0, 2), 1));
    QVERIFY(m_model->commitPendingEdit());
    QCOMPARE(m_rs->status(), RecordSet::RowStatus::Unmodified);
}

void tst_RecordSetModel::leavingTheRowWritesTheEdit()
{
    QVERIFY(m_model->setData(m_model->index(0, 4), QStringLiteral("edited")));
    m_model->setCurrentRow(2);
    QVERIFY(!m_model->hasPendingEdit());
    QCOMPARE(m_rs->absolutePosition(), 2);
    // value() reads the current record, so the cursor has to go back to the edited row before the
    // text can be checked.
    m_rs->moveFirst();
    QCOMPARE(m_rs->value(QStringLiteral("Notes")).toString(), QStringLiteral("edited"));
}

// Three kinds of refusal: a locked column, a column without a field and a text past the column's
// limit. The limit is inclusive, so 51 characters fail and 50 pass.
void tst_RecordSetModel::lockedAndOverlongEditsAreRefused()
{
    QVERIFY(!(m_model->flags(m_model->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(!m_model->setData(m_model->index(0, 0), 7));
    QVERIFY(!m_model->setData(m_model->index(0, 5), QStringLiteral("x")));
    // Created after the first two refusals, so the count of 1 belongs to the overlong text alone.
    QSignalSpy refused(m_model.get(), &RecordSetModel::editRefused);
    QVERIFY(!m_model->setData(m_model->index(0, 4), QString(51, QLatin1Char('x'))));
    QCOMPARE(refused.count(), 1);
    QVERIFY(m_model->setData(m_model->index(0, 4), QString(50, QLatin1Char('x'))));
    QVERIFY(!m_model->hasPendingEdit() || m_model->commitPendingEdit());
    QCOMPARE(m_rs->value(QStringLiteral("PartitionNumber")).toInt(), 2);
}

// Input is read as decimal digits only, from 256 (hex 100) to 16777215 (hex FFFFFF), and stored as
// six hex digits. "12C" is refused although it would be valid hexadecimal.
void tst_RecordSetModel::deviceIdEdit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused

    QTest::newRow("lowest") << QStringLiteral("256") << QStringLiteral("000100");
    QTest::newRow("highest") << QStringLiteral("16777215") << QStringLiteral("FFFFFF");
    QTest::newRow("leading zeros") << QStringLiteral("00000300") << QStringLiteral("00012C");
    QTest::newRow("below range") << QStringLiteral("255") << QString();
    QTest::newRow("above range") << QStringLiteral("16777216") << QString();
    QTest::newRow("sign") << QStringLiteral("+300") << QString();
    QTest::newRow("letters") << QStringLiteral("12C") << QString();
}

void tst_RecordSetModel::deviceIdEdit()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QSignalSpy refused(m_model.get(), &RecordSetModel::editRefused);
    const bool accepted = m_model->setData(m_model->index(0, 3), typed);
    QCOMPARE(accepted, !stored.isEmpty());
    QCOMPARE(refused.count(), stored.isEmpty() ? 1 : 0);
    // Called after refusals too: a refused value must leave nothing behind to commit, so the field
    // keeps 00012C from init().
    m_model->commitPendingEdit();
    QCOMPARE(m_rs->value(QStringLiteral("DeviceID")).toString(),
        stored.isEmpty() ? QStringLiteral("00012C") : stored);
}

// toggleSort() applies the next order, while nextSort() only computes it. The direction depends on
// the record set's current sort string, not on a memory of earlier clicks, which is why setting
// that string directly changes the result.
void tst_RecordSetModel::headerClickTogglesSort()
{
    m_model->toggleSort(1);
    QCOMPARE(m_rs->sort(), QStringLiteral("Flag ASC"));
    m_model->toggleSort(1);
    QCOMPARE(m_rs->sort(), QStringLiteral("Flag DESC"));
    m_model->toggleSort(1);
    QCOMPARE(m_rs->sort(), QStringLiteral("Flag ASC"));
    // Another header always starts ascending.
    m_model->toggleSort(4);
    QCOMPARE(m_rs->sort(), QStringLiteral("Notes ASC"));
    // The comparison with the current sort ignores letter case.
    m_rs->setSort(QStringLiteral("notes asc"));
    QCOMPARE(m_model->nextSort(4), QStringLiteral("Notes DESC"));
    // A grid that compares with regard to case starts ascending again.
    m_model->setSortComparison(Qt::CaseSensitive);
    QCOMPARE(m_model->nextSort(4), QStringLiteral("Notes ASC"));
    m_rs->setSort(QStringLiteral("Notes ASC"));
    QCOMPARE(m_model->nextSort(4), QStringLiteral("Notes DESC"));
}

void tst_RecordSetModel::columnSortingByKey()
{
    // columns() is changed here as a copy, so it takes setColumns() to put the new flag into
    // effect.
    QList<GridColumn> columns = m_model->columns();
    columns[4].sortsByKey = true;
    m_model->setColumns(columns);
    m_model->toggleSort(4);
    QCOMPARE(m_rs->sort(), QStringLiteral("PartitionNumber ASC"));
}

void tst_RecordSetModel::headerOfUnboundColumnSortsByKey()
{
    m_model->toggleSort(5);
    QCOMPARE(m_rs->sort(), QStringLiteral("PartitionNumber ASC"));
    // Partitions 2, 1, 3 sort to 1, 2, 3, so the first cell reads 1 when ascending and 3 when
    // descending.
    QCOMPARE(m_model->data(m_model->index(0, 0)).toString(), QStringLiteral("1"));
    m_model->toggleSort(5);
    QCOMPARE(m_rs->sort(), QStringLiteral("PartitionNumber DESC"));
    QCOMPARE(m_model->data(m_model->index(0, 0)).toString(), QStringLiteral("3"));
}

void tst_RecordSetModel::sortKeepsTheCurrentRecord()
{
    m_rs->moveFirst(); // Id 1, partition 2
    QVERIFY(m_model->setData(m_model->index(0, 4), QStringLiteral("kept")));
    // The pending edit is written first, then the rows are reordered. Partition 2 is second in the
    // new order, so Id 1 moves from row 0 to row 1 and the cursor goes with it.
    m_model->toggleSort(0);
    QVERIFY(!m_model->hasPendingEdit());
    QCOMPARE(m_rs->value(QStringLiteral("Id")).toInt(), 1);
    QCOMPARE(m_model->currentRow(), 1);
    QCOMPARE(m_rs->value(QStringLiteral("Notes")).toString(), QStringLiteral("kept"));
}

// Detaching commits the pending edit and empties the model. Attaching brings the rows back and
// takes over the cursor position reached in the meantime, here the last row, 2.
void tst_RecordSetModel::detachAndAttach()
{
    QVERIFY(m_model->setData(m_model->index(0, 4), QStringLiteral("before save")));
    m_model->detach();
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_rs->value(QStringLiteral("Notes")).toString(), QStringLiteral("before save"));
    // While detached, moving the cursor is not followed.
    QSignalSpy current(m_model.get(), &RecordSetModel::currentRowChanged);
    m_rs->moveLast();
    QCOMPARE(current.count(), 0);
    m_model->attach();
    QCOMPARE(m_model->rowCount(), 3);
    QCOMPARE(m_model->currentRow(), 2);
}

void tst_RecordSetModel::openEditorIsCommittedByTheGrid()
{
    RecordSetGridView view;
    view.setRecordSetModel(m_model.get());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QModelIndex notes = m_model->index(0, 4);
    view.setCurrentIndex(notes);
    view.edit(notes);
    // Item views create their editors as children of the viewport, so the open one is found there.
    auto *editor = view.viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->maxLength(), 50);
    editor->setText(QStringLiteral("typed, not left"));
    // The editor still has the text and the model has not been given it. The view must hand it
    // over before the model commits, or a save made while typing would lose it.
    QVERIFY(view.commitPendingEdit());
    QCOMPARE(m_rs->value(QStringLiteral("Notes")).toString(), QStringLiteral("typed, not left"));
}

// The link works both ways: moving the record set selects the row in the view, and selecting a
// cell moves the record set.
void tst_RecordSetModel::gridFollowsTheCursor()
{
    RecordSetGridView view;
    view.setRecordSetModel(m_model.get());
    m_rs->moveLast();
    QCOMPARE(view.currentIndex().row(), 2);
    view.setCurrentIndex(m_model->index(1, 2));
    QCOMPARE(m_rs->absolutePosition(), 1);
    // A header click through the view sorts too.
    QTest::mouseClick(view.horizontalHeader()->viewport(), Qt::LeftButton, {},
        QPoint(view.horizontalHeader()->sectionViewportPosition(2) + 5, 5));
    QCOMPARE(m_rs->sort(), QStringLiteral("Code ASC"));
}

// The fixed columns are shown by a second table view laid over the first. It hides the columns
// past the frozen count and is exactly as wide as the ones it shows.
void tst_RecordSetModel::frozenColumnsStayInSight()
{
    RecordSetGridView view;
    view.setRecordSetModel(m_model.get());
    view.setFrozenColumnCount(2);
    view.resize(220, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTableView *frozen = view.frozenView();
    QVERIFY(frozen && frozen->isVisible());
    QVERIFY(!frozen->isColumnHidden(0));
    QVERIFY(!frozen->isColumnHidden(1));
    QVERIFY(frozen->isColumnHidden(2));
    QCOMPARE(frozen->width(), view.columnWidth(0) + view.columnWidth(1));
    // Both parts share the current row, and a click on a fixed header sorts.
    view.setCurrentIndex(m_model->index(2, 3));
    QCOMPARE(frozen->currentIndex().row(), 2);
    QTest::mouseClick(frozen->horizontalHeader()->viewport(), Qt::LeftButton, {},
        QPoint(frozen->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    QCOMPARE(m_rs->sort(), QStringLiteral("Flag ASC"));
    // Scrolling right leaves the fixed part where it is.
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
    // The overlay starts where the main view's cells start, right of the row header and the frame,
    // whatever the scroll position.
    QCOMPARE(frozen->x(), view.verticalHeader()->width() + view.frameWidth());
}

void tst_RecordSetModel::readingCellsLeavesTheCursorAlone_data()
{
    QTest::addColumn<QString>("cursor");
    QTest::addColumn<bool>("pendingEdit"); // an edit held for row 2
    QTest::newRow("on a row") << QStringLiteral("row 1") << false;
    QTest::newRow("on a row, an edit pending elsewhere") << QStringLiteral("row 1") << true;
    QTest::newRow("before the first row") << QStringLiteral("BOF") << false;
    // Here the edit is held for row 2 while the cursor stands on no row at all, so the held edit
    // cannot be tied to the current position.
    QTest::newRow("after the last row") << QStringLiteral("EOF") << true;
    QTest::newRow("on a row just deleted") << QStringLiteral("deleted") << false;
}

// A grid reads every cell it paints: the reads neither move the record set's
// cursor nor tell anyone bound to it that it moved.
void tst_RecordSetModel::readingCellsLeavesTheCursorAlone()
{
    QFETCH(QString, cursor);
    QFETCH(bool, pendingEdit);
    if (cursor == QLatin1String("BOF")) {
        m_rs->moveFirst();
        m_rs->movePrevious();
    } else if (cursor == QLatin1String("EOF")) {
        m_rs->moveLast();
        m_rs->moveNext();
    } else {
        // Position 1 is the middle row, Id 2, so a cursor shifted in either direction would be
        // noticed.
        m_rs->setAbsolutePosition(1);
        if (cursor == QLatin1String("deleted"))
            m_rs->deleteRecord(); // Id 2; the row after it is Id 3
    }
    if (pendingEdit)
        QVERIFY(m_model->setData(m_model->index(2, 4), QStringLiteral("pending")));
    // Noted after the setup and the edit, because both may move the cursor themselves; only the
    // reads that follow are judged.
    const bool bof = m_rs->isBOF();
    const bool eof = m_rs->isEOF();
    const int position = m_rs->absolutePosition();

    QSignalSpy moved(m_rs.get(), &RecordSet::currentChanged);
    QSignalSpy followed(m_model.get(), &RecordSetModel::currentRowChanged);
    QStringList notes;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        for (int column = 0; column < m_model->columnCount(); ++column) {
            for (int role : { int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::CheckStateRole),
                     RecordSetModel::StoredValueRole })
                m_model->data(m_model->index(row, column), role);
        }
        notes.append(m_model->data(m_model->index(row, 4)).toString());
    }
    // Built after the spies, so joining a view to the model and painting it are covered by the
    // same zero counts as the direct reads.
    RecordSetGridView view;
    view.setRecordSetModel(m_model.get());
    view.resize(600, 200);
    QVERIFY(!view.grab().isNull()); // paints every cell

    QCOMPARE(moved.count(), 0);
    QCOMPARE(followed.count(), 0);
    QCOMPARE(m_rs->isBOF(), bof);
    QCOMPARE(m_rs->isEOF(), eof);
    QCOMPARE(m_rs->absolutePosition(), position);
    if (cursor == QLatin1String("deleted")) {
        // Id 2 is gone, leaving the texts of Id 1 and Id 3, the latter null and so read as empty.
        QCOMPARE(notes, (QStringList { QStringLiteral("beta"), QString() }));
        // From the place of the deleted row, one step forward lands on Id 3. Had the reads moved
        // the cursor, the step would end elsewhere.
        m_rs->moveNext();
        QCOMPARE(m_rs->value(QStringLiteral("Id")).toInt(), 3);
    } else {
        QCOMPARE(notes,
            (QStringList { QStringLiteral("beta"), QStringLiteral("alpha"),
                pendingEdit ? QStringLiteral("pending") : QString() }));
    }
}

QTEST_MAIN(tst_RecordSetModel)
#include "tst_RecordSetModel.moc"

/*
 * Drives a RecordSetGridView over a five-row SQLite table and checks what is shown, what the model
 * holds and what reaches the record set. init() builds the chain anew for each test function and
 * each data row: connection, sorted record set, ZoneModel, visible grid. Most tests then act
 * through key and mouse events, and read the result from the model, which also shows an edit still
 * pending, or from the record set once it is written. Tests that need other columns change a copy
 * of the model's list and set it again.
 */
#include "platform/db/DbConnection.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/NullableTimeEdit.h"
#include "platform/ui/RecordSetGridView.h"
#include "platform/ui/RecordSetModel.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace
{

// A page's model: a zone whose code is above 5 is shown red with a tip, and
// a row whose flag is set is locked.
class ZoneModel : public RecordSetModel
{
public:
    using RecordSetModel::RecordSetModel;
    // Colour and tip are looked up by field name and not by the index's column, so they hold for
    // each cell of the row.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        // The limit itself is not red: 5 gives an invalid QVariant, which leaves the view's normal
        // background, and 6 gives the red brush.
        if (index.isValid() && role == Qt::BackgroundRole)
            return value(index.row(), QStringLiteral("Code")).toInt() > 5 ? QBrush(Qt::red) : QVariant();
        if (index.isValid() && role == Qt::ToolTipRole)
            return QStringLiteral("Zone %1").arg(value(index.row(), QStringLiteral("Id")).toInt());
        return RecordSetModel::data(index, role);
    }
    // The first row offers a list of its own.
    QList<GridValueItem> valueItems(int row, int column) const override
    {
        // Row 0 holds code 2, so its cell reads "only two" although the column's own list calls
        // that code "two".
        if (row == 0)
            return { { 2, QStringLiteral("only two") } };
        return RecordSetModel::valueItems(row, column);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = RecordSetModel::flags(index);
        // The stored flag is -1, which toBool() takes as true. Only the editable bit is cleared,
        // so a locked row can still be selected and made current.
        if (index.isValid() && value(index.row(), QStringLiteral("Flag")).toBool())
            f &= ~Qt::ItemIsEditable;
        return f;
    }
};

} // namespace

// The grid's own pieces over a small real table: record selectors with the
// selection order, cells that depend on their row, a clone's write shown at
// once, the cell editors by column kind, and Enter committing.
class tst_RecordSetGridView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void selectedRowsInSelectionOrder_data();
    void selectedRowsInSelectionOrder();
    void rowDependentCells();
    void cloneWriteRepaintsItsRow();
    void enterCommitsTheCell();
    void tabLeavesAtTheEdges_data();
    void tabLeavesAtTheEdges();
    void refusedCellStaysOpen_data();
    void refusedCellStaysOpen();
    void frozenHeaderSortKeepsTheRecord();
    void frozenColumnsBesideSelectors_data();
    void frozenColumnsBesideSelectors();
    void cellBesideTheFixedColumnsInSight_data();
    void cellBesideTheFixedColumnsInSight();
    void typedNumberInAList_data();
    void typedNumberInAList();
    void typedBeyondAPlainList_data();
    void typedBeyondAPlainList();
    void editors_data();
    void editors();
    void dialogColumn();
    void rowsOwnList();
    void unofferedCode_data();
    void unofferedCode();
    void scrollHidesTheList_data();
    void scrollHidesTheList();

private:
    void clickRowHeader(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Lives as long as the test object, so each init() opens the same path inside it.
    QTemporaryDir m_dir;
    DbConnection m_db;
    // The model is handed a plain pointer to this, so it has to outlive the model.
    std::unique_ptr<RecordSet> m_rs;
    // Owned by m_grid as its child: it is gone once the grid is reset, and the pointer is good
    // again only after the next init().
    ZoneModel *m_model = nullptr;
    std::unique_ptr<RecordSetGridView> m_grid;
};

void tst_RecordSetGridView::init()
{
    m_db = TestDatabase::openSqliteFile(m_dir.filePath(QStringLiteral("grid.db")));
    m_db.exec(QStringLiteral(
        "CREATE TABLE \"tblZ\" (\"Id\" INTEGER PRIMARY KEY, \"Flag\" INTEGER, \"Code\" INTEGER,"
        " \"AlarmTime\" TEXT, \"Day\" TEXT, \"Notes\" TEXT)"));
    // Row r holds Id r + 1 and Code 2 * (r + 1). Only Id 4, which is row 3, has its flag set.
    for (int id = 1; id <= 5; ++id)
        m_db.exec(QStringLiteral("INSERT INTO \"tblZ\" VALUES (?, ?, ?, NULL, NULL, ?)"),
            { id, id == 4 ? -1 : 0, id * 2, QStringLiteral("zone %1").arg(id) });
    m_rs = std::make_unique<RecordSet>();
    m_rs->open(
        m_db, QStringLiteral("SELECT * FROM \"tblZ\""), {}, QStringLiteral("tblZ"), { QStringLiteral("Id") });
    // With this order a row's index is its Id less one, which the tests count on. The cursor
    // starts on row 0.
    m_rs->setSort(QStringLiteral("Id ASC"));
    m_rs->moveFirst();
    m_grid = std::make_unique<RecordSetGridView>();
    m_model = new ZoneModel(m_grid.get());
    // The list stops at 6, so rows 3 and 4 hold codes (8 and 10) that it does not offer;
    // unofferedCode() needs such a row.
    GridColumn code = GridColumn::valueList(QStringLiteral("Code"), QStringLiteral("Code"),
        { { 2, QStringLiteral("two") }, { 4, QStringLiteral("four") }, { 6, QStringLiteral("six") } });
    // The tests address columns by this order: 0 Zone, 1 Code, 2 Alarm time, 3 Day, 4 Notes.
    // Moving one shifts the indexes used throughout.
    m_model->setColumns({ GridColumn::number(QStringLiteral("Zone"), QStringLiteral("Id")).setLocked(), code,
        GridColumn::time(QStringLiteral("Alarm time"), QStringLiteral("AlarmTime")),
        GridColumn::date(QStringLiteral("Day"), QStringLiteral("Day")),
        GridColumn::text(QStringLiteral("Notes"), QStringLiteral("Notes"), 20) });
    m_model->setRecordSet(m_rs.get());
    m_grid->setRecordSetModel(m_model);
    m_grid->resize(700, 300);
    m_grid->show();
    // Geometry, clicks and focus are only dependable once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
}

void tst_RecordSetGridView::cleanup()
{
    // The grid goes first and takes the model along, since the model points to the record set; the
    // record set goes before its connection is closed.
    m_grid.reset();
    m_rs.reset();
    m_db.close();
}

void tst_RecordSetGridView::clickRowHeader(int row, Qt::KeyboardModifiers modifiers)
{
    QHeaderView *header = m_grid->verticalHeader();
    // The section's position is in viewport coordinates, so it follows a scrolled grid. The click
    // lands in the middle of the selector, away from the borders where a drag would resize; the
    // row has to be in view.
    const QPoint at(header->width() / 2, header->sectionViewportPosition(row) + header->sectionSize(row) / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
}

namespace
{
// One click on a record selector: the row, and '+' for Ctrl, '>' for Shift.
struct SelectorClick {
    int row;
    Qt::KeyboardModifiers modifiers;
};
// "3 +0 >1" becomes a plain click on row 3, a Ctrl click on row 0 and a Shift click on row 1.
QList<SelectorClick> clicks(const QString &sequence)
{
    QList<SelectorClick> result;
    for (const QString &word : sequence.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        if (word.startsWith(QLatin1Char('+')))
            modifiers = Qt::ControlModifier;
        else if (word.startsWith(QLatin1Char('>')))
            modifiers = Qt::ShiftModifier;
        // The prefix has to be cut off first: toInt() cannot read ">1" and would give row 0.
        result << SelectorClick { (modifiers == Qt::NoModifier ? word : word.mid(1)).toInt(), modifiers };
    }
    return result;
}
} // namespace

void tst_RecordSetGridView::selectedRowsInSelectionOrder_data()
{
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<int>("current");
    QTest::newRow("ctrl adds in clicking order") << 0 << "3 +0 +2" << QList<int> { 3, 0, 2 } << 2;
    // Row 4 is current before the first click, but the plain click on 1 starts the selection
    // afresh, so 4 counts from its Ctrl click and comes second.
    QTest::newRow("the starting row clicked again goes last")
        << 4 << "1 +4 +3" << QList<int> { 1, 4, 3 } << 3;
    QTest::newRow("a locked row clicked again goes last") << 3 << "2 +3 +0" << QList<int> { 2, 3, 0 } << 0;
    // Traced: 3, 0, 2 are selected, the next click drops 0 and leaves 3, 2, and the last one adds
    // 0 at the end.
    QTest::newRow("deselected and selected again goes last")
        << 0 << "3 +0 +2 +0 +0" << QList<int> { 3, 2, 0 } << 0;
    // The Ctrl click that deselects row 0 still makes it the current row, so the current row need
    // not be a selected one.
    QTest::newRow("deselected keeps the others' order") << 0 << "3 +0 +2 +0" << QList<int> { 3, 2 } << 0;
    QTest::newRow("a plain click starts again") << 0 << "3 +0 +2 1" << QList<int> { 1 } << 1;
    QTest::newRow("shift range counts from the top") << 0 << "1 >3" << QList<int> { 1, 2, 3 } << 3;
    // Row 3 was selected before the range and keeps its place; the rows the range adds, 1 and 2,
    // follow from the top down, although the mouse went upwards.
    QTest::newRow("shift upwards keeps the first click first") << 0 << "3 >1" << QList<int> { 3, 1, 2 } << 1;
    QTest::newRow("ctrl after a range") << 0 << "1 >2 +4 +0" << QList<int> { 1, 2, 4, 0 } << 0;
}

void tst_RecordSetGridView::selectedRowsInSelectionOrder()
{
    QFETCH(int, startRow);
    QFETCH(QString, sequence);
    QFETCH(QList<int>, order);
    QFETCH(int, current);
    m_grid->setRecordSelectors(true);
    QVERIFY(m_grid->verticalHeader()->isVisible());
    // Makes a row current without a click, to show that this row gets no place in the order ahead
    // of the clicked ones.
    m_model->setCurrentRow(startRow);
    for (const SelectorClick &click : clicks(sequence))
        clickRowHeader(click.row, click.modifiers);
    // The grid reports records and not row numbers, so the expected rows are turned into
    // bookmarks, in the same order.
    QList<RecordSet::Bookmark> expected;
    for (int row : std::as_const(order))
        expected << m_model->bookmarkAt(row);
    QCOMPARE(m_grid->selectedBookmarks(), expected);
    // The grid's row is the record set's cursor.
    QCOMPARE(m_rs->absolutePosition(), current);
}

void tst_RecordSetGridView::rowDependentCells()
{
    // Codes 2, 4, 6, 8, 10: rows 2 to 4 are red; row 3 (flag set) is locked.
    QCOMPARE(m_model->data(m_model->index(1, 1), Qt::BackgroundRole), QVariant());
    QCOMPARE(
        m_model->data(m_model->index(2, 1), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    QCOMPARE(m_model->data(m_model->index(4, 0), Qt::ToolTipRole).toString(), QStringLiteral("Zone 5"));
    // Same column in both checks: only the row's flag decides whether the cell can be edited.
    QVERIFY(m_model->flags(m_model->index(0, 4)) & Qt::ItemIsEditable);
    QVERIFY(!(m_model->flags(m_model->index(3, 4)) & Qt::ItemIsEditable));
    // A pending edit counts before it is written.
    QVERIFY(m_model->setData(m_model->index(1, 1), 6, Qt::EditRole));
    // Code went from 4 to 6 and so passed the limit of 5. The colour is read from the alarm time
    // cell, since the whole row has to follow the edited one.
    QCOMPARE(
        m_model->data(m_model->index(1, 2), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
}

void tst_RecordSetGridView::cloneWriteRepaintsItsRow()
{
    // Set up before the write, so that the signal caused by the clone is caught.
    QSignalSpy repainted(m_model, &QAbstractItemModel::dataChanged);
    {
        // The clone moves a cursor of its own, so m_rs stays on row 0 while row 2 is written.
        const auto clone = m_rs->clone();
        clone->moveFirst();
        clone->moveNext();
        clone->moveNext(); // row 2, not the current row
        clone->setValue(QStringLiteral("Code"), 2);
    }
    QCOMPARE(m_rs->absolutePosition(), 0);
    QVERIFY(!repainted.isEmpty());
    // dataChanged carries the top left and bottom right cells. They have to span the full row and
    // no other, because the colour and tip of each cell depend on Code.
    const auto first = repainted.last().at(0).value<QModelIndex>();
    const auto last = repainted.last().at(1).value<QModelIndex>();
    QCOMPARE(first.row(), 2);
    QCOMPARE(last.row(), 2);
    QCOMPARE(first.column(), 0);
    QCOMPARE(last.column(), m_model->columnCount() - 1);
    // Code 6 became 2: the text changes from "six" to "two" and the red is gone.
    QCOMPARE(m_model->data(m_model->index(2, 1)).toString(), QStringLiteral("two"));
    QCOMPARE(m_model->data(m_model->index(2, 1), Qt::BackgroundRole), QVariant());
}

void tst_RecordSetGridView::enterCommitsTheCell()
{
    const QModelIndex notes = m_model->index(0, 4);
    m_grid->setCurrentIndex(notes);
    m_grid->edit(notes);
    // The editor is looked up by its cell first; if the view names none, the widget with the focus
    // is taken.
    auto *line = qobject_cast<QLineEdit *>(
        m_grid->indexWidget(notes) ? m_grid->indexWidget(notes) : QApplication::focusWidget());
    QVERIFY(line);
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("front door"));
    // Typing alone leaves the record set as it was.
    QCOMPARE(m_rs->value(QStringLiteral("Notes")).toString(), QStringLiteral("zone 1"));
    QTest::keyClick(line, Qt::Key_Return);
    // The editor closes after the key; then the row has the text, and the grid is still on it.
    QTRY_COMPARE(m_rs->value(QStringLiteral("Notes")).toString(), QStringLiteral("front door"));
    QCOMPARE(m_rs->absolutePosition(), 0);
    // No commit is called here: Enter by itself has to carry the text through the model into the
    // row, leaving nothing pending.
    QVERIFY(!m_model->hasPendingEdit());
}

void tst_RecordSetGridView::tabLeavesAtTheEdges_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("lastColumnHidden");
    QTest::addColumn<QString>("focused"); // "before", "grid" or "after"
    QTest::addColumn<int>("rowAfter");
    QTest::addColumn<int>("columnAfter");
    QTest::newRow("tab inside a row") << 2 << 1 << false << false << "grid" << 2 << 2;
    // Past the last column Tab goes on at the first column of the next row: (2, 4) leads to (3,
    // 0).
    QTest::newRow("tab at a row's end") << 2 << 4 << false << false << "grid" << 3 << 0;
    // When the focus leaves the grid, its current cell stays where it was, so coming back finds
    // the same place.
    QTest::newRow("tab at the last cell") << 4 << 4 << false << false << "after" << 4 << 4;
    // With column 4 hidden, column 3 is the last one that can be reached, and Tab has to leave
    // from there instead of stopping on a hidden cell.
    QTest::newRow("tab at the last shown cell") << 4 << 3 << false << true << "after" << 4 << 3;
    QTest::newRow("shift+tab at a row's start") << 2 << 0 << true << false << "grid" << 1 << 4;
    QTest::newRow("shift+tab at the first cell") << 0 << 0 << true << false << "before" << 0 << 0;
}

// Tab goes from cell to cell and leaves the grid from its last cell (Shift+Tab
// from its first), so the page's other controls are reached.
void tst_RecordSetGridView::tabLeavesAtTheEdges()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, back);
    QFETCH(bool, lastColumnHidden);
    QFETCH(QString, focused);
    QFETCH(int, rowAfter);
    QFETCH(int, columnAfter);
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *before = new QLineEdit(&host);
    layout->addWidget(before);
    // Adding the grid to the layout makes it a child of host. Qt's tab order follows the order in
    // which widgets join the window, so the grid has to come in before the second line edit is
    // created.
    layout->addWidget(m_grid.get());
    auto *after = new QLineEdit(&host);
    layout->addWidget(after);
    m_grid->setColumnHidden(4, lastColumnHidden);
    host.show();
    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    m_grid->setFocus(Qt::TabFocusReason);
    m_grid->setCurrentIndex(m_model->index(row, column));
    // Shift+Tab arrives as a key of its own, Key_Backtab, with Shift held.
    QTest::keyClick(
        m_grid.get(), back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    // The cast gives both branches one type, as a line edit and a grid view have only a base class
    // in common.
    QWidget *expected = focused == QLatin1String("before") ? before
        : focused == QLatin1String("after")                ? after
                                                           : static_cast<QWidget *>(m_grid.get());
    QTRY_COMPARE(QApplication::focusWidget(), expected);
    QCOMPARE(m_grid->currentIndex(), m_model->index(rowAfter, columnAfter));
    // The fixture owns the grid.
    m_grid->setParent(nullptr);
}

void tst_RecordSetGridView::refusedCellStaysOpen_data()
{
    QTest::addColumn<QString>("leaveBy"); // what the operator does after the refusal
    QTest::newRow("Enter again") << "enter";
    QTest::newRow("a click on another row") << "click";
    QTest::newRow("the grid committed (a tab click)") << "commit";
}

void tst_RecordSetGridView::refusedCellStaysOpen()
{
    QFETCH(QString, leaveBy);
    // The notes column refuses "bad" and tells the operator in a box of its
    // own (counted here).
    const ScriptedMessageBoxService boxes;
    int told = 0;
    QList<GridColumn> columns = m_model->columns();
    // This hook sees the typed text before the model takes it: a returned text is what gets
    // stored, nullopt refuses it. Other texts pass unchanged, so "good" can be committed later.
    columns[4].typedText = [&told](const QString &typed, QString *) -> std::optional<QString> {
        if (typed != QLatin1String("bad"))
            return typed;
        ++told;
        // The scripted service answers at once, so no modal box holds up the test.
        MessageBoxService::instance()->messageBox(QStringLiteral("bad notes"));
        return std::nullopt;
    };
    m_model->setColumns(columns);
    m_grid->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_grid.get()));
    const QModelIndex notes = m_model->index(0, 4);
    m_grid->setCurrentIndex(notes);
    m_grid->edit(notes);
    QLineEdit *line = nullptr;
    // The assignment is part of the condition: it is tried again until the grid has an open editor
    // and that editor is a line edit.
    QTRY_VERIFY(line = qobject_cast<QLineEdit *>(m_grid->openEditor()));
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("bad"));
    QTest::keyClick(line, Qt::Key_Return);
    QTRY_COMPARE(told, 1);
    // The very same editor has to be open, not a new one with the old text. Its text is selected,
    // so that typing replaces it.
    QCOMPARE(m_grid->openEditor(), line);
    QCOMPARE(line->selectedText(), QStringLiteral("bad"));
    QVERIFY(m_grid->holdsRefusedEntry());
    if (leaveBy == QLatin1String("enter")) {
        QTest::keyClick(line, Qt::Key_Return);
        // The delegate handles Enter only after the key event has returned, so the event loop has
        // to turn once before the count is read.
        QTest::qWait(0);
    } else if (leaveBy == QLatin1String("click")) {
        // A row's rectangle is in viewport coordinates, which is also where the click is sent.
        const QRect other = m_grid->visualRect(m_model->index(3, 4));
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, other.center());
    } else {
        // A false result tells the caller that the cell still holds a text that cannot be stored,
        // so it should not move on.
        QVERIFY(!m_grid->commitPendingEdit());
    }
    // Enter and a click on another row are the operator's: told again,
    // once; a commit of the program's own tells nothing more. The grid stays
    // on the cell with the text, the row unwritten.
    QCOMPARE(told, leaveBy == QLatin1String("commit") ? 1 : 2);
    // One box for each refusal counted by the hook, and none from elsewhere.
    QCOMPARE(boxes.texts().size(), told);
    QCOMPARE(m_grid->openEditor(), line);
    QCOMPARE(line->text(), QStringLiteral("bad"));
    QCOMPARE(m_grid->currentIndex(), notes);
    QCOMPARE(m_rs->absolutePosition(), 0);
    QCOMPARE(m_rs->value(QStringLiteral("Notes")).toString(), QStringLiteral("zone 1"));
    // A mended text is taken.
    line->setText(QStringLiteral("good"));
    // The commit asks the hook again, so the mended text clears the refusal, reaches the row and
    // closes the editor.
    QVERIFY(m_grid->commitPendingEdit());
    QCOMPARE(m_rs->value(QStringLiteral("Notes")).toString(), QStringLiteral("good"));
    QVERIFY(!m_grid->openEditor());
}

void tst_RecordSetGridView::frozenColumnsBesideSelectors_data()
{
    // Selectors and fixed columns can be set up in either order, and the fixed view has to end in
    // the same place.
    QTest::addColumn<bool>("selectorsFirst");
    QTest::addColumn<bool>("selectors");
    QTest::addColumn<int>("frozen");
    QTest::addColumn<int>("scroll");
    QTest::newRow("selectors, then one fixed column") << true << true << 1 << 0;
    QTest::newRow("two fixed columns, then selectors") << false << true << 2 << 0;
    QTest::newRow("fixed columns scrolled beside") << true << true << 2 << 120;
    QTest::newRow("selectors taken away") << false << false << 1 << 60;
}

void tst_RecordSetGridView::frozenColumnsBesideSelectors()
{
    QFETCH(bool, selectorsFirst);
    QFETCH(bool, selectors);
    QFETCH(int, frozen);
    QFETCH(int, scroll);
    // Made narrow so that the columns do not fit and the grid can scroll sideways.
    m_grid->resize(300, 200);
    if (selectorsFirst)
        m_grid->setRecordSelectors(selectors);
    m_grid->setFrozenColumnCount(frozen);
    if (!selectorsFirst) {
        // Shown first and then set to the wanted state, so that the "taken away" row really goes
        // from visible to hidden and the fixed view has to move back.
        m_grid->setRecordSelectors(true);
        m_grid->setRecordSelectors(selectors);
    }
    m_grid->horizontalScrollBar()->setValue(scroll);
    // Clicking into the fixed view never scrolls it sideways.
    QTableView *fixed = m_grid->frozenView();
    // The click goes to the last fixed column, the one a view would most likely scroll to bring
    // into sight.
    QTest::mouseClick(
        fixed->viewport(), Qt::LeftButton, {}, fixed->visualRect(m_model->index(1, frozen - 1)).center());
    QApplication::processEvents();
    // The main grid's own column widths are the measure that the fixed view has to match.
    int width = 0;
    for (int c = 0; c < frozen; ++c)
        width += m_grid->columnWidth(c);
    QCOMPARE(m_grid->verticalHeader()->isVisible(), selectors);
    // Right beside the record selectors, over exactly the fixed columns.
    QCOMPARE(fixed->x(), m_grid->viewport()->x());
    // QRect::right() is the last pixel inside the rectangle, hence the 1. Without selectors only
    // the grid's frame lies to the left.
    if (selectors)
        QVERIFY(fixed->x() >= m_grid->verticalHeader()->geometry().right() + 1);
    else
        QCOMPARE(fixed->x(), m_grid->frameWidth());
    QCOMPARE(fixed->viewport()->width(), width);
    QCOMPARE(fixed->horizontalScrollBar()->value(), 0);
    QCOMPARE(fixed->viewport()->height(), m_grid->viewport()->height());
    // The last fixed section ends exactly at the view's edge, so no column is cut off or shifted.
    QCOMPARE(fixed->horizontalHeader()->sectionViewportPosition(frozen - 1) + m_grid->columnWidth(frozen - 1),
        width);
}

void tst_RecordSetGridView::cellBesideTheFixedColumnsInSight_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key"); // 0: the cell is made current (a click)
    QTest::newRow("made current") << 0 << 0;
    QTest::newRow("made current, scrolled right") << 4 << 0;
    QTest::newRow("tab from the fixed column") << 0 << int(Qt::Key_Tab);
    QTest::newRow("right arrow from the fixed column") << 0 << int(Qt::Key_Right);
    QTest::newRow("left arrow, scrolled right") << 4 << int(Qt::Key_Left);
    QTest::newRow("shift+tab, scrolled right") << 4 << int(Qt::Key_Backtab);
}

// The first scrolling column, once current, stands wholly right of the fixed
// column, however the cell was reached (it never slides under it).
void tst_RecordSetGridView::cellBesideTheFixedColumnsInSight()
{
    QFETCH(int, from);
    QFETCH(int, key);
    m_grid->resize(300, 200);
    m_grid->setFrozenColumnCount(1);
    m_grid->setFocus();
    // Starting on column 4 scrolls the narrow grid to the right, which takes column 1 out of its
    // place beside the fixed column.
    m_grid->setCurrentIndex(m_model->index(0, from));
    if (key == 0) {
        m_grid->setCurrentIndex(m_model->index(0, 1));
    } else {
        const Qt::KeyboardModifiers modifiers = key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
        // From column 4 it takes three steps left to reach column 1 (3, 2, 1); from column 0 a
        // single step right.
        for (int steps = from == 4 ? 3 : 1; steps > 0; --steps)
            QTest::keyClick(m_grid.get(), Qt::Key(key), modifiers);
    }
    QCOMPARE(m_grid->currentIndex(), m_model->index(0, 1));
    // Column 1 starts at the very pixel where column 0 ends: neither hidden under it nor apart
    // from it.
    QCOMPARE(m_grid->visualRect(m_model->index(0, 1)).left(), m_grid->columnWidth(0));
}

void tst_RecordSetGridView::frozenHeaderSortKeepsTheRecord()
{
    m_grid->setFrozenColumnCount(1);
    // Row 2 is the record with Id 3, which has to stay current through both sorts.
    m_grid->setCurrentIndex(m_model->index(2, 4));
    QCOMPARE(m_rs->value(QStringLiteral("Id")).toInt(), 3);
    QHeaderView *header = m_grid->frozenView()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2);
    // init() sorted by Id upwards, so the first click on that header turns the order round and the
    // second turns it back.
    for (const char *sort : { "Id DESC", "Id ASC" }) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(m_rs->sort(), QString::fromLatin1(sort));
        QCOMPARE(m_rs->value(QStringLiteral("Id")).toInt(), 3);
        QCOMPARE(m_grid->currentIndex().row(), m_rs->absolutePosition());
    }
}

void tst_RecordSetGridView::typedNumberInAList_data()
{
    QTest::addColumn<QString>("typed");
    // An invalid value marks a text that has to be refused.
    QTest::addColumn<QVariant>("reaches"); // what the model is given
    // "six" is also how "sixty" begins, yet the full match has to win: 6 and not 60.
    QTest::newRow("an entry's text") << "six" << QVariant(6);
    // The list has code 60 under the text "sixty", so the typed digits match no text and are taken
    // as a number.
    QTest::newRow("a number no entry begins with alone") << "60" << QVariant(60);
    QTest::newRow("a number an entry matches") << "4" << QVariant(4);
    // A text that is neither reaches the model as typed, which refuses it
    // with a word: nothing is dropped without one.
    QTest::newRow("neither: refused with a word") << "x" << QVariant();
}

void tst_RecordSetGridView::typedNumberInAList()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, reaches);
    // The model takes any number (a rule of its own would bring it into range).
    QList<GridColumn> columns = m_model->columns();
    // This makes the list's editor one that can be typed into, which is checked once it is open.
    columns[1].typedNumbers = true;
    // Code 4 is now listed twice, as "four" and as "4", so a typed "4" is an entry's text as well
    // as a number.
    columns[1].items << GridValueItem { 4, QStringLiteral("4") }
                     << GridValueItem { 60, QStringLiteral("sixty") };
    m_model->setColumns(columns);
    const QModelIndex code = m_model->index(1, 1);
    m_grid->setCurrentIndex(code);
    m_grid->edit(code);
    QComboBox *list = nullptr;
    QTRY_VERIFY(list = qobject_cast<QComboBox *>(m_grid->openEditor()));
    QVERIFY(list->isEditable());
    list->lineEdit()->selectAll();
    QTest::keyClicks(list->lineEdit(), typed);
    // Created after the typing and before the commit, so it counts only what the commit refuses.
    QSignalSpy refused(m_model, &RecordSetModel::editRefused);
    // The refusal is told in a box, as a page tells it: a refusal told keeps
    // the operator's text in the open cell for mending.
    const ScriptedMessageBoxService boxes;
    const QMetaObject::Connection tell = connect(m_model, &RecordSetModel::editRefused, this,
        [](int, int, const QString &message) { MessageBoxService::instance()->messageBox(message); });
    // The model and the test object both outlive this function, so the connection has to be cut
    // here. Declared after the scripted service, the guard runs before that service is gone.
    const auto untell = qScopeGuard([tell] { QObject::disconnect(tell); });
    QCOMPARE(m_grid->commitPendingEdit(), reaches.isValid());
    // This role gives the code behind the cell and not its text. After a refusal it is still 4,
    // the code that row 1 started with.
    QCOMPARE(m_model->index(1, 1).data(RecordSetModel::StoredValueRole).toInt(),
        reaches.isValid() ? reaches.toInt() : 4);
    QCOMPARE(refused.size(), reaches.isValid() ? 0 : 1);
    if (!reaches.isValid())
        QVERIFY(!refused.first().at(2).toString().isEmpty());
}

void tst_RecordSetGridView::typedBeyondAPlainList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    // The cell holds 4; the list offers 1 to 128 by number.
    QTest::newRow("a number in the list") << "13" << 13;
    QTest::newRow("one digit") << "7" << 7;
    QTest::newRow("the last entry") << "128" << 128;
    // The first two keys match entry 20, but "200" begins no entry, so the cell goes back to 4 and
    // does not keep 20.
    QTest::newRow("above the list, though 20 begins it") << "200" << 4;
    QTest::newRow("above the list, though 12 begins it") << "129" << 4;
    QTest::newRow("four digits") << "1000" << 4;
    QTest::newRow("no entry begins with it") << "x" << 4;
}

// A closed list typed into searches its entries; a typed text that begins
// no entry leaves the cell as it was, never on the entry its first keys
// matched.
void tst_RecordSetGridView::typedBeyondAPlainList()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QList<GridColumn> columns = m_model->columns();
    columns[1].items.clear();
    // Number and text are the same here, so what is typed can be compared with the stored code
    // directly.
    for (int n = 1; n <= 128; ++n)
        columns[1].items << GridValueItem { n, QString::number(n) };
    m_model->setColumns(columns);
    m_grid->activateWindow();
    const QModelIndex code = m_model->index(1, 1);
    m_grid->setCurrentIndex(code);
    m_grid->edit(code);
    QComboBox *list = nullptr;
    QTRY_VERIFY(list = qobject_cast<QComboBox *>(m_grid->openEditor()));
    // Without typedNumbers the list has no text field: the keys go to the list itself, which
    // searches for an entry.
    QVERIFY(!list->isEditable());
    QCOMPARE(list->currentText(), QStringLiteral("4"));
    QTest::keyClicks(list, typed);
    // A text that matches nothing counts as no change and not as a refusal, so the commit
    // succeeds.
    QVERIFY(m_grid->commitPendingEdit());
    QCOMPARE(m_model->index(1, 1).data(RecordSetModel::StoredValueRole).toInt(), stored);
}

void tst_RecordSetGridView::editors_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("editorClass");
    QTest::newRow("time") << 2 << "NullableTimeEdit";
    QTest::newRow("date: a month calendar under the cell") << 3 << "QDateEdit";
    QTest::newRow("list over the cell") << 1 << "QComboBox";
}

void tst_RecordSetGridView::editors()
{
    QFETCH(int, column);
    QFETCH(QString, editorClass);
    m_grid->activateWindow();
    const QModelIndex cell = m_model->index(1, column);
    m_grid->setCurrentIndex(cell);
    m_grid->edit(cell);
    QWidget *editor = QApplication::focusWidget();
    QTRY_VERIFY(editor = QApplication::focusWidget());
    // The focus may sit on a part inside the editor, so this climbs to the widget placed directly
    // on the viewport. If there is none, the loop ends on null and the next check fails.
    while (editor && editor->parentWidget() != m_grid->viewport())
        editor = editor->parentWidget();
    QVERIFY(editor);
    // The exact class is compared, so a plain base class editor would not pass.
    QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), editorClass);
    // Over the cell.
    QVERIFY(m_grid->visualRect(cell).intersects(editor->geometry()));
    if (auto *time = qobject_cast<NullableTimeEdit *>(editor)) {
        // AlarmTime was inserted as NULL, and the editor opens empty instead of showing some time.
        QVERIFY(time->value().isNull());
        time->setText(QStringLiteral("7:05 pm"));
        QTest::keyClick(time, Qt::Key_Return);
        QTRY_COMPARE(m_model->data(cell).toString(), QStringLiteral("7:05 PM"));
        // The cell shows the time in its own format, while the record set holds a real time: 7:05
        // PM is 19:05.
        QCOMPARE(m_rs->value(QStringLiteral("AlarmTime")).toDateTime().time(), QTime(19, 5));
        // Emptied, the time is Null again.
        m_grid->edit(cell);
        NullableTimeEdit *again = nullptr;
        QTRY_VERIFY(again = qobject_cast<NullableTimeEdit *>(QApplication::focusWidget()));
        QCOMPARE(again->text(), QStringLiteral("7:05 PM"));
        again->clear();
        QTest::keyClick(again, Qt::Key_Return);
        // Clearing the text stores Null, which reads back as an empty string.
        QTRY_VERIFY(m_rs->value(QStringLiteral("AlarmTime")).toString().isEmpty());
    } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        QVERIFY(date->calendarPopup());
        date->setDate(QDate(2027, 3, 4));
        QTest::keyClick(date, Qt::Key_Return);
        // Shown with the month first: 4 March 2027 is 3/4/2027.
        QTRY_COMPARE(m_model->data(cell).toString(), QStringLiteral("3/4/2027"));
        QCOMPARE(m_rs->value(QStringLiteral("Day")).toDateTime().date(), QDate(2027, 3, 4));
    } else if (auto *list = qobject_cast<QComboBox *>(editor)) {
        QCOMPARE(list->currentText(), QStringLiteral("four"));
        // Entry 2 of the column's list is "six", so the stored code goes from 4 to 6.
        list->setCurrentIndex(2);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(m_rs->value(QStringLiteral("Code")).toInt(), 6);
    }
}

void tst_RecordSetGridView::dialogColumn()
{
    QList<GridColumn> columns = m_model->columns();
    QVariant asked;
    // The column's dialog takes the place of an editor. It is handed the stored value and returns
    // the new one, or nullopt when cancelled.
    columns[4].dialog = [&asked](QWidget *, const QVariant &stored) -> std::optional<QVariant> {
        asked = stored;
        if (stored.toString() == QLatin1String("zone 2"))
            return std::nullopt; // cancelled
        return QVariant(QStringLiteral("00012C"));
    };
    m_model->setColumns(columns);
    m_grid->edit(m_model->index(0, 4));
    // Checked without waiting: edit() has already run the dialog when it returns.
    QCOMPARE(asked.toString(), QStringLiteral("zone 1"));
    QCOMPARE(m_model->data(m_model->index(0, 4)).toString(), QStringLiteral("00012C"));
    // Up to here the new value was only pending in the model; the commit writes it to the row.
    QVERIFY(m_grid->commitPendingEdit());
    QCOMPARE(m_rs->value(QStringLiteral("Notes")).toString(), QStringLiteral("00012C"));

    m_grid->setCurrentIndex(m_model->index(1, 4));
    m_grid->edit(m_model->index(1, 4));
    QCOMPARE(asked.toString(), QStringLiteral("zone 2"));
    // A cancelled dialog leaves no edit behind, so there is nothing to write for this row.
    QVERIFY(!m_model->hasPendingEdit());
}

void tst_RecordSetGridView::rowsOwnList()
{
    // Both cells are in one column; the text comes from the list of each row, and only row 0 has
    // its own.
    QCOMPARE(m_model->data(m_model->index(0, 1)).toString(), QStringLiteral("only two"));
    QCOMPARE(m_model->data(m_model->index(1, 1)).toString(), QStringLiteral("four"));
    m_grid->activateWindow();
    m_grid->setCurrentIndex(m_model->index(0, 1));
    m_grid->edit(m_model->index(0, 1));
    QComboBox *list = nullptr;
    QTRY_VERIFY(list = qobject_cast<QComboBox *>(QApplication::focusWidget()));
    // The editor is filled from the same row's list, so the three entries of the column are not on
    // offer here.
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->currentText(), QStringLiteral("only two"));
    // A code the row does not offer is refused.
    QVERIFY(!m_model->setData(m_model->index(0, 1), 6, Qt::EditRole));
}

void tst_RecordSetGridView::unofferedCode_data()
{
    QTest::addColumn<GridColumn::Unoffered>("policy");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("editorText");
    // The cell shows the bare code, but the editor stays blank, since no entry stands for 10.
    QTest::newRow("keep shown: the code") << GridColumn::Unoffered::KeepShown << "10"
                                          << "";
    QTest::newRow("show none") << GridColumn::Unoffered::ShowNone << ""
                               << "";
    // Here cell and editor agree: both show a word in place of the code.
    QTest::newRow("show unknown") << GridColumn::Unoffered::ShowUnknown << "Unknown"
                                  << "Unknown";
}

void tst_RecordSetGridView::unofferedCode()
{
    QFETCH(GridColumn::Unoffered, policy);
    QFETCH(QString, shown);
    QFETCH(QString, editorText);
    QList<GridColumn> columns = m_model->columns();
    columns[1].unoffered = policy;
    m_model->setColumns(columns);
    // Row 4 holds code 10, which the list lacks.
    const QModelIndex cell = m_model->index(4, 1);
    QCOMPARE(m_model->data(cell).toString(), shown);
    m_grid->activateWindow();
    m_grid->setCurrentIndex(cell);
    m_grid->edit(cell);
    QComboBox *list = nullptr;
    QTRY_VERIFY(list = qobject_cast<QComboBox *>(QApplication::focusWidget()));
    QCOMPARE(list->currentText(), editorText);
    // Leaving the cell untouched keeps the stored code.
    QTest::keyClick(list, Qt::Key_Return);
    // Waits until the cell has lost its editor and the focus has moved on, as the closing happens
    // after the key.
    QTRY_VERIFY(!m_grid->indexWidget(cell) && QApplication::focusWidget() != list);
    QVERIFY(m_grid->commitPendingEdit());
    QCOMPARE(m_rs->value(QStringLiteral("Code")).toInt(), 10);
    // Unmodified means that the row was not touched at all, not that 10 was written over 10.
    QCOMPARE(m_rs->status(), RecordSet::RowStatus::Unmodified);
}

void tst_RecordSetGridView::scrollHidesTheList_data()
{
    QTest::addColumn<int>("frozen");
    QTest::addColumn<Qt::Orientation>("direction");
    QTest::newRow("down") << 0 << Qt::Vertical;
    QTest::newRow("sideways") << 0 << Qt::Horizontal;
    // With two fixed columns, column 1 belongs to the fixed view, which then holds the editor.
    QTest::newRow("down, list in the fixed columns") << 2 << Qt::Vertical;
    QTest::newRow("sideways, list in the fixed columns") << 2 << Qt::Horizontal;
}

void tst_RecordSetGridView::scrollHidesTheList()
{
    QFETCH(int, frozen);
    QFETCH(Qt::Orientation, direction);
    m_grid->setFrozenColumnCount(frozen);
    // Small enough to scroll both ways.
    m_grid->resize(260, 110);
    m_grid->activateWindow();
    // Each view opens editors on its own viewport, so the edit has to be started on the view that
    // shows the column.
    QAbstractItemView *owner
        = frozen > 1 ? static_cast<QAbstractItemView *>(m_grid->frozenView()) : m_grid.get();
    const QModelIndex cell = m_model->index(1, 1);
    owner->setCurrentIndex(cell);
    owner->edit(cell);
    QComboBox *found = nullptr;
    QTRY_VERIFY(found = qobject_cast<QComboBox *>(QApplication::focusWidget()));
    QCOMPARE(found->parentWidget(), owner->viewport());
    // Scrolling destroys the list and its popup; these pointers turn null then, so they can still
    // be asked afterwards.
    const QPointer<QComboBox> list = found;
    const QPointer<QAbstractItemView> entries = list->view();
    list->showPopup();
    QTRY_VERIFY(entries->isVisible());
    // An entry only highlighted, not clicked.
    list->setCurrentIndex(2);

    // The main grid's bars are used in each case. Even a sideways scroll, which leaves the fixed
    // columns in place, has to close a list that is open there.
    QScrollBar *bar = direction == Qt::Vertical ? m_grid->verticalScrollBar() : m_grid->horizontalScrollBar();
    // If everything fitted, setting the bar would scroll nothing and the checks below would prove
    // nothing.
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    // The list has to be out of sight as soon as the bar has moved; the widget itself may be
    // deleted a little later, which is waited for below.
    QVERIFY(!entries || !entries->isVisible());
    QVERIFY(!list || !list->isVisible());
    QTRY_VERIFY(!list);
    QVERIFY(!m_model->hasPendingEdit());
    QVERIFY(m_grid->commitPendingEdit());
    QCOMPARE(m_rs->absolutePosition(), 1);
    // The entry highlighted in the list was 6, but it was never chosen, so closing the list drops
    // it and the row keeps 4.
    QCOMPARE(m_rs->value(QStringLiteral("Code")).toInt(), 4);
    QCOMPARE(m_rs->status(), RecordSet::RowStatus::Unmodified);

    // Another cell's editor outlives a scroll with what was typed.
    bar->setValue(0);
    const QModelIndex notes = m_model->index(1, 4);
    m_grid->setCurrentIndex(notes);
    m_grid->edit(notes);
    // Column 4 is never among the fixed ones here, so its editor is found on the main grid.
    const QPointer<QLineEdit> line = qobject_cast<QLineEdit *>(m_grid->indexWidget(notes));
    QVERIFY(line);
    line->setText(QStringLiteral("kept"));
    // Scrolled away and back: a text editor has to survive this with its text, unlike a list.
    bar->setValue(bar->maximum());
    bar->setValue(0);
    QCoreApplication::processEvents();
    QVERIFY(line);
    // The surviving editor still belongs to its cell, so the commit finds the text and writes it.
    QVERIFY(m_grid->commitPendingEdit());
    QCOMPARE(m_rs->value(QStringLiteral("Notes")).toString(), QStringLiteral("kept"));
}

QTEST_MAIN(tst_RecordSetGridView)
#include "tst_RecordSetGridView.moc"

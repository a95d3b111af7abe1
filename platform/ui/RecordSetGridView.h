#pragma once

#include "RecordSetModel.h"

#include <QPointer>
#include <QTableView>

class RecordSetGridDelegate;

// The data-bound grid: a table view over a RecordSetModel whose current row
// follows the record set's cursor and moves it, whose header click sorts the
// record set (keeping the horizontal scroll position), and which can write
// an edit still open in a cell into the record set (commitPendingEdit).
//
// With record selectors (setRecordSelectors) the operator selects whole
// rows, several with Ctrl or Shift; selectedBookmarks() names them in the
// order they were selected. Enter in a cell commits the edit into the row.
//
// The first columns can be held fixed at the left (setFrozenColumnCount)
// while the others scroll beside them.
//
// The header (RecordSetGridHeader) shows every caption whole: it chooses
// the columns' first widths, wraps a caption that a narrower width does not
// hold, and keeps the widths the operator drags; the fixed columns' header
// is always as tall as the scrolling one.
//
// A list open over a cell is hidden, writing nothing, when the grid scrolls
// (either way): it would otherwise stand over a cell it no longer belongs to.
//
// A cell whose entry the model refused stays open with the typed text (the
// operator was told why while the editor still stood, in a box belonging to
// the grid's window), and the grid stays on it: the operator mends the entry
// or takes it back with Escape. While the cell holds it the grid does not
// move: an arrow key, a click on another cell or a header click offers the
// entry again (and the operator is told again), so a command never acts on
// a row other than the one the grid shows. A refusal that tells nothing
// takes the entry back at once.
class RecordSetGridView : public QTableView
{
    Q_OBJECT

public:
    explicit RecordSetGridView(QWidget *parent = nullptr);

    void setRecordSetModel(RecordSetModel *model);
    RecordSetModel *recordSetModel() const { return m_model; }

    // What a commit does with a cell that still holds an entry refused before.
    enum class HeldRefusal {
        KeepQuiet, // refused again without a word (the program commits, not the operator)
        TellAgain, // offered again, so the operator is told again (the operator's own action)
    };
    // Commits an open cell editor into the pending row edit, then writes the
    // pending row edit into the record set. False when the cell's entry or
    // the record set refused it (the refused cell stays open, and once its
    // message is closed the keyboard focus is in it with the entry selected).
    bool commitPendingEdit(HeldRefusal held = HeldRefusal::KeepQuiet);
    // An open cell holds an entry that was refused.
    bool holdsRefusedEntry() const;
    // The open cell editor (of either view), nullptr when none is open.
    QWidget *openEditor() const;
    // The header click on column: sort, keeping the operator's place.
    void sortByHeader(int column);

    // Row headers that select whole rows; several when allowed.
    void setRecordSelectors(bool on, bool severalRows = true);
    // The selected rows' bookmarks, in the order they were selected.
    QList<RecordSet::Bookmark> selectedBookmarks() const;

    int frozenColumnCount() const { return m_frozenCount; }
    void setFrozenColumnCount(int count);
    // The view that shows the fixed columns (nullptr while none are fixed).
    QTableView *frozenView() const { return m_frozen; }

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

Q_SIGNALS:
    void headerClicked(int column);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    friend class FrozenColumnsView;
    // Both views' commit and close: true when the view should go on as usual.
    bool mayCommit(RecordSetGridDelegate *delegate, QWidget *editor);
    bool mayClose(QAbstractItemView *view, RecordSetGridDelegate *delegate, QWidget *editor,
        QAbstractItemDelegate::EndEditHint hint);
    // Commits the open editor of one view; false when its entry was refused.
    bool commitOpenEditor(QAbstractItemView *view, RecordSetGridDelegate *delegate, HeldRefusal held);
    // The operator moves off the open cell (an arrow key, a click on another
    // cell or a header): its entry is committed first, told again when it
    // was refused before. False keeps the operator in the cell.
    bool mayLeaveOpenCell();
    // A press of one of the views at pos: true when it is on another cell
    // than the open one, or off the cells.
    bool leavesOpenCell(QAbstractItemView *view, QPoint pos) const;
    // Either view's mouse press: true (the press taken) when it would leave
    // the open cell and the cell's entry keeps the operator there.
    bool pressKeepsOpenCell(QAbstractItemView *view, QMouseEvent *event);
    // Moves the current cell (and its row, where rows are selected).
    void setCurrentCell(const QModelIndex &cell);
    void hideOpenList();
    void hideFrozenOpenList();
    void updateFrozenView();
    void updateFrozenGeometry();
    int frozenWidth() const;
    void followRecordSet(int row);
    void followView(const QModelIndex &current, const QModelIndex &previous);
    void followSelection(const QItemSelection &selected, const QItemSelection &deselected);

    QPointer<RecordSetModel> m_model;
    RecordSetGridDelegate *m_delegate;
    // The fixed columns' view has a delegate of its own: a delegate's commit
    // and close signals go to every view that uses it.
    RecordSetGridDelegate *m_frozenDelegate = nullptr;
    QTableView *m_frozen = nullptr;
    int m_frozenCount = 0;
    bool m_syncing = false;
    QList<RecordSet::Bookmark> m_selectionOrder;
};

#include "RecordSetGridView.h"

#include "MessageBoxService.h"
#include "RecordSetGridDelegate.h"
#include "RecordSetGridHeader.h"
#include "RecordSetModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

// The view of the fixed columns: a plain table view whose cell commits and
// closes go through the grid's own rules.
class FrozenColumnsView : public QTableView
{
public:
    FrozenColumnsView(RecordSetGridView *grid, RecordSetGridDelegate *delegate)
        : QTableView(grid)
        , m_grid(grid)
        , m_delegate(delegate)
    {
    }

    void commitEditor(QWidget *editor) { commitData(editor); }
    void refreshGeometries() { updateGeometries(); }
    void closeEditorNow(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
    {
        closeEditor(editor, hint);
    }

protected:
    void commitData(QWidget *editor) override
    {
        if (!m_grid->mayCommit(m_delegate, editor))
            return;
        const MessageBoxService::ParentScope scope(this);
        QTableView::commitData(editor);
    }
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        if (m_grid->mayClose(this, m_delegate, editor, hint))
            QTableView::closeEditor(editor, hint);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (!m_grid->pressKeepsOpenCell(this, event))
            QTableView::mousePressEvent(event);
    }

private:
    RecordSetGridView *m_grid;
    RecordSetGridDelegate *m_delegate;
};

namespace
{
// A header press selects nothing: the header sorts, and the current row stays.
void headerSelectsNothing(QTableView *view)
{
    QObject::disconnect(view->horizontalHeader(), SIGNAL(sectionPressed(int)), view, nullptr);
    QObject::disconnect(view->horizontalHeader(), SIGNAL(sectionEntered(int)), view, nullptr);
}
} // namespace

RecordSetGridView::RecordSetGridView(QWidget *parent)
    : QTableView(parent)
    , m_delegate(new RecordSetGridDelegate(this))
{
    setHorizontalHeader(new RecordSetGridHeader(RecordSetGridHeader::Widths::FitCaptions, this));
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    headerSelectsNothing(this);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        sortByHeader(column);
        Q_EMIT headerClicked(column);
    });
    for (QScrollBar *bar : { verticalScrollBar(), horizontalScrollBar() }) {
        connect(bar, &QAbstractSlider::valueChanged, this, &RecordSetGridView::hideOpenList);
        connect(bar, &QAbstractSlider::valueChanged, this, &RecordSetGridView::hideFrozenOpenList);
    }
}

void RecordSetGridView::hideOpenList()
{
    QComboBox *list = m_delegate->openList();
    if (!list)
        return;
    list->hidePopup();
    // Closed without committing: only a chosen entry writes a value.
    closeEditor(list, QAbstractItemDelegate::NoHint);
}

void RecordSetGridView::hideFrozenOpenList()
{
    QComboBox *list = m_frozenDelegate ? m_frozenDelegate->openList() : nullptr;
    if (!list)
        return;
    list->hidePopup();
    static_cast<FrozenColumnsView *>(m_frozen)->closeEditorNow(list, QAbstractItemDelegate::NoHint);
}

void RecordSetGridView::setRecordSetModel(RecordSetModel *model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    setModel(model);
    if (!model)
        return;
    updateFrozenView();
    connect(model, &RecordSetModel::currentRowChanged, this, &RecordSetGridView::followRecordSet);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &RecordSetGridView::followView);
    connect(
        selectionModel(), &QItemSelectionModel::selectionChanged, this, &RecordSetGridView::followSelection);
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_selectionOrder.clear(); });
    // The selection model is replaced with every model reset of a new model only;
    // keep following after a reset too.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { followRecordSet(m_model->currentRow()); });
    followRecordSet(model->currentRow());
}

void RecordSetGridView::followRecordSet(int row)
{
    if (m_syncing || !m_model)
        return;
    m_syncing = true;
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
    } else {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        const QModelIndex index = m_model->index(row, qMax(0, column));
        if (currentIndex() != index)
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    m_syncing = false;
}

void RecordSetGridView::followView(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_syncing || !m_model || !current.isValid() || current.row() == previous.row())
        return;
    // A move taken back while it was announced (a refused cell keeps the grid on its row).
    if (current != selectionModel()->currentIndex())
        return;
    m_syncing = true;
    m_model->setCurrentRow(current.row());
    m_syncing = false;
}

void RecordSetGridView::setRecordSelectors(bool on, bool severalRows)
{
    verticalHeader()->setVisible(on);
    updateGeometries();
    if (on) {
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(
            severalRows ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    } else {
        setSelectionBehavior(QAbstractItemView::SelectItems);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }
}

void RecordSetGridView::followSelection(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (!m_model)
        return;
    Q_UNUSED(deselected);
    // Forget every row no longer selected, whatever the notice named: a row
    // left in the list would keep its old place when it is selected again.
    // (The notice leaves out cells that are not selectable, and the current
    // row's first selection may be a single cell.)
    m_selectionOrder.removeIf([this](RecordSet::Bookmark bookmark) {
        const int row = m_model->rowOf(bookmark);
        return row < 0 || !selectionModel()->rowIntersectsSelection(row, {});
    });
    // Rows selected together (a Shift range) count from the top.
    QList<int> rows;
    for (const QItemSelectionRange &range : selected) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (!rows.contains(row))
                rows << row;
        }
    }
    for (int row : std::as_const(rows)) {
        const RecordSet::Bookmark bookmark = m_model->bookmarkAt(row);
        if (bookmark != RecordSet::NoBookmark && !m_selectionOrder.contains(bookmark))
            m_selectionOrder << bookmark;
    }
}

QList<RecordSet::Bookmark> RecordSetGridView::selectedBookmarks() const
{
    QList<RecordSet::Bookmark> result;
    if (!m_model || !selectionModel())
        return result;
    for (RecordSet::Bookmark bookmark : m_selectionOrder) {
        const int row = m_model->rowOf(bookmark);
        if (row >= 0 && selectionModel()->isRowSelected(row, {}))
            result << bookmark;
    }
    return result;
}

void RecordSetGridView::commitData(QWidget *editor)
{
    if (!mayCommit(m_delegate, editor))
        return;
    const MessageBoxService::ParentScope scope(this);
    QTableView::commitData(editor);
}

void RecordSetGridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (!mayClose(this, m_delegate, editor, hint))
        return;
    QTableView::closeEditor(editor, hint);
    // Enter commits the cell into the row at once.
    if (hint == QAbstractItemDelegate::SubmitModelCache && m_model)
        m_model->commitPendingEdit();
}

bool RecordSetGridView::mayCommit(RecordSetGridDelegate *delegate, QWidget *editor)
{
    // The operator has been told about this very text: it is not offered again.
    return !delegate->holdsRefusedEntry(editor);
}

bool RecordSetGridView::mayClose(QAbstractItemView *view, RecordSetGridDelegate *delegate, QWidget *editor,
    QAbstractItemDelegate::EndEditHint hint)
{
    if (hint == QAbstractItemDelegate::RevertModelCache) {
        // Escape takes the refused entry back.
        delegate->clearRefusal();
        return true;
    }
    if (!delegate->holdsRefusedEntry(editor))
        return true;
    // The grid stays on the refused cell, whatever was clicked meanwhile.
    const QModelIndex cell = delegate->openIndex();
    if (cell.isValid() && selectionModel() && selectionModel()->currentIndex() != cell)
        setCurrentCell(cell);
    if (delegate->takeFreshRefusal(editor)) {
        view->setFocus(Qt::OtherFocusReason);
        editor->setFocus(Qt::OtherFocusReason);
        RecordSetGridDelegate::selectEntry(editor);
    }
    return false;
}

bool RecordSetGridView::commitOpenEditor(
    QAbstractItemView *view, RecordSetGridDelegate *delegate, HeldRefusal held)
{
    QWidget *editor = delegate ? delegate->openEditor() : nullptr;
    if (!editor)
        return true;
    if (delegate->holdsRefusedEntry(editor)) {
        if (held == HeldRefusal::KeepQuiet)
            return false;
        // Offered again: the model refuses it again, and says why.
        delegate->clearRefusal();
    }
    auto *frozen = view == this ? nullptr : static_cast<FrozenColumnsView *>(view);
    if (frozen)
        frozen->commitEditor(editor);
    else
        commitData(editor);
    if (delegate->holdsRefusedEntry(editor)) {
        mayClose(view, delegate, editor, QAbstractItemDelegate::NoHint);
        return false;
    }
    if (frozen)
        frozen->closeEditorNow(editor, QAbstractItemDelegate::NoHint);
    else
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool RecordSetGridView::holdsRefusedEntry() const
{
    return m_delegate->holdsRefusedEntry(m_delegate->openEditor())
        || (m_frozenDelegate && m_frozenDelegate->holdsRefusedEntry(m_frozenDelegate->openEditor()));
}

QWidget *RecordSetGridView::openEditor() const
{
    if (QWidget *editor = m_delegate->openEditor())
        return editor;
    return m_frozenDelegate ? m_frozenDelegate->openEditor() : nullptr;
}

bool RecordSetGridView::commitPendingEdit(HeldRefusal held)
{
    if (!commitOpenEditor(this, m_delegate, held) || !commitOpenEditor(m_frozen, m_frozenDelegate, held))
        return false;
    return m_model ? m_model->commitPendingEdit() : true;
}

void RecordSetGridView::sortByHeader(int column)
{
    if (!m_model)
        return;
    // A refused cell keeps the rows where they are.
    if (!mayLeaveOpenCell())
        return;
    const int scroll = horizontalScrollBar()->value();
    // The re-sort sets the rows afresh: the grid stands on the same row
    // (wherever it went) and in the operator's column again, not the first.
    const int currentColumn = currentIndex().isValid() ? currentIndex().column() : -1;
    m_model->toggleSort(column);
    const QModelIndex after = currentIndex();
    if (currentColumn >= 0 && after.isValid() && after.column() != currentColumn)
        setCurrentCell(m_model->index(after.row(), currentColumn));
    horizontalScrollBar()->setValue(scroll);
}

void RecordSetGridView::setFrozenColumnCount(int count)
{
    m_frozenCount = qMax(0, count);
    if (m_frozenCount > 0 && !m_frozen) {
        m_frozenDelegate = new RecordSetGridDelegate(this);
        m_frozen = new FrozenColumnsView(this, m_frozenDelegate);
        // Shows the same captions as the scrolling header, at its widths.
        m_frozen->setHorizontalHeader(new RecordSetGridHeader(RecordSetGridHeader::Widths::Given, m_frozen));
        headerSelectsNothing(m_frozen);
        m_frozen->setObjectName(QStringLiteral("frozenColumns"));
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->verticalHeader()->hide();
        m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_frozen->horizontalHeader()->setSectionsClickable(true);
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollMode(ScrollPerPixel);
        // No frame of its own and never scrolled sideways: a frame or an
        // offset would show part of a column the fixed view hides.
        m_frozen->setFrameShape(QFrame::NoFrame);
        connect(m_frozen->horizontalScrollBar(), &QAbstractSlider::valueChanged, m_frozen, [this](int value) {
            if (value != 0)
                m_frozen->horizontalScrollBar()->setValue(0);
        });
        m_frozen->setItemDelegate(m_frozenDelegate);
        m_frozen->setEditTriggers(editTriggers());
        setHorizontalScrollMode(ScrollPerPixel);
        setVerticalScrollMode(ScrollPerPixel);
        viewport()->stackUnder(m_frozen);
        connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
            // The width now, not the one announced: the header may have widened
            // the section again while the announcement went round.
            if (m_frozen && section < m_frozenCount) {
                m_frozen->setColumnWidth(section, columnWidth(section));
                updateFrozenGeometry();
            }
        });
        connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
            if (m_frozen)
                m_frozen->setRowHeight(section, size);
        });
        connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
            sortByHeader(column);
            Q_EMIT headerClicked(column);
        });
    }
    updateFrozenView();
}

void RecordSetGridView::updateFrozenView()
{
    if (!m_frozen)
        return;
    m_frozen->setVisible(m_frozenCount > 0);
    if (m_frozen->model() != model()) {
        m_frozen->setModel(model());
        if (model())
            m_frozen->setSelectionModel(selectionModel());
    }
    if (model()) {
        for (int c = 0; c < model()->columnCount(); ++c) {
            m_frozen->setColumnHidden(c, c >= m_frozenCount);
            if (c < m_frozenCount)
                m_frozen->setColumnWidth(c, columnWidth(c));
        }
    }
    updateFrozenGeometry();
}

int RecordSetGridView::frozenWidth() const
{
    int width = 0;
    for (int c = 0; c < m_frozenCount && model() && c < model()->columnCount(); ++c)
        width += columnWidth(c);
    return width;
}

void RecordSetGridView::updateFrozenGeometry()
{
    if (!m_frozen || m_frozenCount == 0)
        return;
    // Both headers equally tall, however the captions wrap.
    const int headerHeight = horizontalHeader()->isVisible() ? horizontalHeader()->height()
                                                             : horizontalHeader()->sizeHint().height();
    if (m_frozen->horizontalHeader()->height() != headerHeight) {
        m_frozen->horizontalHeader()->setFixedHeight(headerHeight);
        static_cast<FrozenColumnsView *>(m_frozen)->refreshGeometries();
    }
    // Exactly over the fixed columns of the scrolling view, right of the
    // record selectors (wherever they stand now, or none when hidden).
    const QRect cells = viewport()->geometry();
    const int header = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    m_frozen->setGeometry(
        cells.x(), cells.y() - header, qMin(frozenWidth(), cells.width()), cells.height() + header);
}

void RecordSetGridView::updateGeometries()
{
    QTableView::updateGeometries();
    updateFrozenGeometry();
}

void RecordSetGridView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

QModelIndex RecordSetGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Tab goes from cell to cell, and on from the last cell to the page's next
    // control (Shift+Tab from the first cell to the one before): the grid
    // never keeps the operator going round its cells.
    if ((cursorAction == MoveNext || cursorAction == MovePrevious) && model()) {
        const QModelIndex at = currentIndex();
        int edgeColumn = -1;
        const int columns = model()->columnCount(rootIndex());
        for (int k = 0; k < columns; ++k) {
            const int c = cursorAction == MoveNext ? columns - 1 - k : k;
            if (!isColumnHidden(c)) {
                edgeColumn = c;
                break;
            }
        }
        const int edgeRow = cursorAction == MoveNext ? model()->rowCount(rootIndex()) - 1 : 0;
        if (!at.isValid() || (at.row() == edgeRow && at.column() == edgeColumn))
            return {};
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void RecordSetGridView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (m_frozen && m_frozenCount > 0 && index.column() < m_frozenCount) {
        // The fixed columns are always in sight: only the row needs scrolling.
        const int horizontal = horizontalScrollBar()->value();
        QTableView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(horizontal);
        return;
    }
    QTableView::scrollTo(index, hint);
    // A cell scrolled into sight stands right of the fixed columns, never under them.
    if (m_frozen && m_frozenCount > 0 && index.isValid() && index.column() >= m_frozenCount) {
        const int left = visualRect(index).left();
        if (left < frozenWidth())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - frozenWidth());
    }
}

bool RecordSetGridView::mayLeaveOpenCell()
{
    return commitOpenEditor(this, m_delegate, HeldRefusal::TellAgain)
        && commitOpenEditor(m_frozen, m_frozenDelegate, HeldRefusal::TellAgain);
}

bool RecordSetGridView::leavesOpenCell(QAbstractItemView *view, QPoint pos) const
{
    QWidget *editor = openEditor();
    if (!editor)
        return false;
    const RecordSetGridDelegate *delegate
        = m_delegate->openEditor() == editor ? m_delegate : m_frozenDelegate;
    const QModelIndex pressed = view->indexAt(pos);
    return !pressed.isValid() || pressed != delegate->openIndex();
}

void RecordSetGridView::keyPressEvent(QKeyEvent *event)
{
    // A key that moves the grid comes here from an open cell only when the
    // cell's editor did not take it (up and down, page keys): the cell's
    // entry is committed before the grid moves, and a refused one keeps the
    // grid where it is.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (openEditor() && !mayLeaveOpenCell()) {
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void RecordSetGridView::mousePressEvent(QMouseEvent *event)
{
    if (!pressKeepsOpenCell(this, event))
        QTableView::mousePressEvent(event);
}

bool RecordSetGridView::pressKeepsOpenCell(QAbstractItemView *view, QMouseEvent *event)
{
    if (!leavesOpenCell(view, event->position().toPoint()) || mayLeaveOpenCell())
        return false;
    event->accept();
    return true;
}

void RecordSetGridView::setCurrentCell(const QModelIndex &cell)
{
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (selectionBehavior() == SelectRows)
        flags |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(cell, flags);
}

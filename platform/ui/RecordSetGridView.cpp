#include "RecordSetGridView.h"

#include "RecordSetGridDelegate.h"
#include "RecordSetModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>

RecordSetGridView::RecordSetGridView(QWidget *parent)
    : QTableView(parent)
    , m_delegate(new RecordSetGridDelegate(this))
{
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        sortByHeader(column);
        Q_EMIT headerClicked(column);
    });
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, &RecordSetGridView::hideOpenList);
    connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, this, &RecordSetGridView::hideOpenList);
}

void RecordSetGridView::hideOpenList()
{
    QComboBox *list = m_delegate->openList();
    if (!list)
        return;
    list->hidePopup();
    // Closed without committing: only a chosen entry writes a value.
    if (list->parentWidget() == viewport()) {
        closeEditor(list, QAbstractItemDelegate::NoHint);
    } else if (m_frozen && list->parentWidget() == m_frozen->viewport()) {
        // The fixed columns' view is a plain table view: its slot is reached by name.
        QMetaObject::invokeMethod(m_frozen, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, list),
            Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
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
    m_syncing = true;
    m_model->setCurrentRow(current.row());
    m_syncing = false;
}

void RecordSetGridView::setRecordSelectors(bool on, bool severalRows)
{
    verticalHeader()->setVisible(on);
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
    for (const QModelIndex &index : deselected.indexes()) {
        if (!selectionModel()->isRowSelected(index.row(), {}))
            m_selectionOrder.removeAll(m_model->bookmarkAt(index.row()));
    }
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

void RecordSetGridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // Enter commits the cell into the row at once.
    if (hint == QAbstractItemDelegate::SubmitModelCache && m_model)
        m_model->commitPendingEdit();
}

bool RecordSetGridView::commitPendingEdit()
{
    if (QWidget *editor = m_delegate->openEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    return m_model ? m_model->commitPendingEdit() : true;
}

void RecordSetGridView::sortByHeader(int column)
{
    if (!m_model)
        return;
    if (QWidget *editor = m_delegate->openEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    const int scroll = horizontalScrollBar()->value();
    m_model->toggleSort(column);
    horizontalScrollBar()->setValue(scroll);
}

void RecordSetGridView::setFrozenColumnCount(int count)
{
    m_frozenCount = qMax(0, count);
    if (m_frozenCount > 0 && !m_frozen) {
        m_frozen = new QTableView(this);
        m_frozen->setObjectName(QStringLiteral("frozenColumns"));
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->verticalHeader()->hide();
        m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_frozen->horizontalHeader()->setSectionsClickable(true);
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollMode(ScrollPerPixel);
        m_frozen->setItemDelegate(m_delegate);
        m_frozen->setEditTriggers(editTriggers());
        setHorizontalScrollMode(ScrollPerPixel);
        setVerticalScrollMode(ScrollPerPixel);
        viewport()->stackUnder(m_frozen);
        connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
            if (m_frozen && section < m_frozenCount) {
                m_frozen->setColumnWidth(section, size);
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
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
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
    m_frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), frozenWidth(),
        viewport()->height() + horizontalHeader()->height());
}

void RecordSetGridView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

QModelIndex RecordSetGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // Keep a cell that moves under the fixed columns in sight.
    if (m_frozen && m_frozenCount > 0 && cursorAction == MoveLeft && current.column() >= m_frozenCount
        && visualRect(current).topLeft().x() < frozenWidth()) {
        const int newValue
            = horizontalScrollBar()->value() + visualRect(current).topLeft().x() - frozenWidth();
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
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
}

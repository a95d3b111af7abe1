#include "RecordSetGridView.h"

#include "RecordSetGridDelegate.h"
#include "RecordSetModel.h"

#include <QHeaderView>
#include <QScrollBar>

RecordSetGridView::RecordSetGridView(QWidget *parent)
    : QTableView(parent), m_delegate(new RecordSetGridDelegate(this))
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
}

void RecordSetGridView::setRecordSetModel(RecordSetModel *model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    setModel(model);
    if (!model)
        return;
    connect(model, &RecordSetModel::currentRowChanged, this, &RecordSetGridView::followRecordSet);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &RecordSetGridView::followView);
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

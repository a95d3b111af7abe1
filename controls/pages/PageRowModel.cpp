#include "PageRowModel.h"

PageRowModel::PageRowModel(QObject *parent)
    : RecordSetModel(parent)
{
}

void PageRowModel::setComputed(int column, Computed computed)
{
    m_computed.insert(column, std::move(computed));
}

void PageRowModel::setEditedThrough(int column, int storedColumn)
{
    m_through.insert(column, storedColumn);
}

void PageRowModel::setLockedRows(const QList<int> &columns, RowTest locked, const QColor &background)
{
    m_locks << Lock { columns, std::move(locked), background };
}

void PageRowModel::setCheck(int column, Check check)
{
    m_checks.insert(column, std::move(check));
}

void PageRowModel::setAfterWrite(int column, AfterWrite after)
{
    m_after.insert(column, std::move(after));
}

int PageRowModel::columnOfCaption(const QString &caption) const
{
    for (int c = 0; c < columnCount(); ++c) {
        if (column(c).caption.compare(caption, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

bool PageRowModel::isLockedCell(int row, int column, QColor *background) const
{
    for (const Lock &lock : m_locks) {
        if (lock.columns.contains(column) && lock.locked && lock.locked(row)) {
            if (background)
                *background = lock.background;
            return true;
        }
    }
    return false;
}

QVariant PageRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int c = index.column();
    if (role == Qt::BackgroundRole) {
        QColor background;
        if (isLockedCell(index.row(), c, &background) && background.isValid())
            return background;
    }
    if (role == Qt::ToolTipRole && m_tips) {
        const QString text = data(index, Qt::DisplayRole).toString();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    if (const auto through = m_through.constFind(c); through != m_through.constEnd())
        return RecordSetModel::data(this->index(index.row(), through.value()), role);
    if (const auto computed = m_computed.constFind(c); computed != m_computed.constEnd()) {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return computed.value()(index.row());
        return {};
    }
    return RecordSetModel::data(index, role);
}

bool PageRowModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    const int c = index.column();
    const int row = index.row();
    if (isLockedCell(row, c) || isReadOnly())
        return false;
    QVariant edited = value;
    if (role != StoredValueRole) {
        if (const auto check = m_checks.constFind(c); check != m_checks.constEnd()) {
            const std::optional<QVariant> taken = check.value()(row, value);
            if (!taken) {
                Q_EMIT editRefused(row, c, QString());
                return false;
            }
            edited = *taken;
        }
    }
    const int target = m_through.value(c, c);
    if (!RecordSetModel::setData(this->index(row, target), edited, role))
        return false;
    if (target != c)
        Q_EMIT dataChanged(index, index);
    if (const auto after = m_after.constFind(c); after != m_after.constEnd())
        after.value()(row);
    return true;
}

bool PageRowModel::writeStored(int row, const QString &field, const QVariant &stored)
{
    const int c = columnIndex(field);
    if (c < 0)
        return false;
    return RecordSetModel::setData(index(row, c), stored, StoredValueRole);
}

Qt::ItemFlags PageRowModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const int c = index.column();
    if (isLockedCell(index.row(), c))
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (const auto through = m_through.constFind(c); through != m_through.constEnd())
        return RecordSetModel::flags(this->index(index.row(), through.value()));
    return RecordSetModel::flags(index);
}

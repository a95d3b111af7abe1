#include "PageRowModel.h"

#include <stdexcept>

PageRowModel::PageRowModel(QObject *parent)
    : RecordSetModel(parent)
{
}

void PageRowModel::declare(int column, const PageField &field)
{
    if (field.computedText)
        setComputed(column, field.computedText);
    if (!field.storedField.isEmpty()) {
        const int stored = columnIndex(field.storedField);
        if (stored < 0 || stored == column)
            throw std::invalid_argument(QStringLiteral("%1 is edited through %2, which no other column shows")
                                            .arg(field.labelText, field.storedField)
                                            .toStdString());
        setEditedThrough(column, stored);
    }
    for (const PageField::RowLock &lock : field.rowLocks)
        setLockedRows({ column }, lock.test, lock.background);
    if (field.rowBackground)
        setRowBackground(column, field.rowBackground);
    if (field.rowCheck)
        setCheck(column, field.rowCheck);
    if (field.afterWriteRow)
        setAfterWrite(column, field.afterWriteRow);
    if (field.rowItems)
        setRowItems(column, field.rowItems);
    if (field.rowTip)
        setRowTip(column, field.rowTip);
}

void PageRowModel::setRowItems(int column, PageField::RowItems items)
{
    m_items.insert(column, std::move(items));
}

void PageRowModel::setRowBackground(int column, PageField::RowColour colour)
{
    m_backgrounds.insert(column, std::move(colour));
}

void PageRowModel::setRowTip(int column, PageField::RowText tip)
{
    m_rowTips.insert(column, std::move(tip));
}

QList<GridValueItem> PageRowModel::valueItems(int row, int column) const
{
    if (const auto items = m_items.constFind(column); items != m_items.constEnd())
        return items.value()(row);
    return RecordSetModel::valueItems(row, column);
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
        if (const auto colour = m_backgrounds.constFind(c); colour != m_backgrounds.constEnd()) {
            background = colour.value()(index.row());
            if (background.isValid())
                return background;
        }
    }
    if (role == Qt::ToolTipRole) {
        if (const auto tip = m_rowTips.constFind(c); tip != m_rowTips.constEnd()) {
            const QString text = tip.value()(index.row());
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
    }
    if (role == Qt::ToolTipRole && m_tips) {
        const QString text = data(index, Qt::DisplayRole).toString();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    if (const auto through = m_through.constFind(c); through != m_through.constEnd()) {
        // A column that converts shows the other column's stored value its own way.
        const GridColumn &own = column(c);
        if (own.display && (role == Qt::DisplayRole || role == Qt::EditRole))
            return own.displayText(
                RecordSetModel::data(this->index(index.row(), through.value()), StoredValueRole));
        return RecordSetModel::data(this->index(index.row(), through.value()), role);
    }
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
            QString error;
            const std::optional<QVariant> taken = check.value()(row, value, &error);
            if (!taken) {
                Q_EMIT editRefused(row, c, error);
                return false;
            }
            edited = *taken;
        }
    }
    const int target = m_through.value(c, c);
    int targetRole = role;
    if (target != c && role != StoredValueRole && (column(c).parse || column(c).typedText)) {
        // Converted by this column, stored as it is by the other.
        QString error;
        const std::optional<QVariant> stored = column(c).storedValue(edited, &error);
        if (!stored) {
            Q_EMIT editRefused(row, c, error);
            return false;
        }
        edited = *stored;
        targetRole = StoredValueRole;
    }
    if (!RecordSetModel::setData(this->index(row, target), edited, targetRole))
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

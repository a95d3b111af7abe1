/*
 * Adds locking, colour and tips to the partition table. One test, isLockedCell, decides from the
 * column, the row's partition and the global-accounts switch, and data, flags and setData all ask
 * it, so what is coloured, what the view offers and what a write accepts stay in step.
 */
#include "PartitionGeneralModel.h"

#include <QColor>

QColor PartitionGeneralModel::lockedColor()
{
    return QColor(0x00, 0xFF, 0xFF);
}

PartitionGeneralModel::PartitionGeneralModel(QObject *parent)
    : RecordSetModel(parent)
{
}

void PartitionGeneralModel::setGlobalAccounts(bool on)
{
    if (m_globalAccounts == on)
        return;
    m_globalAccounts = on;
    // Both account columns change colour and editability together; an empty table has no cells to
    // announce.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, Account1Column), index(rowCount() - 1, Account2Column));
}

int PartitionGeneralModel::partitionOf(int row) const
{
    // Asks the base class for the stored number, independent of how the cell is displayed.
    return RecordSetModel::data(index(row, PartitionColumn), StoredValueRole).toInt();
}

bool PartitionGeneralModel::isLockedCell(const QModelIndex &index) const
{
    switch (index.column()) {
    case EnabledColumn:
        return partitionOf(index.row()) == 1;
    case Account1Column:
    case Account2Column:
        return m_globalAccounts;
    default:
        return false;
    }
}

QVariant PartitionGeneralModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::BackgroundRole && isLockedCell(index))
        return lockedColor();
    if (role == Qt::ToolTipRole) {
        const char *item = index.column() == EnabledColumn ? "068"
            : index.column() == Account1Column             ? "116"
            : index.column() == Account2Column             ? "117"
                                                           : nullptr;
        // Partition 3 gives 03068 for its Enabled cell and 03116 for the first account.
        if (item)
            return QStringLiteral("0%1%2").arg(partitionOf(index.row())).arg(QLatin1String(item));
        return QStringLiteral(" %1 ").arg(RecordSetModel::data(index, Qt::DisplayRole).toString());
    }
    return RecordSetModel::data(index, role);
}

Qt::ItemFlags PartitionGeneralModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = RecordSetModel::flags(index);
    if (index.isValid() && isLockedCell(index))
        f &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    return f;
}

bool PartitionGeneralModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Flags restrain the view alone; this also stops writes made directly by code.
    if (index.isValid() && isLockedCell(index))
        return false;
    return RecordSetModel::setData(index, value, role);
}

/*
 * Redirects reads, writes and flags of the visible text column to a hidden column in the same row;
 * other cells go straight to the base model. The redirect waits until the hidden column has been
 * added.
 */
#include "MenuOutputModel.h"

MenuOutputModel::MenuOutputModel(QObject *parent)
    : RecordSetModel(parent)
{
    setKeyColumn(QStringLiteral("PartitionNumber"));
}

QVariant MenuOutputModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && index.column() == TextColumn && columnCount() > StoredTextColumn)
        return RecordSetModel::data(storedText(index), role);
    return RecordSetModel::data(index, role);
}

bool MenuOutputModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.isValid() && index.column() == TextColumn && columnCount() > StoredTextColumn) {
        const bool stored = RecordSetModel::setData(storedText(index), value, role);
        // The base call works on the hidden cell, so views showing the visible one are told
        // separately.
        if (stored)
            Q_EMIT dataChanged(index, index);
        return stored;
    }
    return RecordSetModel::setData(index, value, role);
}

Qt::ItemFlags MenuOutputModel::flags(const QModelIndex &index) const
{
    if (index.isValid() && index.column() == TextColumn && columnCount() > StoredTextColumn)
        return RecordSetModel::flags(storedText(index));
    return RecordSetModel::flags(index);
}

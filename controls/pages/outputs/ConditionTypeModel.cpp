#include "ConditionTypeModel.h"

bool ConditionTypeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.isValid() && index.column() == m_typeColumn && role == Qt::EditRole) {
        Q_EMIT typeChosen(index.row(), value);
        return true;
    }
    return RecordSetModel::setData(index, value, role);
}

QVariant ConditionTypeModel::data(const QModelIndex &index, int role) const
{
    // A cell's tip is its text.
    if (role == Qt::ToolTipRole)
        return RecordSetModel::data(index, Qt::DisplayRole);
    return RecordSetModel::data(index, role);
}

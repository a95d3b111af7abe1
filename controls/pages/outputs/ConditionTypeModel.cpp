/*
 * Diverts edits of one column into a signal; others reach PageRowModel.
 */
#include "ConditionTypeModel.h"

bool ConditionTypeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // With the initial column -1 no valid index matches.
    if (index.isValid() && index.column() == m_typeColumn && role == Qt::EditRole) {
        Q_EMIT typeChosen(index.row(), value);
        return true;
    }
    return PageRowModel::setData(index, value, role);
}

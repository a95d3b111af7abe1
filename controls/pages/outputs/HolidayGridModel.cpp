/*
 * Passes writes to the base model and, once a Day or Month write succeeds, emits dateChanged with
 * its row.
 */
#include "HolidayGridModel.h"

bool HolidayGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!RecordSetModel::setData(index, value, role))
        return false;
    const QString &field = column(index.column()).field;
    if (field == QLatin1String("Day") || field == QLatin1String("Month"))
        Q_EMIT dateChanged(index.row());
    return true;
}

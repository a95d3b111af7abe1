/*
 * Lets RecordSetModel store the edit first, so weekdayChanged goes out only for an accepted change
 * to an "Active" field.
 */
#include "ScheduleGridModel.h"

bool ScheduleGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!RecordSetModel::setData(index, value, role))
        return false;
    if (index.isValid() && role != Qt::DisplayRole
        && column(index.column()).field.startsWith(QLatin1String("Active")))
        Q_EMIT weekdayChanged(index.row());
    return true;
}

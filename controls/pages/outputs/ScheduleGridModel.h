#pragma once

#include "platform/ui/RecordSetModel.h"

// The schedule grid's rows of the schedule and action page: it tells the
// page when the operator changed a weekday, so that a one-time schedule's
// note can be shown.
class ScheduleGridModel : public RecordSetModel
{
    Q_OBJECT

public:
    using RecordSetModel::RecordSetModel;

    // The row's Duration (0 one time, 1 weekly), pending edit included.
    int duration(int row) const { return value(row, QStringLiteral("Duration")).toInt(); }

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void weekdayChanged(int row);
};

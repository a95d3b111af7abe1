#pragma once

#include "platform/ui/RecordSetModel.h"

// The holiday grid's rows: it tells the page when a "Day" or "Month" cell
// was changed, so that a day beyond the month's length can be noted.
class HolidayGridModel : public RecordSetModel
{
    Q_OBJECT

public:
    using RecordSetModel::RecordSetModel;

    int month(int row) const { return value(row, QStringLiteral("Month")).toInt(); }
    int day(int row) const { return value(row, QStringLiteral("Day")).toInt(); }

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void dateChanged(int row);
};

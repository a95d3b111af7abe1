#pragma once

#include "platform/ui/RecordSetModel.h"

#include <memory>

// The action grid's rows of the schedule and action page: "Part. #" and
// "Type" are computed. An access code's partition is read from the
// account's access codes: "Not Prog." when the code has no row, "Global"
// for partition 0.
class ActionGridModel : public RecordSetModel
{
    Q_OBJECT

public:
    static constexpr int PartitionColumn = 0;
    static constexpr int TypeColumn = 1;

    explicit ActionGridModel(QObject *parent = nullptr);
    ~ActionGridModel() override;

    // The account's access codes (Id, PartitionNumber); not owned, read through a clone.
    void setAccessCodes(RecordSet *codes);

    QString partitionText(int row) const;
    QString typeText(int row) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::unique_ptr<RecordSet> m_codes;
};

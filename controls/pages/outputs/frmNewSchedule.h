#pragma once

#include "NewSlotDialog.h"

#include <QList>
#include <QSet>

// "New Schedule": chooses the partition and number of a new schedule. It
// opens on the first partition that is not full with its lowest free
// number, and closes on "Add" only for a slot no schedule holds.
class frmNewSchedule : public NewSlotDialog
{
    Q_OBJECT
    Q_PROPERTY(int MaxSchedule READ maxSchedule WRITE setMaxSchedule)
    Q_PROPERTY(int Partition READ partition)
    Q_PROPERTY(int Schedule READ schedule)
    Q_PROPERTY(bool Cancle READ isCancelled)

public:
    explicit frmNewSchedule(QWidget *parent = nullptr);

    int maxSchedule() const { return m_maxSchedule; }
    void setMaxSchedule(int max) { m_maxSchedule = max; }
    // The schedules to check against; the dialog reads a clone.
    void setScheduleRecordSet(RecordSet *rows) { m_rows = rows; }
    int partition() const { return m_partition; }
    int schedule() const { return m_schedule; }

    NumberTranslator *scheduleEntry() const { return m_scheduleEntry; }

    void load() override;
    void add() override;

private:
    // The numbers each partition uses: [p - 1].
    QList<QSet<int>> schedulesByPartition() const;
    void partitionChanged();

    int m_maxSchedule = 0;
    int m_partition = 0;
    int m_schedule = 0;
    bool m_loading = false;
    NumberTranslator *m_scheduleEntry;
};

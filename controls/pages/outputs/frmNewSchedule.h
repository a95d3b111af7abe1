#pragma once

#include <QDialog>
#include <QPointer>

class NumberTranslator;
class QPushButton;
class RecordSet;

// "New Schedule": chooses the partition and number of a new schedule. It
// opens on the first partition that is not full with its lowest free
// number, and closes on "Add" only for a slot no schedule holds.
class frmNewSchedule : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int MaxPartition READ maxPartition WRITE setMaxPartition)
    Q_PROPERTY(int MaxSchedule READ maxSchedule WRITE setMaxSchedule)
    Q_PROPERTY(int Partition READ partition)
    Q_PROPERTY(int Schedule READ schedule)
    Q_PROPERTY(bool Cancle READ isCancelled)

public:
    explicit frmNewSchedule(QWidget *parent = nullptr);

    int maxPartition() const { return m_maxPartition; }
    void setMaxPartition(int max) { m_maxPartition = max; }
    int maxSchedule() const { return m_maxSchedule; }
    void setMaxSchedule(int max) { m_maxSchedule = max; }
    // The schedules to check against; the dialog reads a clone.
    void setScheduleRecordSet(RecordSet *rows) { m_rows = rows; }
    int partition() const { return m_partition; }
    int schedule() const { return m_schedule; }
    bool isCancelled() const { return m_cancelled; }

    NumberTranslator *partitionEntry() const { return m_partitionEntry; }
    NumberTranslator *scheduleEntry() const { return m_scheduleEntry; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Ranges and the proposal (done when the dialog is shown).
    void load();
    void add();
    void cancel();

    int exec() override;
    void reject() override { cancel(); }

private:
    // The numbers each partition uses: [p - 1].
    QList<QSet<int>> schedulesByPartition() const;
    void partitionChanged();

    QPointer<RecordSet> m_rows;
    int m_maxPartition = 0;
    int m_maxSchedule = 0;
    int m_partition = 0;
    int m_schedule = 0;
    bool m_cancelled = false;
    bool m_loading = false;
    NumberTranslator *m_partitionEntry;
    NumberTranslator *m_scheduleEntry;
    QPushButton *m_add;
    QPushButton *m_cancel;
};

#pragma once

#include "controls/pages/ProgrammingPage.h"

#include <memory>

class QPushButton;
class RecordSet;

// The schedules of an account and the actions bound to them: a grid of
// schedules (times, duration, modes, arming and daylight types, weekdays)
// and a grid of actions (a menu output or an access code following any of
// schedules 1 to 32), each with Add (through frmNewSchedule, frmNewAction)
// and Delete. The host binds PartitionCountMax and ScheduleCountMax, then
// sets dataSource once.
class KorvelScheduleAction : public ProgrammingPage
{
    Q_OBJECT
    // Load-only limits: the host's binding loads them, the page never writes them back.
    Q_PROPERTY(int PartitionCountMax READ partitionCountMax WRITE setPartitionCountMax)
    Q_PROPERTY(int ScheduleCountMax READ scheduleCountMax WRITE setScheduleCountMax)

public:
    explicit KorvelScheduleAction(QWidget *parent = nullptr);
    ~KorvelScheduleAction() override;

    int partitionCountMax() const { return m_partitionCountMax; }
    void setPartitionCountMax(int max);
    int scheduleCountMax() const { return m_scheduleCountMax; }
    void setScheduleCountMax(int max);

    RecordSetGridView *scheduleGrid() const { return m_scheduleGrid; }
    RecordSetGridView *actionGrid() const { return m_actionGrid; }
    PageRowModel *scheduleModel() const { return m_scheduleModel; }
    PageRowModel *actionModel() const { return m_actionModel; }
    QPushButton *addScheduleButton() const { return m_addSchedule; }
    QPushButton *deleteScheduleButton() const { return m_deleteSchedule; }
    QPushButton *addActionButton() const { return m_addAction; }
    QPushButton *deleteActionButton() const { return m_deleteAction; }
    // The lowest access code that may take an action.
    int defaultCodeCount() const { return m_defaultCodeCount; }
    int actionLimit() const;

    void addSchedule();
    void deleteSchedules();
    void addAction();
    void deleteActions();

    static QList<GridValueItem> armingTypes();
    // The 18 daylight types in the list's order (North first).
    static QList<GridValueItem> daylightTypes();
    // The action grid's "Part. #" of a row: an access code's partition is read
    // from the account's access codes ("Not Prog." when the code has no row,
    // "Global" for partition 0).
    QString actionPartitionText(int row) const;
    QString actionTypeText(int row) const;

protected:
    void dataSourceChanged() override;

private:
    void updateScheduleButtons();
    void updateActionButtons();
    void weekdayChanged(int row);
    void actionHeaderClicked(int column);

    RecordSetGridView *m_scheduleGrid;
    PageRowModel *m_scheduleModel;
    RecordSetGridView *m_actionGrid;
    PageRowModel *m_actionModel;
    QPushButton *m_addSchedule;
    QPushButton *m_deleteSchedule;
    QPushButton *m_addAction;
    QPushButton *m_deleteAction;
    std::unique_ptr<RecordSet> m_codes;
    std::unique_ptr<RecordSet> m_actionCodes; // all of the account's access codes
    QVariant m_accountId;
    int m_partitionCountMax = 0;
    int m_scheduleCountMax = 0;
    int m_partitionCount = 0;
    int m_accessCodeCount = 0;
    int m_panelRevision = 0;
    int m_defaultCodeCount = 0;
};

#pragma once

#include "GroupCatalog.h"
#include "server/link/GroupTransfer.h"

#include <QMutex>
#include <QWaitCondition>
#include <atomic>
#include <memory>

class QThread;

// The group transfer of one panel call: the call's data groups for the
// direction under way, their request bodies, the panel's replies handed to
// them, and the queued statements written at the end in one transaction.
// The work runs on a worker thread of its own, which a started command wakes
// at once; the port thread waits for it (waitDone()).
class PanelGroupTransfer : public GroupTransfer
{
public:
    enum Command { BuildList = 0, ParseReplies = 1, BuildNext = 2, UpdateDatabase = 3, Idle = 4 };

    PanelGroupTransfer();
    ~PanelGroupTransfer() override;

    void Attach(const GroupTransferSetup &setup) override;
    bool Start(int direction) override;
    bool StartParseReplies(QList<QByteArray> *replies) override;
    bool StartBuildNext(QList<QByteArray> *batches) override;
    bool StartDatabaseUpdate() override;
    bool CheckAccessCodeLength() override;
    bool isDone() const override { return m_done.load(); }
    bool waitDone(int milliseconds) override;
    int status() const override { return m_status.load(); }
    int databaseProgress() const override { return m_progress.load(); }
    QString GetCurrentTitle() const override;

    // True when the job row selects the job column for the direction.
    bool IsGroupSelected(int direction, const QString &column) const;
    // The groups of the list built last (for the driver's diagnostics and tests).
    QStringList groupNames() const;
    // How long a locked database is waited for before the statements are tried again.
    void setRetryPause(int milliseconds) { m_retryPauseMs = milliseconds; }

    static constexpr int kDatabaseAttempts = 15;
    static constexpr int kRetryPauseMs = 15000;
    static constexpr int kRecordsPerSlice = 200;

protected:
    explicit PanelGroupTransfer(TransferVariant variant);
    // Command 0: the call's groups for the direction, in list order.
    virtual void BuildGroupList();
    void AttachGroup(DataGroup &group);

private:
    bool startCommand(Command command);
    void WorkerThread();
    void perform(Command command);
    void BuildNextBatches();
    void SplitReplies();
    void WriteDatabase();
    // One attempt at the whole list in one transaction: 1 written, 2 failed,
    // 3 the database was locked (try again later).
    int RunPendingSql();
    DbConnection &workerConnection();
    void Log(const QString &text) const;

    TransferVariant m_variant;
    GroupTransferSetup m_setup;
    int m_direction = 0;
    GroupVector m_groups;
    size_t m_position = 0;
    DataGroup *m_current = nullptr;
    DataGroup *m_historyGroup = nullptr;
    bool m_historyFlag = false;
    QList<QByteArray> *m_working = nullptr;
    DbConnection m_workerConnection;
    int m_retryPauseMs = kRetryPauseMs;

    std::atomic<int> m_command { Idle };
    std::atomic<bool> m_done { false };
    std::atomic<int> m_status { Success };
    std::atomic<int> m_progress { 0 };
    std::atomic<bool> m_running { true };
    QMutex m_wakeLock;
    QWaitCondition m_wake;
    // Signalled under m_wakeLock when a command has finished.
    QWaitCondition m_finished;
    QThread *m_worker = nullptr;
};

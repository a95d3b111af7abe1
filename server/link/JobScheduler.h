#pragma once

#include "platform/db/DbConnection.h"
#include "server/core/DocumentScheduler.h"

#include <QMutex>
#include <QWaitCondition>
#include <atomic>
#include <memory>

class OPort;
class QThread;

// The dispatcher of dial-out jobs: once a cycle it deletes jobs past their
// stop time, takes the first due dial-out job whose account nobody locked,
// locks the account for this server on an idle port, and hands the job to
// the port when its lock wins the contest with other processes (the lowest
// LockedBy wins). It works on a database connection of its own.
class JobScheduler : public DocumentScheduler
{
public:
    JobScheduler();
    ~JobScheduler() override;

    void start(CDoc *doc) override;
    void stop() override;
    bool isRunning() const override;
    void releaseLocks(CDoc *doc) override;

    // The settle time of the lock contest and the wait between cycles;
    // only tests change them.
    void setWaits(int settleMs, int cycleMs);

private:
    void SchedulerThread();
    void ReleaseLocks();
    void OpenAllPorts();
    void DeleteExpiredJobs();
    // The AccountId of the first due job; false when there is none or the
    // query failed.
    bool SelectDueJobs(quint32 *accountId);
    std::shared_ptr<OPort> FindIdlePort();
    void InsertLock(quint32 accountId);
    bool IsFirstLock(quint32 accountId);
    void DeleteLock(quint32 accountId);
    // Waits on the stop event; false when the scheduler must end.
    bool waitOnStopEvent(int milliseconds);

    CDoc *m_doc = nullptr;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_running { false };
    QMutex m_stopLock;
    QWaitCondition m_stopEvent;
    bool m_stopSignalled = false;
    DbConnection m_connection;
    int m_settleMs;
    int m_cycleMs;
};

#pragma once

#include "CallSession.h"
#include "platform/db/DbConnection.h"
#include "server/core/PortSettings.h"

#include <QMutex>
#include <QWaitCondition>
#include <atomic>
#include <memory>

class OPortBase;
class OTagGroup;

// What every part of a port's call works with: the document's port (its
// name, settings, busy flag and item group), the port thread's database
// connection, the account the port serves, its job flag, whether its thread
// runs and the event that wakes it, and the call session whose hooks release,
// delete and reschedule the job. The port owns one and hands it to each of
// its collaborators.
class PortContext
{
public:
    explicit PortContext(OPortBase &port);
    PortContext(const PortContext &) = delete;
    PortContext &operator=(const PortContext &) = delete;

    QString name() const;
    QString logName() const;
    PortSettings settings() const;
    std::shared_ptr<OTagGroup> tagGroup() const;
    bool isBusy() const;
    void setBusy(bool busy);

    // The port thread's own connection; opened on that thread and closed
    // there when it ends.
    DbConnection connection() const { return m_connection; }
    bool isDatabaseConnected() const { return m_databaseConnected.load(); }
    // Opens the port's own connection; a failure is logged once until an
    // attempt succeeds.
    bool openConnection();
    void closeConnection();

    quint32 accountId() const { return m_accountId.load(); }
    void setAccountId(quint32 id) { m_accountId.store(id); }
    bool hasJob() const { return m_jobFlag.load(); }
    void setJob(bool assigned) { m_jobFlag.store(assigned); }

    bool isThreadRunning() const { return m_threadRunning.load(); }
    void setThreadRunning(bool running) { m_threadRunning.store(running); }
    // Wakes the port thread early (a job was assigned, or it must stop).
    void wake();
    // Waits on the port thread; woken early by wake().
    void waitOnStopEvent(int milliseconds);

    CallSession &session() { return *m_session; }
    // None puts the plain session back.
    void setSession(std::unique_ptr<CallSession> session);

private:
    OPortBase &m_port;
    DbConnection m_connection;
    std::atomic<bool> m_databaseConnected { false };
    bool m_openFailureTold = false;
    std::atomic<bool> m_threadRunning { false };
    std::atomic<bool> m_jobFlag { false };
    std::atomic<quint32> m_accountId { 0 };
    QMutex m_stopLock;
    QWaitCondition m_stopEvent;
    bool m_stopSignalled = false;
    std::unique_ptr<CallSession> m_session;
};

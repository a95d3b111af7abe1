#pragma once

#include "PortLog.h"
#include "platform/db/DbConnection.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QWaitCondition>
#include <atomic>

class QThread;

// The server's log: rows of tblLog written by one thread of its own on a
// connection of its own, so that the scheduler, the port threads and the
// transfer workers can log at once. A row is taken with the time and
// Server_ID of the call; while Server_ID is 0 or below nothing is written.
// A busy database is waited for: rows are not dropped because another
// connection holds the write lock.
class LogWriter : public PortLog
{
public:
    LogWriter();
    ~LogWriter() override;

    void log(quint32 accountId, const QString &portName, const QString &text) override;

    // Waits until every row taken so far is written (or given up); false
    // when the time ran out.
    bool flush(int milliseconds = 30000) override;
    // Writes what is queued and ends the writer's thread.
    void stop();

    // The writer KorvelServer installs (created on first use).
    static LogWriter *serverLog();
    static void stopServerLog();

private:
    struct Entry {
        quint32 accountId;
        QString text;
        QDateTime time;
        qint16 serverId;
    };
    void run();
    // True when written or given up; false when the database is busy.
    bool write(const Entry &entry);

    QMutex m_lock;
    QWaitCondition m_wake;
    QWaitCondition m_idle;
    QList<Entry> m_queue;
    bool m_writing = false;
    std::atomic<bool> m_running { true };
    QThread *m_thread = nullptr;
    DbConnection *m_connection = nullptr;
};

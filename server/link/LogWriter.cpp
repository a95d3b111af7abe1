/*
 * Queues log rows from any thread and writes them in order on one thread. log() appends and wakes
 * run(), which hands the first row to write() and removes it only when that row is written or
 * given up. m_lock guards the queue and m_writing but is released during the database work, so
 * callers of log() do not wait for the database.
 */
#include "LogWriter.h"

#include "LinkLogging.h"
#include "LinkTimeouts.h"
#include "LogText.h"
#include "platform/db/DbConnection.h"
#include "server/core/CDoc.h"

#include <QDeadlineTimer>
#include <QThread>

namespace
{
// While stopping, a busy database is waited for this many more times.
constexpr int kAttemptsWhileStopping = 8;

QMutex serverLogLock;
LogWriter *theServerLog = nullptr;
} // namespace

LogWriter::LogWriter()
{
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("log writer"));
    m_thread->start();
}

LogWriter::~LogWriter()
{
    stop();
}

void LogWriter::log(quint32 accountId, const QString &portName, const QString &text)
{
    const QDateTime now = QDateTime::currentDateTime();
    const qint16 serverId = CDoc::serverId();
    if (serverId <= 0)
        return;
    qCDebug(lcLink).noquote() << portName << "account" << accountId << ":" << text;
    QMutexLocker locker(&m_lock);
    if (!m_thread)
        return;
    // The time is cut to whole seconds: 12:00:05.734 is stored as 12:00:05.000.
    m_queue.append(
        { accountId, LogText::escapeControlBytes(text), now.addMSecs(-now.time().msec()), serverId });
    m_wake.wakeAll();
}

bool LogWriter::flush(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    QMutexLocker locker(&m_lock);
    // m_idle is signalled when the queue is empty, so rows added during the wait are waited for as
    // well.
    while (!m_queue.isEmpty() || m_writing) {
        if (!m_idle.wait(&m_lock, deadline))
            return false;
    }
    return true;
}

void LogWriter::stop()
{
    {
        QMutexLocker locker(&m_lock);
        if (!m_thread)
            return;
        m_running = false;
        m_wake.wakeAll();
    }
    // Joined without m_lock, because run() needs that lock to empty the queue and finish.
    m_thread->wait();
    delete m_thread;
    QMutexLocker locker(&m_lock);
    m_thread = nullptr;
}

void LogWriter::run()
{
    DbConnection connection;
    m_connection = &connection;
    int attemptsLeft = kAttemptsWhileStopping;
    QMutexLocker locker(&m_lock);
    for (;;) {
        if (m_queue.isEmpty()) {
            m_idle.wakeAll();
            if (!m_running)
                break;
            m_wake.wait(&m_lock);
            continue;
        }
        // A copy, since log() may append to the list while the lock is released.
        const Entry entry = m_queue.first();
        m_writing = true;
        locker.unlock();
        const bool done = write(entry);
        locker.relock();
        m_writing = false;
        if (done) {
            m_queue.removeFirst();
            continue;
        }
        // The count covers the whole stop, not each row: the eighth busy attempt discards
        // everything still queued, so a locked database cannot hold up the end for good.
        if (!m_running && --attemptsLeft <= 0) {
            qCWarning(lcLink).noquote() << "log rows lost, the database stayed busy:" << m_queue.size();
            m_queue.clear();
            continue;
        }
        m_wake.wait(&m_lock, QDeadlineTimer(LinkTimeouts::kLogRetryPause));
    }
    m_idle.wakeAll();
    locker.unlock();
    connection.close();
    m_connection = nullptr;
}

bool LogWriter::write(const Entry &entry)
{
    DbConnection &connection = *m_connection;
    try {
        if (!connection.isOpen())
            connection = DbConnection::open(CDoc::connectionInfo(), DbConnection::MustExist);
        const QVariant number = connection.scalar(
            QStringLiteral(R"(SELECT "DownloaderAccountNumber" FROM "tblCustomer" WHERE "AccountId" = ?)"),
            { qint64(entry.accountId) });
        // An account without a number still gets its row, under a single space.
        const QString account
            = number.isValid() && !number.isNull() ? number.toString() : QStringLiteral(" ");
        connection.exec(
            QStringLiteral(
                R"(INSERT INTO "tblLog" ("DownloaderAccountNumber", "DateTime", "ProcessId", "Description") VALUES (?, ?, ?, ?))"),
            { account, entry.time, int(entry.serverId), entry.text });
        return true;
    } catch (const DbError &error) {
        // Only a locked database leads to another try. Any other error gives the row up, so that
        // it does not block the rows behind it.
        if (error.errorClass() == DbErrorClass::Locked)
            return false;
        qCWarning(lcLink).noquote() << "log row lost:" << entry.text << error.text();
        return true;
    }
}

LogWriter *LogWriter::serverLog()
{
    QMutexLocker locker(&serverLogLock);
    if (!theServerLog)
        theServerLog = new LogWriter;
    return theServerLog;
}

void LogWriter::stopServerLog()
{
    QMutexLocker locker(&serverLogLock);
    if (theServerLog)
        theServerLog->stop();
}

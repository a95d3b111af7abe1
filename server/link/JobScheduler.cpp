/*
 * Runs one background thread that clears expired jobs, picks a due job nobody has locked, reserves
 * an idle port and lets a lock row in the database decide which process may dial. start() creates
 * the thread and stop() ends and joins it; both work through m_running, and m_stopEvent cuts the
 * pause between cycles short. A port reserved by FindIdlePort() is either handed the job or given
 * back with setBusy(false), and a new path through the loop must keep to that.
 */
#include "JobScheduler.h"

#include "LinkLogging.h"
#include "LinkTimeouts.h"
#include "OPort.h"
#include "PortLog.h"
#include "server/core/CDoc.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QThread>

using namespace LinkTimeouts;

namespace
{
const QString kDeleteOwnLocks = QStringLiteral(R"(DELETE FROM "tblCustomerLock" WHERE "LockedBy" = ?)");
constexpr int kMaxLockRows = 100;
} // namespace

JobScheduler::JobScheduler()
    : m_settleMs(kLockSettle)
    , m_cycleMs(kSchedulerCycle)
{
}

JobScheduler::~JobScheduler()
{
    // The thread works on this object's members, so it has to end before they are destroyed.
    stop();
}

void JobScheduler::setWaits(int settleMs, int cycleMs)
{
    m_settleMs = settleMs;
    m_cycleMs = cycleMs;
}

void JobScheduler::start(CDoc *doc)
{
    if (m_thread) {
        // A scheduler that ended by itself (no database) may start again.
        if (!m_thread->isFinished())
            return;
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_doc = doc;
    // Both flags are set before the thread exists: its loop runs only while m_running is true, and
    // a signal left from an earlier stop would make it skip its first pause.
    m_stopSignalled = false;
    m_running = true;
    m_thread = QThread::create([this] { SchedulerThread(); });
    m_thread->setObjectName(QStringLiteral("job scheduler"));
    m_thread->start(QThread::HighestPriority);
}

void JobScheduler::stop()
{
    if (!m_thread)
        return;
    // The flag falls before the signal, so a thread woken by the event finds m_running false and
    // leaves its loop.
    m_running = false;
    {
        QMutexLocker locker(&m_stopLock);
        m_stopSignalled = true;
        m_stopEvent.wakeAll();
    }
    // Joined without m_stopLock, which the thread needs to come back from its wait. The join lasts
    // as long as the step in progress, such as opening a port or the settle time.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

bool JobScheduler::isRunning() const
{
    return m_thread && !m_thread->isFinished();
}

void JobScheduler::releaseLocks(CDoc *doc)
{
    // Called on the thread that owns the document connection.
    if (CDoc::serverId() <= 0 || !doc)
        return;
    try {
        DbConnection connection = doc->connection();
        connection.exec(kDeleteOwnLocks, { int(CDoc::serverId()) });
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << "cannot release the server's locks:" << error.text();
    }
}

// The result depends on m_running and not on why the wait ended. An early wake-up while the
// scheduler runs merely starts the next cycle sooner.
bool JobScheduler::waitOnStopEvent(int milliseconds)
{
    QMutexLocker locker(&m_stopLock);
    if (!m_stopSignalled && m_running)
        m_stopEvent.wait(&m_stopLock, QDeadlineTimer(milliseconds));
    m_stopSignalled = false;
    return m_running;
}

void JobScheduler::SchedulerThread()
{
    bool databaseOpen = m_doc && m_doc->isDatabaseOpen();
    if (databaseOpen) {
        try {
            // Opened here and not in start(), because a Qt database connection belongs to the
            // thread that creates it.
            m_connection = DbConnection::open(CDoc::connectionInfo(), DbConnection::MustExist);
        } catch (const DbError &error) {
            qCWarning(lcLink).noquote()
                << "the scheduler cannot open its database connection:" << error.text();
            databaseOpen = false;
        }
    }
    // Locks left by an earlier run must go before the first cycle, since SelectDueJobs() passes
    // over every account that has a lock row.
    if (databaseOpen)
        ReleaseLocks();
    else
        m_running = false;
    OpenAllPorts();
    while (m_running) {
        DeleteExpiredJobs();
        quint32 accountId = 0;
        const bool due = SelectDueJobs(&accountId);
        if (!m_running)
            break;
        if (due) {
            // The port is reserved before the lock is written, so no account gets locked while
            // there is no port to call it.
            const std::shared_ptr<OPort> port = FindIdlePort();
            if (!m_running) {
                if (port)
                    port->setBusy(false);
                break;
            }
            if (port) {
                InsertLock(accountId);
                // Gives competing processes time to insert their rows before anyone reads them. If
                // servers 2 and 5 both lock the account, both then read 2 first: server 2 dials,
                // and server 5 frees its port and deletes its row.
                QThread::msleep(ulong(m_settleMs));
                if (IsFirstLock(accountId)) {
                    port->assignJob(accountId);
                } else {
                    port->setBusy(false);
                    DeleteLock(accountId);
                }
            }
        }
        if (!m_running || !waitOnStopEvent(m_cycleMs))
            break;
    }
    m_connection.close();
    m_connection = DbConnection();
}

void JobScheduler::ReleaseLocks()
{
    if (CDoc::serverId() <= 0)
        return;
    try {
        m_connection.exec(kDeleteOwnLocks, { int(CDoc::serverId()) });
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << "cannot release the server's stale locks:" << error.text();
    }
}

void JobScheduler::OpenAllPorts()
{
    if (!m_doc)
        return;
    // Not the running flag: a scheduler that ends at once (no database)
    // still opens the ports. Only the document's end stops the walk, so that
    // a shutdown does not wait for every modem to initialise.
    for (const PortPtr &port : m_doc->ports()) {
        if (m_doc->isClosing())
            return;
        // Runs on the scheduler's thread, so the first job cycle starts after the last open() has
        // returned.
        port->open();
    }
}

void JobScheduler::DeleteExpiredJobs()
{
    try {
        QSqlQuery rows
            = m_connection.exec(QStringLiteral(R"(SELECT "AccountId" FROM "tblJob" WHERE "StopTime" < ?)"),
                { QDateTime::currentDateTime() });
        // The ids are collected first, so the deletes do not change the table while it is still
        // being read. If a delete fails, the remaining jobs are found again in the next cycle.
        QList<quint32> expired;
        while (rows.next())
            expired << quint32(rows.value(0).toLongLong());
        for (quint32 accountId : std::as_const(expired)) {
            m_connection.exec(
                QStringLiteral(R"(DELETE FROM "tblJob" WHERE "AccountId" = ?)"), { qint64(accountId) });
            PortLog::instance()->log(accountId, QString(), QStringLiteral("Past Job Stop Time. Job Deleted"));
        }
    } catch (const DbError &error) {
        // A lost server is told once by the connection, not every cycle.
        if (error.errorClass() != DbErrorClass::Disconnected)
            qCWarning(lcLink).noquote() << "cannot delete expired jobs:" << error.text();
    }
}

bool JobScheduler::SelectDueJobs(quint32 *accountId)
{
    const QDateTime now = QDateTime::currentDateTime();
    try {
        // The left join yields a null LockedBy for an account without a lock row, and only those
        // pass. Both time limits are strict and use the same moment: a job from 10:00 to 11:00 is
        // due at 10:30 but not at exactly 10:00.
        QSqlQuery rows = m_connection.exec(
            QStringLiteral(
                R"(SELECT "tblJob"."AccountId", "tblJob"."StartTime", "tblJob"."StopTime", "tblCustomerLock"."LockedBy" )"
                R"(FROM "tblJob" LEFT JOIN "tblCustomerLock" ON "tblJob"."AccountId" = "tblCustomerLock"."AccountId" )"
                R"(WHERE "tblJob"."StartTime" < ? AND "tblJob"."StopTime" > ? AND "tblCustomerLock"."LockedBy" IS NULL )"
                R"(AND "tblJob"."ConnectionType" = 1)"),
            { now, now });
        if (!rows.next())
            return false;
        *accountId = quint32(rows.value(0).toLongLong());
        return true;
    } catch (const DbError &error) {
        // A lost server is told once by the connection, not every cycle.
        if (error.errorClass() != DbErrorClass::Disconnected)
            qCWarning(lcLink).noquote() << "cannot select due jobs:" << error.text();
        return false;
    }
}

std::shared_ptr<OPort> JobScheduler::FindIdlePort()
{
    if (!m_doc)
        return nullptr;
    // A copy of the list: the document may add or delete ports meanwhile.
    for (const PortPtr &base : m_doc->ports()) {
        const std::shared_ptr<OPort> port = std::dynamic_pointer_cast<OPort>(base);
        // The checks come before takeBusy() because a successful takeBusy() already reserves the
        // port.
        if (!port || !port->modemControl().isModemReady() || !port->context().isDatabaseConnected()
            || !port->context().isThreadRunning())
            continue;
        if (port->takeBusy())
            return port;
    }
    return nullptr;
}

void JobScheduler::InsertLock(quint32 accountId)
{
    try {
        m_connection.exec(
            QStringLiteral(R"(INSERT INTO "tblCustomerLock" ("AccountId", "LockedBy") VALUES (?, ?))"),
            { qint64(accountId), int(CDoc::serverId()) });
    } catch (const DbError &error) {
        // Another process may have locked the account first: the contest decides.
        qCDebug(lcLink).noquote() << "lock of account" << accountId << "not inserted:" << error.text();
    }
}

bool JobScheduler::IsFirstLock(quint32 accountId)
{
    try {
        QSqlQuery rows = m_connection.exec(
            QStringLiteral(
                R"(SELECT "LockedBy" FROM "tblCustomerLock" WHERE "AccountId" = ? ORDER BY "LockedBy")"),
            { qint64(accountId) });
        // The rows are sorted upwards, so with locks of servers 3 and 7 only server 3 gets true.
        // No row at all, as after a failed insert, counts as a lost contest.
        return rows.next() && qint16(rows.value(0).toInt()) == CDoc::serverId();
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << "cannot read the locks of account" << accountId << error.text();
        return false;
    }
}

void JobScheduler::DeleteLock(quint32 accountId)
{
    const QVariantList keys = { qint64(accountId), int(CDoc::serverId()) };
    try {
        const QString select
            = QStringLiteral(R"(SELECT * FROM "tblCustomerLock" WHERE "AccountId" = ? AND "LockedBy" = ?)");
        // Looks again after each delete and stops when no row is left; the bound ends the loop if
        // a row will not go.
        for (int i = 0; i < kMaxLockRows && m_connection.exec(select, keys).next(); ++i)
            m_connection.exec(
                QStringLiteral(R"(DELETE FROM "tblCustomerLock" WHERE "AccountId" = ? AND "LockedBy" = ?)"),
                keys);
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << "cannot delete the lock of account" << accountId << error.text();
    }
}

#include "JobCompletion.h"

#include "LinkLogging.h"
#include "LinkTimeouts.h"
#include "OPort.h"
#include "PortLog.h"
#include "PortStatus.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"
#include "server/core/CDoc.h"

#include <QDateTime>

using namespace LinkTimeouts;

namespace
{

// The job columns a permanent job's reset sets from its load type.
const char *const kResetColumns[] = { "PanelTransferMode", "PartitionTransferMode", "EventMaskTransferMode",
    "AlarmPriorityTransferMode", "SensorTransferMode", "AccessCodeTransferMode", "PhoneTransferMode",
    "AccessoryTransferMode", "ProgramOutputTransferMode", "FixedOutputsTransferMode",
    "ProgramGroupTransferMode", "ProgramAuthorityTransferMode", "HolidayTransferMode",
    "MenuOutputTransferMode", "ActionTransferMode", "ScheduleTransferMode" };

// More rows of one account and holder than this cannot be: the loop that
// deletes them stops there rather than spin on a table that will not change.
constexpr int kMaxLockRows = 100;
} // namespace

JobCompletion::JobCompletion(OPort &port, PortStatus &status, CallState &call)
    : m_port(port)
    , m_status(status)
    , m_call(call)
{
}

void JobCompletion::Log(const QString &text)
{
    PortLog::instance()->log(m_port.accountId(), m_port.logName(), text);
}

void JobCompletion::statusAndLog(const QString &text)
{
    m_status.SetTag(OKorvelServerTag::Status, text);
    Log(text);
}

StepResult JobCompletion::ReadJob(std::shared_ptr<RecordSet> &job)
{
    job.reset();
    try {
        auto row = std::make_shared<RecordSet>();
        row->open(m_port.connection(), QStringLiteral(R"(SELECT * FROM "tblJob" WHERE "AccountId" = ?)"),
            { qint64(m_port.accountId()) });
        if (row->isEOF())
            return StepResult::Stopped;
        job = row;
        return StepResult::Continue;
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << m_port.logName() << "cannot read the job of account"
                                    << m_port.accountId() << error.text();
        return StepResult::Stopped;
    }
}

void JobCompletion::CompleteJob(const std::shared_ptr<RecordSet> &job, GroupTransfer &transfer)
{
    m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Done"));
    m_port.EndCall(false);
    int permanent = 0;
    try {
        const QVariant value = job ? job->value(QStringLiteral("PermaJobLoadType")) : QVariant(0);
        bool isNumber = value.isNull();
        permanent = value.isNull() ? 0 : qint16(value.toInt(&isNumber));
        if (!isNumber)
            throw DbError(DbErrorClass::Other, QStringLiteral("PermaJobLoadType is not a number"));
    } catch (const DbError &error) {
        // Nothing is written: the job stays for another call.
        qCWarning(lcLink).noquote() << m_port.logName() << "cannot complete the job of account"
                                    << m_port.accountId() << error.text();
        m_port.ReleaseJob();
        return;
    }
    // The job row's change and the account's lock rows are committed in the
    // one transaction that writes the call's data: a call whose data is in
    // is never dialled again, and one whose data is not keeps its job. The
    // port stays busy until then, or the scheduler could hand it another
    // account while this one's rows are still being written.
    const qsizetype dataStatements = m_call.queuedSql.size();
    const QueuedSqlList own = completionStatements(permanent);
    m_call.queuedSql += own;
    if (m_port.UpdateDatabase(transfer) != StepResult::Continue) {
        // Rolled back whole: the job is kept, so that the data can be
        // fetched again, and the lock is given back on its own.
        m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Job aborted"));
        rescheduleJob(0);
        Log(QStringLiteral("Job aborted"));
        m_port.ReleaseJob();
        return;
    }
    if (m_call.queuedSql.size() == dataStatements + own.size()) {
        // The update did not start, so the call's data is not written; the
        // job's own statements still commit together.
        m_call.queuedSql.clear();
        if (!commit(own)) {
            m_port.ReleaseJob();
            return;
        }
    }
    runCompletionHook(CompletionStage::AfterCommit);
    // Written once the job's change is committed, never before: a server
    // killed in between has done the job and not logged it, rather than
    // logged a job that it then does again.
    Log(QStringLiteral("Job completed"));
    PortLog::instance()->flush(kLogFlushWait);
    m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Job completed"));
    m_port.setJob(false);
    m_port.setBusy(false);
}

QueuedSqlList JobCompletion::completionStatements(int permanent) const
{
    const qint64 id = m_port.accountId();
    QueuedSqlList statements;
    switch (permanent) {
    case 0:
        statements.append({ QStringLiteral(R"(DELETE FROM "tblJob" WHERE "AccountId" = ?)"), { id } });
        break;
    case 1:
        statements = ResetJobAsCallIn(0, 0);
        break;
    case 2:
        statements = ResetJobAsCallIn(0, 1);
        break;
    default:
        // A kind of job this server does not know keeps its settings, but
        // waits for the panel's call rather than being dialled again for
        // data that is already in.
        statements.append(
            { QStringLiteral(R"(UPDATE "tblJob" SET "ConnectionType" = 0 WHERE "AccountId" = ?)"), { id } });
        break;
    }
    // One statement takes every row of the account and holder.
    statements.append(
        { QStringLiteral(R"(DELETE FROM "tblCustomerLock" WHERE "AccountId" = ? AND "LockedBy" = ?)"),
            { id, int(CDoc::serverId()) } });
    return statements;
}

bool JobCompletion::commit(const QueuedSqlList &statements)
{
    DbConnection connection = m_port.connection();
    try {
        DbTransaction transaction(connection);
        for (const QueuedStatement &statement : statements)
            connection.exec(statement.sql, statement.values);
        runCompletionHook(CompletionStage::BeforeCommit);
        transaction.commit();
        return true;
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << m_port.logName() << "cannot complete the job of account"
                                    << m_port.accountId() << error.text();
        return false;
    }
}

QueuedSqlList JobCompletion::ResetJobAsCallIn(int connectionType, int loadType) const
{
    const qint64 id = m_port.accountId();
    QueuedSqlList statements;
    statements.append(
        { QStringLiteral(R"(UPDATE "tblJob" SET "ConnectionType" = ?, "LoadType" = ? WHERE "AccountId" = ?)"),
            { connectionType, loadType, id } });
    const int mode = loadType == 0 ? 0 : loadType == 1 ? 1 : 2;
    for (const char *column : kResetColumns)
        statements.append({ QStringLiteral(R"(UPDATE "tblJob" SET "%1" = ? WHERE "AccountId" = ?)")
                                .arg(QLatin1String(column)),
            { mode, id } });
    // A permanent download leaves the panel's history alone; an upload reads it.
    statements.append(
        { QStringLiteral(R"(UPDATE "tblJob" SET "HistoryTransferMode" = ? WHERE "AccountId" = ?)"),
            { loadType != 0 ? 2 : 0, id } });
    statements.append(
        { QStringLiteral(R"(UPDATE "tblJob" SET "ClearEventBuffer" = ? WHERE "AccountId" = ?)"), { 0, id } });
    return statements;
}

void JobCompletion::deleteJobRow()
{
    try {
        m_port.connection().exec(
            QStringLiteral(R"(DELETE FROM "tblJob" WHERE "AccountId" = ?)"), { qint64(m_port.accountId()) });
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << m_port.logName() << "cannot delete the job of account"
                                    << m_port.accountId() << error.text();
    }
}

void JobCompletion::rescheduleJob(uint8_t goodbyeCode)
{
    std::shared_ptr<RecordSet> job;
    if (ReadJob(job) != StepResult::Continue)
        return;
    try {
        if (quint8(job->value(QStringLiteral("ConnectionType")).toInt()) != 1)
            return;
        if (goodbyeCode == 1) {
            m_port.connection().exec(
                QStringLiteral(R"(UPDATE "tblJob" SET "ConnectionType" = 0 WHERE "AccountId" = ?)"),
                { qint64(m_port.accountId()) });
        } else {
            const QDateTime later = QDateTime::currentDateTime().addSecs(kRescheduleMinutes * 60);
            m_port.connection().exec(
                QStringLiteral(R"(UPDATE "tblJob" SET "StartTime" = ? WHERE "AccountId" = ?)"),
                { later, qint64(m_port.accountId()) });
        }
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << m_port.logName() << "cannot reschedule the job of account"
                                    << m_port.accountId() << error.text();
    }
}

void JobCompletion::deleteAccountLocks()
{
    m_call.queuedSql.clear();
    const QVariantList keys = { qint64(m_port.accountId()), int(CDoc::serverId()) };
    const QString select
        = QStringLiteral(R"(SELECT * FROM "tblCustomerLock" WHERE "AccountId" = ? AND "LockedBy" = ?)");
    for (int i = 0; i < kMaxLockRows && m_port.connection().exec(select, keys).next(); ++i)
        m_port.connection().exec(
            QStringLiteral(R"(DELETE FROM "tblCustomerLock" WHERE "AccountId" = ? AND "LockedBy" = ?)"),
            keys);
}

void JobCompletion::releaseAccount()
{
    try {
        deleteAccountLocks();
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << m_port.logName() << "cannot release account" << m_port.accountId()
                                    << error.text();
    }
    m_port.setJob(false);
    m_port.setBusy(false);
}

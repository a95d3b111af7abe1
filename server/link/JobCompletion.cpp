#include "JobCompletion.h"

#include "CallState.h"
#include "LinkLogging.h"
#include "LinkTimeouts.h"
#include "ModemControl.h"
#include "PanelSteps.h"
#include "PortContext.h"
#include "PortLog.h"
#include "PortStatus.h"
#include "TransferDriver.h"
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

JobCompletion::JobCompletion(PortContext &context, PortStatus &status, CallState &call, ModemControl &modem,
    PanelSteps &panel, TransferDriver &transfer)
    : m_context(context)
    , m_status(status)
    , m_call(call)
    , m_modem(modem)
    , m_panel(panel)
    , m_transfer(transfer)
{
}

void JobCompletion::ReleaseJob()
{
    m_context.session().ReleaseJob(*this);
}

void JobCompletion::DeleteJob()
{
    m_context.session().DeleteJob(*this);
}

void JobCompletion::Reschedule(uint8_t goodbyeCode)
{
    m_context.session().Reschedule(*this, goodbyeCode);
}

void JobCompletion::AbortJob(bool endCall)
{
    if (endCall)
        m_panel.EndCall(false);
    DeleteJob();
    ReleaseJob();
    const QString text = QStringLiteral("Job aborted.");
    statusAndLog(text);
}

void JobCompletion::RetryOrAbort(bool endCall)
{
    --m_retries;
    if (!endCall)
        m_modem.HangUp();
    if (m_retries <= 0) {
        m_retries = kRetries;
        AbortJob(endCall);
    } else if (endCall) {
        m_panel.EndCall(true);
    }
}

void JobCompletion::Log(const QString &text)
{
    PortLog::instance()->log(m_context.accountId(), m_context.logName(), text);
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
        row->open(m_context.connection(), QStringLiteral(R"(SELECT * FROM "tblJob" WHERE "AccountId" = ?)"),
            { qint64(m_context.accountId()) });
        if (row->isEOF())
            return StepResult::Stopped;
        job = row;
        return StepResult::Continue;
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << m_context.logName() << "cannot read the job of account"
                                    << m_context.accountId() << error.text();
        return StepResult::Stopped;
    }
}

void JobCompletion::CompleteJob(const std::shared_ptr<RecordSet> &job, GroupTransfer &transfer)
{
    m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Done"));
    m_panel.EndCall(false);
    int permanent = 0;
    try {
        const QVariant value = job ? job->value(QStringLiteral("PermaJobLoadType")) : QVariant(0);
        bool isNumber = value.isNull();
        permanent = value.isNull() ? 0 : qint16(value.toInt(&isNumber));
        if (!isNumber)
            throw DbError(DbErrorClass::Other, QStringLiteral("PermaJobLoadType is not a number"));
    } catch (const DbError &error) {
        // Nothing is written: the job stays for another call.
        qCWarning(lcLink).noquote() << m_context.logName() << "cannot complete the job of account"
                                    << m_context.accountId() << error.text();
        ReleaseJob();
        return;
    }
    // The rows logged so far go in first, so that "Job completed" does not
    // come ahead of what the call logged before it.
    PortLog::instance()->flush(kLogFlushWait);
    // The job row's change and the account's lock rows are committed in the
    // one transaction that writes the call's data: a call whose data is in
    // is never dialled again, and one whose data is not keeps its job. The
    // port stays busy until then, or the scheduler could hand it another
    // account while this one's rows are still being written.
    const qsizetype dataStatements = m_call.queuedSql.size();
    const QueuedSqlList own = completionStatements(permanent);
    m_call.queuedSql += own;
    if (m_transfer.UpdateDatabase(transfer) != StepResult::Continue) {
        // Rolled back whole: the job is kept, so that the data can be
        // fetched again, and the lock is given back on its own.
        m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Job aborted"));
        rescheduleJob(0);
        Log(QStringLiteral("Job aborted"));
        ReleaseJob();
        return;
    }
    if (m_call.queuedSql.size() == dataStatements + own.size()) {
        // The update did not start, so the call's data is not written; the
        // job's own statements still commit together.
        m_call.queuedSql.clear();
        if (!commit(own)) {
            ReleaseJob();
            return;
        }
    }
    runCompletionHook(CompletionStage::AfterCommit);
    // The row went in with the commit; the line of the server's own log
    // follows it.
    qCDebug(lcLink).noquote() << m_context.logName() << "account" << m_context.accountId() << ":"
                              << "Job completed";
    m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Job completed"));
    m_context.setJob(false);
    m_context.setBusy(false);
}

QueuedSqlList JobCompletion::completionStatements(int permanent) const
{
    const qint64 id = m_context.accountId();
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
    // "Job completed" commits with the job's change: the log writer's own
    // connection would write it after the commit, and a server killed in
    // between would have done the job without a word in the log.
    const qint16 serverId = CDoc::serverId();
    if (serverId > 0) {
        const QDateTime now = QDateTime::currentDateTime();
        statements.append(
            { QStringLiteral(
                  R"(INSERT INTO "tblLog" ("DownloaderAccountNumber", "DateTime", "ProcessId", "Description") )"
                  R"(VALUES (COALESCE((SELECT "DownloaderAccountNumber" FROM "tblCustomer" WHERE "AccountId" = ?), ' '), ?, ?, ?))"),
                { id, now.addMSecs(-now.time().msec()), int(serverId), QStringLiteral("Job completed") } });
    }
    return statements;
}

bool JobCompletion::commit(const QueuedSqlList &statements)
{
    DbConnection connection = m_context.connection();
    try {
        DbTransaction transaction(connection);
        for (const QueuedStatement &statement : statements)
            connection.exec(statement.sql, statement.values);
        runCompletionHook(CompletionStage::BeforeCommit);
        transaction.commit();
        return true;
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << m_context.logName() << "cannot complete the job of account"
                                    << m_context.accountId() << error.text();
        return false;
    }
}

QueuedSqlList JobCompletion::ResetJobAsCallIn(int connectionType, int loadType) const
{
    const qint64 id = m_context.accountId();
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
        m_context.connection().exec(QStringLiteral(R"(DELETE FROM "tblJob" WHERE "AccountId" = ?)"),
            { qint64(m_context.accountId()) });
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << m_context.logName() << "cannot delete the job of account"
                                    << m_context.accountId() << error.text();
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
            m_context.connection().exec(
                QStringLiteral(R"(UPDATE "tblJob" SET "ConnectionType" = 0 WHERE "AccountId" = ?)"),
                { qint64(m_context.accountId()) });
        } else {
            const QDateTime later = QDateTime::currentDateTime().addSecs(kRescheduleMinutes * 60);
            m_context.connection().exec(
                QStringLiteral(R"(UPDATE "tblJob" SET "StartTime" = ? WHERE "AccountId" = ?)"),
                { later, qint64(m_context.accountId()) });
        }
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << m_context.logName() << "cannot reschedule the job of account"
                                    << m_context.accountId() << error.text();
    }
}

void JobCompletion::deleteAccountLocks()
{
    m_call.queuedSql.clear();
    const QVariantList keys = { qint64(m_context.accountId()), int(CDoc::serverId()) };
    const QString select
        = QStringLiteral(R"(SELECT * FROM "tblCustomerLock" WHERE "AccountId" = ? AND "LockedBy" = ?)");
    for (int i = 0; i < kMaxLockRows && m_context.connection().exec(select, keys).next(); ++i)
        m_context.connection().exec(
            QStringLiteral(R"(DELETE FROM "tblCustomerLock" WHERE "AccountId" = ? AND "LockedBy" = ?)"),
            keys);
}

void JobCompletion::releaseAccount()
{
    try {
        deleteAccountLocks();
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << m_context.logName() << "cannot release account"
                                    << m_context.accountId() << error.text();
    }
    m_context.setJob(false);
    m_context.setBusy(false);
}

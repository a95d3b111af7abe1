/*
 * Handles a call from a panel, from the ring to the release of the port. CallIn answers,
 * identifies the account, locks it, finds or makes its job, checks codes and limits, and then
 * uploads, downloads and sends commands. The steps share the call state and the port context:
 * IdentifyCaller fills in account id, panel type, revision and site request, so it has to run
 * before the lock, the job and the transfer. Each step yields a StepResult, and the first that is
 * not Continue picks the ending in EndCallIn. Database errors inside the helper steps become
 * failures rather than leaving them as exceptions.
 */
#include "CallInSteps.h"

#include "CallState.h"
#include "JobCompletion.h"
#include "LinkClock.h"
#include "LinkLogging.h"
#include "LinkTimeouts.h"
#include "ModemControl.h"
#include "PanelLine.h"
#include "PanelSteps.h"
#include "PortContext.h"
#include "PortStatus.h"
#include "TransferDriver.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"
#include "server/core/CDoc.h"

#include <QDateTime>

using namespace LinkTimeouts;

namespace
{

// The job columns a call-in job made from the defaults sets from its load type.
const char *const kLoadTypeColumns[] = { "PanelTransferMode", "PartitionTransferMode",
    "EventMaskTransferMode", "AlarmPriorityTransferMode", "SensorTransferMode", "AccessCodeTransferMode",
    "PhoneTransferMode", "AccessoryTransferMode", "ProgramOutputTransferMode", "FixedOutputsTransferMode",
    "ProgramGroupTransferMode", "ProgramAuthorityTransferMode", "HolidayTransferMode",
    "MenuOutputTransferMode", "ActionTransferMode", "ScheduleTransferMode" };
} // namespace

// Runs one call from start to end and returns at once when nothing rings. The port is claimed
// before the modem is set up, so every later way out has to consider the busy flag.
void CallInSteps::CallIn()
{
    if (!m_modem.PollRing())
        return;
    m_context.setBusy(true);
    // Statements left from an earlier call must not be written with this one.
    m_call.queuedSql.clear();
    m_status.SetTag(OKorvelServerTag::CallDirection, QStringLiteral("In"));
    m_status.SetTag(OKorvelServerTag::AbortJob, false);
    // No account is known until IdentifyCaller has matched the caller's number.
    m_context.setAccountId(0);
    // A call that was never answered gives the port back, unless the port
    // is stopping.
    const auto notAnswered = [this] {
        if (!m_context.isThreadRunning())
            return;
        m_status.ResetTags();
        m_context.setBusy(false);
        m_modem.PollRing();
    };
    if (!m_modem.InitModem()) {
        notAnswered();
        return;
    }
    // Here the modem has been set up and is hung up before the port goes back; a failed InitModem
    // skips the hang-up.
    if (!m_modem.Answer()) {
        m_modem.HangUp();
        notAnswered();
        return;
    }
    m_status.SetTag(OKorvelServerTag::LoadProgress, 0);
    m_status.SetTag(OKorvelServerTag::Redial, QStringLiteral("No"));

    std::shared_ptr<RecordSet> customer;
    std::shared_ptr<RecordSet> job;
    StepResult result = IdentifyCaller(customer);
    if (result != StepResult::Continue) {
        endCallInWith(result, customer, job);
        return;
    }
    // A refused lock has its own ending: no job has been read yet, so EndCallIn with its
    // ReleaseJob is bypassed and the busy flag is cleared directly.
    if (!LockAccount()) {
        if (!m_context.isThreadRunning()) {
            m_modem.HangUp();
            return;
        }
        customer.reset();
        m_status.ResetTags();
        m_panel.SendGoodbye();
        m_panel.EndCall(false);
        m_context.setBusy(false);
        m_modem.PollRing();
        return;
    }
    result = m_panel.CheckBetweenSteps();
    // Both tests need the earlier result to be Continue. FindCallInJob sets the job whenever it
    // returns true, which is what makes dereferencing it in CheckLoadTypes valid.
    if (result == StepResult::Continue && !FindCallInJob(job))
        result = StepResult::Failed;
    if (result == StepResult::Continue && CheckLoadTypes(*job) != StepResult::Continue)
        result = StepResult::Failed;
    if (result == StepResult::Continue)
        result = m_panel.CheckBetweenSteps();
    if (result == StepResult::Continue) {
        result = m_panel.SendDownloaderCode();
        // A panel that refuses the code does not cost the account its job.
        if (result == StepResult::Aborted || result == StepResult::CodeRefused)
            result = StepResult::Failed;
    }
    if (result == StepResult::Continue) {
        result = m_panel.CheckBetweenSteps();
        if (!m_context.isThreadRunning()) {
            m_context.setBusy(false);
            return;
        }
    }
    // The argument is evaluated before the lambda is entered, so the test around each call below
    // is what keeps a further request from being sent after a failure. The lambda only adds the
    // check between steps and keeps the first bad result.
    const auto step = [&](StepResult stepResult) {
        if (result == StepResult::Continue)
            result = stepResult == StepResult::Continue ? m_panel.CheckBetweenSteps() : stepResult;
    };
    if (result == StepResult::Continue)
        step(m_panel.CheckDealerCode());
    if (result == StepResult::Continue)
        step(m_panel.ReadBufferSizes());
    // Revision 6 and above use ReadLimits16; revision 5 still uses ReadLimits.
    if (result == StepResult::Continue)
        step(m_call.panelRevision > 5 ? m_panel.ReadLimits16() : m_panel.ReadLimits());
    if (result != StepResult::Continue) {
        endCallInWith(result, customer, job);
        return;
    }

    std::unique_ptr<GroupTransfer> transfer
        = m_transfer.CreateTransfer(m_call.panelType, m_call.panelRevision);
    if (!transfer) {
        qCWarning(lcLink).noquote() << m_context.logName() << "has no group transfer for panel type"
                                    << m_call.panelType << "revision" << m_call.panelRevision;
        endCallInWith(StepResult::Failed, customer, job);
        return;
    }
    m_transfer.AttachTransfer(*transfer, job);
    // A true result means the call cannot go on, so it ends as failed before anything is
    // transferred.
    if (transfer->CheckAccessCodeLength()) {
        transfer.reset();
        endCallInWith(StepResult::Failed, customer, job);
        return;
    }
    // The upload runs before the download, and the commands follow only when both have succeeded.
    result = m_transfer.Upload(*transfer);
    if (result == StepResult::Continue)
        result = m_panel.CheckBetweenSteps();
    if (result == StepResult::Continue) {
        // The pause waits on the stop event, so the running flag is tested again before the
        // download starts.
        m_context.waitOnStopEvent(kStepPause);
        if (!m_context.isThreadRunning()) {
            transfer.reset();
            m_context.setBusy(false);
            return;
        }
        result = m_transfer.Download(*transfer);
    }
    if (result == StepResult::Continue)
        result = m_transfer.SendCommands(*transfer);
    if (result != StepResult::Continue) {
        transfer.reset();
        // Statements still queued when a transfer breaks off are dropped, so that an incomplete
        // call does not leave them behind.
        m_call.queuedSql.clear();
        endCallInWith(result, customer, job);
        return;
    }
    // The completion gives the port back (once: a second clear could take
    // back a claim the scheduler has made since).
    m_jobs.CompleteJob(job, *transfer);
    m_modem.PollRing();
    customer.reset();
    job.reset();
    m_status.ResetTags();
    transfer.reset();
}

// Takes the caller's pointers by reference so that its record sets are let go before EndCallIn
// deletes or releases the job. When the port is stopping, it only hangs up: no goodbye is sent and
// the job is not released here.
void CallInSteps::endCallInWith(
    StepResult result, std::shared_ptr<RecordSet> &customer, std::shared_ptr<RecordSet> &job)
{
    if (!m_context.isThreadRunning()) {
        m_modem.HangUp();
        return;
    }
    customer.reset();
    job.reset();
    // Every ending releases the job and with it the port.
    EndCallIn(result);
}

// The result decides what happens to the job: Failed keeps it, while Aborted and CodeRefused
// delete it before the release. Returning Aborted instead of Failed from a step therefore costs
// the account its job. Goodbye sends none in return, since the panel has already ended the talk.
void CallInSteps::EndCallIn(StepResult result)
{
    switch (result) {
    case StepResult::Failed:
        m_panel.SendGoodbye();
        m_panel.EndCall(false);
        m_jobs.statusAndLog(QStringLiteral("Connection terminated."));
        break;
    case StepResult::Aborted:
    case StepResult::CodeRefused:
        m_panel.SendGoodbye();
        m_panel.EndCall(false);
        m_jobs.DeleteJob();
        m_jobs.statusAndLog(QStringLiteral("Job aborted."));
        break;
    case StepResult::Goodbye:
        m_modem.HangUp();
        m_jobs.ReleaseJob();
        m_modem.PollRing();
        m_status.ResetTags();
        return;
    default:
        // The line is hung up whatever ended the call.
        m_modem.HangUp();
        break;
    }
    m_jobs.ReleaseJob();
    m_modem.PollRing();
    m_status.ResetTags();
}

// Asks the panel who it is and matches the answer to a customer row. The row is handed out only
// when number, panel type and revision all fit; otherwise the pointer stays empty.
StepResult CallInSteps::IdentifyCaller(std::shared_ptr<RecordSet> &customer)
{
    customer.reset();
    PanelMessage reply;
    const StepResult asked = requestIdentity(reply);
    if (asked == StepResult::Goodbye) {
        // No account is known yet, so there is no job to reschedule.
        m_jobs.statusAndLog(QStringLiteral("Received a Goodbye From Panel"));
        m_line.SendNoWait();
        return StepResult::Goodbye;
    }
    if (asked != StepResult::Continue)
        return asked;
    try {
        m_panel.loadLoadingDefaults();
        const int type = reply.ByteAt(2);
        const int revision = reply.ByteAt(3);
        const int site = reply.ByteAt(4);
        // Five bytes precede the number and two follow it, so a reply of 15 bytes holds 8 digits.
        // A reply of 7 bytes or fewer gives an empty number.
        const QString number
            = QString::fromLatin1(reply.BytesAt(5, reply.length() > 7 ? reply.length() - 7 : 0));
        // Kept for later: CreateJobFromDefaults and CheckLoadTypes both weigh the site's request.
        m_call.siteLoadRequest = site;
        // Eight zeros identify nobody, so the call ends before the customer table is searched.
        if (number.compare(QLatin1String("00000000"), Qt::CaseInsensitive) == 0) {
            m_jobs.statusAndLog(QStringLiteral("Account 00000000 called in.  Who is that? Job aborted."));
            return StepResult::Failed;
        }
        m_call.accountNumberText = number;
        m_call.panelType = type;
        m_call.panelRevision = revision;
        auto row = std::make_shared<RecordSet>();
        row->open(m_context.connection(),
            QStringLiteral(R"(SELECT * FROM "tblCustomer" WHERE "DownloaderAccountNumber" = ?)"), { number });
        if (row->isEOF()) {
            m_jobs.Log(
                QStringLiteral("Account # %1 does not exist.  Auto creation is disabled.").arg(number));
            return StepResult::Failed;
        }
        // Set as soon as the row is found, because LockAccount and CreateJobFromDefaults take the
        // account from the context.
        m_context.setAccountId(quint32(row->value(QStringLiteral("AccountId")).toLongLong()));
        // Aborted rather than Failed, so EndCallIn also deletes the job.
        if (!m_panel.CheckFolder(*row))
            return StepResult::Aborted;
        // The stored values are cut to eight bits before they are compared with single bytes of
        // the reply.
        const int accountType = quint8(row->value(QStringLiteral("PanelType")).toInt());
        const int accountRevision = quint8(row->value(QStringLiteral("PanelRevision")).toInt());
        if (accountType == type && accountRevision == revision) {
            m_status.SetTag(OKorvelServerTag::AccountNumber, number);
            customer = row;
            return StepResult::Continue;
        }
        reportWrongPanel(accountType, accountRevision, type, revision);
        return StepResult::Failed;
    } catch (const DbError &error) {
        m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Error: ") + error.text());
        return StepResult::Failed;
    }
}

// One row in tblCustomerLock marks an account as in use, whoever LockedBy names, even this server.
// A database error counts as not locked, so the caller goes on only when the insert went through.
bool CallInSteps::LockAccount()
{
    try {
        QSqlQuery rows = m_context.connection().exec(
            QStringLiteral(R"(SELECT * FROM "tblCustomerLock" WHERE "AccountId" = ?)"),
            { qint64(m_context.accountId()) });
        if (rows.next()) {
            m_jobs.Log(QStringLiteral("Panel called in while account was in use by another process."));
            return false;
        }
        m_context.connection().exec(
            QStringLiteral(R"(INSERT INTO "tblCustomerLock" ("AccountId", "LockedBy") VALUES (?, ?))"),
            { qint64(m_context.accountId()), int(CDoc::serverId()) });
        return true;
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << m_context.logName() << "cannot lock account" << m_context.accountId()
                                    << error.text();
        m_jobs.Log(QStringLiteral("Error Accessing tblCustomerLock"));
        return false;
    }
}

// Uses the account's scheduled job or, failing that, makes one from the defaults, then applies the
// start time. A job made here starts at the moment of its making, so the early-call test is meant
// for scheduled ones.
bool CallInSteps::FindCallInJob(std::shared_ptr<RecordSet> &job)
{
    try {
        if (m_jobs.ReadJob(job) != StepResult::Continue) {
            // The same test as at the top of CreateJobFromDefaults; the two have to stay in step.
            const bool none
                = m_call.defaultLoadType == 0 || (m_call.defaultLoadType == 4 && m_call.siteLoadRequest == 0);
            if (none || !CreateJobFromDefaults(job)) {
                m_jobs.statusAndLog(QStringLiteral("No job scheduled for account."));
                return false;
            }
        }
        const QDateTime start = job->value(QStringLiteral("StartTime")).toDateTime();
        const bool early = job->value(QStringLiteral("AllowEarlyCallin")).toInt() != 0;
        if (QDateTime::currentDateTime() >= start || early)
            return true;
        m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Panel called in early."));
        m_jobs.Log(QStringLiteral("Panel called in early.  Early callin is not allowed."));
        return false;
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << m_context.logName() << "cannot read the job:" << error.text();
        m_jobs.Log(QStringLiteral("Error Accessing tblJob"));
        return false;
    }
}

// Builds a job for an account that has none scheduled and returns false if the defaults allow none
// or have no row for the panel type. The caller's pointer is set only at the end, so a failure
// leaves it as it was.
bool CallInSteps::CreateJobFromDefaults(std::shared_ptr<RecordSet> &job)
{
    const int d = m_call.defaultLoadType;
    const int s = m_call.siteLoadRequest;
    if (d == 0 || (d == 4 && s == 0))
        return false;
    // Defaults 1, 2 and 3 fix the load type at 0, 1 and 2 whatever the site asks. Defaults 5, 6
    // and 7 do the same only when the site request is 0; otherwise the site decides, 1 giving load
    // type 1 and other values 0. So default 6 gives 1 with request 0, but 0 with request 2.
    int loadType = 0;
    if (d == 1 || (d == 5 && s == 0))
        loadType = 0;
    else if (d == 2 || (d == 6 && s == 0))
        loadType = 1;
    else if (d == 3 || (d == 7 && s == 0))
        loadType = 2;
    else
        loadType = s == 1 ? 1 : 0;
    try {
        auto row = std::make_shared<RecordSet>();
        row->open(m_context.connection(), QStringLiteral(R"(SELECT * FROM "tblJob" WHERE "AccountId" = ?)"),
            { qint64(m_context.accountId()) });
        QSqlQuery defaults = m_context.connection().exec(
            QStringLiteral(R"(SELECT * FROM "tblJobDefaults" WHERE "PanelType" = ?)"), { m_call.panelType });
        if (!defaults.next())
            return false;
        const QDateTime start = QDateTime::currentDateTime();
        int days = defaults.value(QStringLiteral("DaysTilStop")).toInt();
        // Unit 0 gives a stop time a fixed number of minutes ahead and ignores DaysTilStop. Other
        // units count days, with 0 read as 1, so 3 stops three days from now.
        const QDateTime stop = defaults.value(QStringLiteral("StopTimeUnits")).toInt() == 0
            ? start.addSecs(kCallInJobMinutes * 60)
            : start.addDays(days == 0 ? 1 : days);
        // Load types 0 and 1 put that same number in every listed column; only load type 2 reads
        // the modes column by column from the defaults.
        const auto byLoadType = [&](const QString &column) -> QVariant {
            if (loadType == 0)
                return 0;
            if (loadType == 1)
                return 1;
            return quint8(defaults.value(column).toInt());
        };
        row->addNew();
        row->setValue(QStringLiteral("StartTime"), start);
        row->setValue(QStringLiteral("StopTime"), stop);
        for (const char *column : kLoadTypeColumns)
            row->setValue(QLatin1String(column), byLoadType(QLatin1String(column)));
        // Taken from the defaults for every load type, unlike the columns above.
        row->setValue(QStringLiteral("LEDTransferMode"),
            quint8(defaults.value(QStringLiteral("LEDTransferMode")).toInt()));
        row->setValue(QStringLiteral("AllowEarlyCallin"), defaults.value(QStringLiteral("AllowEarlyCallin")));
        row->setValue(QStringLiteral("ConnectionType"), 0);
        row->setValue(QStringLiteral("LoadType"), loadType);
        // History does not follow the other columns: load type 1 gives mode 2 here, not 1.
        row->setValue(QStringLiteral("HistoryTransferMode"),
            loadType == 0 ? QVariant(0)
                : loadType == 1
                ? QVariant(2)
                : QVariant(quint8(defaults.value(QStringLiteral("HistoryTransferMode")).toInt())));
        // Only load type 2 can ask for the event buffer to be cleared.
        row->setValue(QStringLiteral("ClearEventBuffer"),
            loadType == 2 ? QVariant(quint8(defaults.value(QStringLiteral("ClearEventBuffer")).toInt()))
                          : QVariant(0));
        row->setValue(QStringLiteral("AccountId"), qint64(m_context.accountId()));
        // The job lives for this call only: a one-time job, completed by
        // writing what the call read.
        row->setValue(QStringLiteral("PermaJobLoadType"), 0);
        job = row;
        return true;
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << m_context.logName()
                                    << "cannot make a job from the defaults:" << error.text();
        return false;
    }
}

// Compares what the site asks for with the job's load type. Request 0 agrees with every job,
// request 2 with load type 0 and request 1 with load type 1; a job of load type 2 therefore
// conflicts with any request but 0.
StepResult CallInSteps::CheckLoadTypes(const RecordSet &job)
{
    try {
        const int s = m_call.siteLoadRequest;
        const int t = qint16(job.value(QStringLiteral("LoadType")).toInt());
        if (s == 0 || (s == 2 && t == 0) || (s == 1 && t == 1))
            return StepResult::Continue;
        // On a conflict, preferences 1 and 2 let the call go on with the job unchanged. Preference
        // 0 logs the conflict and fails, and unknown values fail without a log entry.
        switch (m_call.loadConflictPreference) {
        case 0:
            m_jobs.Log(QStringLiteral("Site and downloader are specifying different load types."));
            return StepResult::Failed;
        case 1:
        case 2:
            return StepResult::Continue;
        default:
            return StepResult::Failed;
        }
    } catch (const DbError &error) {
        m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Error: ") + error.text());
        return StepResult::Failed;
    }
}

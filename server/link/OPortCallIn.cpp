// The call-in session of OPort: a panel that calls the office by itself.
#include "LinkClock.h"
#include "LinkLogging.h"
#include "LinkTimeouts.h"
#include "OPort.h"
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

// Serves one ringing line from answer to hang-up. Later steps run only while result is Continue,
// so the first other value decides how endCallInWith() closes the call. The order matters: the
// caller is identified before its account is locked, the lock is held before the job is looked up,
// and the job is settled before the downloader code goes out.
void OPort::CallIn()
{
    if (!PollRing())
        return;
    setBusy(true);
    m_queuedSql.clear();
    SetTag(OKorvelServerTag::CallDirection, QStringLiteral("In"));
    SetTag(OKorvelServerTag::AbortJob, false);
    // No account is known until IdentifyCaller() finds the row, and an id left from the last call
    // must not be used for this one.
    setAccountId(0);
    if (!InitModem()) {
        if (!m_threadRunning)
            return;
        ResetTags();
        setBusy(false);
        PollRing();
        return;
    }
    if (!Answer()) {
        HangUp();
        if (!m_threadRunning)
            return;
        ResetTags();
        setBusy(false);
        PollRing();
        return;
    }
    SetTag(OKorvelServerTag::LoadProgress, 0);
    SetTag(OKorvelServerTag::Redial, QStringLiteral("No"));

    std::shared_ptr<RecordSet> customer;
    std::shared_ptr<RecordSet> job;
    StepResult result = IdentifyCaller(customer);
    if (result != StepResult::Continue) {
        endCallInWith(result, customer, job);
        return;
    }
    // The lock was not obtained, so this ending does not call ReleaseJob() but clears the busy
    // flag itself.
    if (!LockAccount()) {
        if (!m_threadRunning) {
            HangUp();
            return;
        }
        customer.reset();
        ResetTags();
        SendGoodbye();
        EndCall(false);
        setBusy(false);
        PollRing();
        return;
    }
    result = CheckBetweenSteps();
    if (result == StepResult::Continue && !FindCallInJob(job))
        result = StepResult::Failed;
    if (result == StepResult::Continue && CheckLoadTypes(*job) != StepResult::Continue)
        result = StepResult::Failed;
    if (result == StepResult::Continue)
        result = CheckBetweenSteps();
    if (result == StepResult::Continue) {
        result = SendDownloaderCode();
        // A panel that refuses the code does not cost the account its job.
        if (result == StepResult::Aborted || result == StepResult::CodeRefused)
            result = StepResult::Failed;
    }
    if (result == StepResult::Continue) {
        result = CheckBetweenSteps();
        if (!m_threadRunning) {
            setBusy(false);
            return;
        }
    }
    // step() receives an outcome that is already known, because its argument is evaluated before
    // the call. The test for Continue in front of each use is therefore what keeps the next
    // request from going to the panel after a failure; the test inside cannot. A good step is
    // followed by CheckBetweenSteps(), whose answer becomes the result.
    const auto step = [&](StepResult stepResult) {
        if (result == StepResult::Continue)
            result = stepResult == StepResult::Continue ? CheckBetweenSteps() : stepResult;
    };
    if (result == StepResult::Continue)
        step(CheckDealerCode());
    if (result == StepResult::Continue)
        step(ReadBufferSizes());
    if (result == StepResult::Continue)
        step(m_panelRevision > 5 ? ReadLimits16() : ReadLimits());
    if (result != StepResult::Continue) {
        endCallInWith(result, customer, job);
        return;
    }

    std::unique_ptr<GroupTransfer> transfer = CreateTransfer(m_panelType, m_panelRevision);
    if (!transfer) {
        qCWarning(lcLink).noquote() << name() << "has no group transfer for panel type" << m_panelType
                                    << "revision" << m_panelRevision;
        endCallInWith(StepResult::Failed, customer, job);
        return;
    }
    AttachTransfer(*transfer, job);
    // True is the bad answer here: the call ends before Upload() runs.
    if (transfer->CheckAccessCodeLength()) {
        transfer.reset();
        endCallInWith(StepResult::Failed, customer, job);
        return;
    }
    result = Upload(*transfer);
    if (result == StepResult::Continue)
        result = CheckBetweenSteps();
    if (result == StepResult::Continue) {
        waitOnStopEvent(kStepPause);
        if (!m_threadRunning) {
            transfer.reset();
            setBusy(false);
            return;
        }
        result = Download(*transfer);
    }
    if (result == StepResult::Continue)
        result = SendCommands(*transfer);
    if (result != StepResult::Continue) {
        transfer.reset();
        // Statements queued up to the failure are dropped, so a half-done call leaves none of them
        // behind.
        m_queuedSql.clear();
        endCallInWith(result, customer, job);
        return;
    }
    // The completion gives the port back (once: a second clear could take
    // back a claim the scheduler has made since).
    CompleteJob(job, *transfer);
    PollRing();
    customer.reset();
    job.reset();
    ResetTags();
    transfer.reset();
}

// The record sets come by reference, so the caller's own pointers are emptied before EndCallIn()
// deletes or releases the job. When the thread is stopping, the line is only hung up: no goodbye
// is sent and the job is not touched.
void OPort::endCallInWith(StepResult result, std::shared_ptr<RecordSet> &customer, std::shared_ptr<RecordSet> &job)
{
    if (!m_threadRunning) {
        HangUp();
        return;
    }
    customer.reset();
    job.reset();
    // Every ending releases the job and with it the port.
    EndCallIn(result);
}

// Failed, Aborted and CodeRefused all say goodbye to the panel, but Failed leaves out DeleteJob(),
// so a broken call does not cost the account its job. In each ending the call is closed first,
// then the job is deleted if it must be, then ReleaseJob() gives up the port, and the tags are
// reset last.
void OPort::EndCallIn(StepResult result)
{
    switch (result) {
    case StepResult::Failed:
        SendGoodbye();
        EndCall(false);
        statusAndLog(QStringLiteral("Connection terminated."));
        break;
    case StepResult::Aborted:
    case StepResult::CodeRefused:
        SendGoodbye();
        EndCall(false);
        DeleteJob();
        statusAndLog(QStringLiteral("Job aborted."));
        break;
    case StepResult::Goodbye:
        HangUp();
        ReleaseJob();
        PollRing();
        ResetTags();
        return;
    default:
        // The line is hung up whatever ended the call.
        HangUp();
        break;
    }
    ReleaseJob();
    PollRing();
    ResetTags();
}

// Asks the panel who it is and matches the answer to a customer row. customer is filled only when
// the row exists, CheckFolder() accepts it and the panel type and revision agree; on every other
// way out it stays empty.
StepResult OPort::IdentifyCaller(std::shared_ptr<RecordSet> &customer)
{
    customer.reset();
    SetTag(OKorvelServerTag::Status, QStringLiteral("Checking panel type and account number"));
    PanelMessage reply;
    reply.BuildIdentify();
    // The same object holds the request and then the answer: Transact() replaces the one with the
    // other, so the tests below look at what the panel sent.
    Transact(reply);
    if (reply.IsValidReply() && reply.IsGoodbye()) {
        statusAndLog(QStringLiteral("Received a Goodbye From Panel"));
        SendNoWait();
        return StepResult::Goodbye;
    }
    if (!reply.IsValidReply() || reply.Kind() != FrameKind::Identification) {
        statusAndLog(QStringLiteral("Bad message from panel - Account #."));
        return StepResult::Failed;
    }
    try {
        loadLoadingDefaults();
        const int type = reply.ByteAt(2);
        const int revision = reply.ByteAt(3);
        const int site = reply.ByteAt(4);
        // The number starts after five bytes and two more follow it: a reply of 15 bytes gives 15
        // - 7 = 8 characters, and one of 7 or fewer gives an empty number rather than a negative
        // length.
        const QString number
            = QString::fromLatin1(reply.BytesAt(5, reply.length() > 7 ? reply.length() - 7 : 0));
        // Kept for the job steps, which weigh it against the default load type and the job's own.
        m_siteLoadRequest = site;
        if (number.compare(QLatin1String("00000000"), Qt::CaseInsensitive) == 0) {
            statusAndLog(QStringLiteral("Account 00000000 called in.  Who is that? Job aborted."));
            return StepResult::Failed;
        }
        m_accountNumberText = number;
        m_panelType = type;
        m_panelRevision = revision;
        auto row = std::make_shared<RecordSet>();
        row->open(m_connection,
            QStringLiteral(R"(SELECT * FROM "tblCustomer" WHERE "DownloaderAccountNumber" = ?)"), { number });
        if (row->isEOF()) {
            Log(QStringLiteral("Account # %1 does not exist.  Auto creation is disabled.").arg(number));
            return StepResult::Failed;
        }
        setAccountId(quint32(row->value(QStringLiteral("AccountId")).toLongLong()));
        if (!CheckFolder(*row))
            return StepResult::Aborted;
        // Both columns are cut to one byte before they are compared with the values from the
        // reply; a stored 257 would count as 1.
        const int accountType = quint8(row->value(QStringLiteral("PanelType")).toInt());
        const int accountRevision = quint8(row->value(QStringLiteral("PanelRevision")).toInt());
        if (accountType == type && accountRevision == revision) {
            SetTag(OKorvelServerTag::AccountNumber, number);
            customer = row;
            return StepResult::Continue;
        }
        SetTag(OKorvelServerTag::Status, QStringLiteral("Wrong panel type or version."));
        Log(QStringLiteral("Expected a %1 %2.  Panel is a %3 %4.")
                .arg(PanelTypeName(accountType), RevisionName(accountType, accountRevision),
                    PanelTypeName(type), RevisionName(type, revision)));
        return StepResult::Failed;
    } catch (const DbError &error) {
        SetTag(OKorvelServerTag::Status, QStringLiteral("Error: ") + error.text());
        return StepResult::Failed;
    }
}

// A row in the lock table marks its account as in use. Whoever wrote it, an existing row refuses
// the call, even one with this server's own id; otherwise a row with that id is added and stays
// after the return. A database error counts as not locked.
bool OPort::LockAccount()
{
    try {
        QSqlQuery rows
            = m_connection.exec(QStringLiteral(R"(SELECT * FROM "tblCustomerLock" WHERE "AccountId" = ?)"),
                { qint64(accountId()) });
        if (rows.next()) {
            Log(QStringLiteral("Panel called in while account was in use by another process."));
            return false;
        }
        m_connection.exec(
            QStringLiteral(R"(INSERT INTO "tblCustomerLock" ("AccountId", "LockedBy") VALUES (?, ?))"),
            { qint64(accountId()), int(CDoc::serverId()) });
        return true;
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << name() << "cannot lock account" << accountId() << error.text();
        Log(QStringLiteral("Error Accessing tblCustomerLock"));
        return false;
    }
}

bool OPort::FindCallInJob(std::shared_ptr<RecordSet> &job)
{
    try {
        if (ReadJob(job) != StepResult::Continue) {
            // Default 0 makes no job, and default 4 makes one only on the site's request, so 4
            // with request 0 ends here.
            const bool none = m_defaultLoadType == 0 || (m_defaultLoadType == 4 && m_siteLoadRequest == 0);
            if (none || !CreateJobFromDefaults(job)) {
                statusAndLog(QStringLiteral("No job scheduled for account."));
                return false;
            }
        }
        const QDateTime start = job->value(QStringLiteral("StartTime")).toDateTime();
        const bool early = job->value(QStringLiteral("AllowEarlyCallin")).toInt() != 0;
        // A job made from the defaults starts at the moment it was made, so it is not early; a
        // scheduled one must have reached StartTime or allow early calls.
        if (QDateTime::currentDateTime() >= start || early)
            return true;
        SetTag(OKorvelServerTag::Status, QStringLiteral("Panel called in early."));
        Log(QStringLiteral("Panel called in early.  Early callin is not allowed."));
        return false;
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << name() << "cannot read the job:" << error.text();
        Log(QStringLiteral("Error Accessing tblJob"));
        return false;
    }
}

// Fills a job row for a panel that called without one, and asks for no write of it here. The
// caller gets the row through job, which is left alone on failure.
bool OPort::CreateJobFromDefaults(std::shared_ptr<RecordSet> &job)
{
    const int d = m_defaultLoadType;
    const int s = m_siteLoadRequest;
    if (d == 0 || (d == 4 && s == 0))
        return false;
    int loadType = 0;
    // Defaults 1, 2 and 3 fix the load type at 0, 1 and 2 whatever the site asks. Defaults 5, 6
    // and 7 give the same three only when the site's request is 0; otherwise the request decides,
    // 1 giving type 1 and another value type 0. So default 6 gives type 1 with request 0, but type
    // 0 with request 2.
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
        row->open(m_connection, QStringLiteral(R"(SELECT * FROM "tblJob" WHERE "AccountId" = ?)"),
            { qint64(accountId()) });
        QSqlQuery defaults = m_connection.exec(
            QStringLiteral(R"(SELECT * FROM "tblJobDefaults" WHERE "PanelType" = ?)"), { m_panelType });
        if (!defaults.next())
            return false;
        const QDateTime start = QDateTime::currentDateTime();
        int days = defaults.value(QStringLiteral("DaysTilStop")).toInt();
        // Unit 0 gives the job kCallInJobMinutes minutes; another unit counts in days, where 0 is
        // taken as 1 so that the job does not stop as it starts.
        const QDateTime stop = defaults.value(QStringLiteral("StopTimeUnits")).toInt() == 0
            ? start.addSecs(kCallInJobMinutes * 60)
            : start.addDays(days == 0 ? 1 : days);
        // Load types 0 and 1 put the same mode in all the columns of the list; only type 2 takes
        // each column's own value from the defaults row, which has to use the same column names.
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
        row->setValue(QStringLiteral("LEDTransferMode"),
            quint8(defaults.value(QStringLiteral("LEDTransferMode")).toInt()));
        row->setValue(QStringLiteral("AllowEarlyCallin"), defaults.value(QStringLiteral("AllowEarlyCallin")));
        row->setValue(QStringLiteral("ConnectionType"), 0);
        row->setValue(QStringLiteral("LoadType"), loadType);
        // History breaks the pattern of the list: load type 1 gives 2 here and not 1.
        row->setValue(QStringLiteral("HistoryTransferMode"),
            loadType == 0 ? QVariant(0)
                : loadType == 1
                ? QVariant(2)
                : QVariant(quint8(defaults.value(QStringLiteral("HistoryTransferMode")).toInt())));
        row->setValue(QStringLiteral("ClearEventBuffer"),
            loadType == 2 ? QVariant(quint8(defaults.value(QStringLiteral("ClearEventBuffer")).toInt()))
                          : QVariant(0));
        row->setValue(QStringLiteral("AccountId"), qint64(accountId()));
        // The job lives for this call only: a one-time job, completed by
        // writing what the call read.
        row->setValue(QStringLiteral("PermaJobLoadType"), 0);
        job = row;
        return true;
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << name() << "cannot make a job from the defaults:" << error.text();
        return false;
    }
}

// Compares what the site asked for with the job's load type. Request 0 leaves the choice to the
// job, 2 agrees with type 0 and 1 agrees with type 1. Where CreateJobFromDefaults() derived the
// type from request 1 or 2, the two agree by this rule.
StepResult OPort::CheckLoadTypes(const RecordSet &job)
{
    try {
        const int s = m_siteLoadRequest;
        const int t = qint16(job.value(QStringLiteral("LoadType")).toInt());
        if (s == 0 || (s == 2 && t == 0) || (s == 1 && t == 1))
            return StepResult::Continue;
        // With request 1 and job type 2, for example, the preference decides: 0 logs the conflict
        // and fails, 1 and 2 go on with the job as it is, and another value fails without a log
        // row.
        switch (m_loadConflictPreference) {
        case 0:
            Log(QStringLiteral("Site and downloader are specifying different load types."));
            return StepResult::Failed;
        case 1:
        case 2:
            return StepResult::Continue;
        default:
            return StepResult::Failed;
        }
    } catch (const DbError &error) {
        SetTag(OKorvelServerTag::Status, QStringLiteral("Error: ") + error.text());
        return StepResult::Failed;
    }
}

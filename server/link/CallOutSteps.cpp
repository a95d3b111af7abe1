/*
 * Runs one outgoing call from modem set-up to completion. CallOut loads the account row, dials,
 * then takes the panel through a fixed order of steps, each giving a StepResult; the first that is
 * not Continue breaks the chain. What the steps learn collects in the shared call state, which
 * later steps depend on. EndCallOut turns the result of a broken-off call into a retry, a deleted
 * job or a job handed back, while a call that gets through is finished by CompleteJob instead.
 */
#include "CallOutSteps.h"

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

using namespace LinkTimeouts;

namespace
{
const QString kSelectCustomer = QStringLiteral(R"(SELECT * FROM "tblCustomer" WHERE "AccountId" = ?)");
} // namespace

void CallOutSteps::CallOut()
{
    m_status.SetTag(OKorvelServerTag::CallDirection, QStringLiteral("Out"));
    m_status.SetTag(OKorvelServerTag::LoadProgress, 0);
    m_status.SetTag(OKorvelServerTag::AbortJob, false);
    // A full retry counter means no attempt has failed yet; RetryOrAbort takes one off per
    // failure, and the next attempt then shows as a redial.
    m_status.SetTag(OKorvelServerTag::Redial,
        m_jobs.retryCounter() == JobCompletion::kRetries ? QStringLiteral("No") : QStringLiteral("Yes"));
    if (!m_context.isThreadRunning())
        return;
    // Statements left from an earlier call would otherwise be written together with this call's
    // data.
    m_call.queuedSql.clear();
    if (!m_modem.InitModem()) {
        m_jobs.RetryOrAbort(false);
        return;
    }
    if (!m_context.isThreadRunning()) {
        m_jobs.ReleaseJob();
        return;
    }
    std::shared_ptr<RecordSet> account;
    const StepResult loaded = LoadAccount(account);
    if (loaded != StepResult::Continue) {
        // A database error says nothing about the job: it is only handed back.
        if (loaded != StepResult::Stopped)
            m_jobs.DeleteJob();
        m_jobs.ReleaseJob();
        return;
    }
    switch (m_modem.Dial(*account)) {
    case DialResult::Connected:
        break;
    case DialResult::NotConnected:
        m_jobs.AbortJob(false);
        return;
    case DialResult::DatabaseError:
        EndCallOut(StepResult::Aborted);
        return;
    default:
        EndCallOut(StepResult::Stopped);
        return;
    }

    std::shared_ptr<RecordSet> job;
    // Returns true for anything but Continue, and ends the call itself unless the thread is
    // stopping. Both row sets are dropped before EndCallOut, which may delete the job.
    const auto failed = [&](StepResult result) {
        if (result == StepResult::Continue)
            return false;
        if (m_context.isThreadRunning()) {
            account.reset();
            job.reset();
            EndCallOut(result);
        }
        return true;
    };
    // The || chain runs left to right and stops at the first failure, so the order matters:
    // IdentifyPanel stores the panel revision that later picks the limits step. Revision 5 takes
    // ReadLimits, revision 6 takes ReadLimits16.
    if (failed(m_panel.CheckBetweenSteps()) || failed(IdentifyPanel(*account))
        || failed(m_panel.CheckBetweenSteps()) || failed(m_panel.SendDownloaderCode())
        || failed(m_panel.CheckDealerCode()) || failed(m_panel.CheckBetweenSteps())
        || failed(m_panel.ReadBufferSizes()) || failed(m_panel.CheckBetweenSteps())
        || failed(m_call.panelRevision < 6 ? m_panel.ReadLimits() : m_panel.ReadLimits16())
        || failed(m_panel.CheckBetweenSteps()) || failed(m_jobs.ReadJob(job))
        || failed(m_panel.CheckBetweenSteps()))
        return;

    std::unique_ptr<GroupTransfer> transfer
        = m_transfer.CreateTransfer(m_call.panelType, m_call.panelRevision);
    if (!transfer) {
        qCWarning(lcLink).noquote() << m_context.logName() << "has no group transfer for panel type"
                                    << m_call.panelType << "revision" << m_call.panelRevision;
        account.reset();
        job.reset();
        EndCallOut(StepResult::Aborted);
        return;
    }
    // Must come before the code length check and the transfers, which work on the account, job row
    // and limits handed over here.
    m_transfer.AttachTransfer(*transfer, job);
    if (transfer->CheckAccessCodeLength()) {
        account.reset();
        job.reset();
        transfer.reset();
        // The abort gives the port back; clearing its busy flag again here
        // could clear a claim the scheduler has made since.
        EndCallOut(StepResult::Aborted);
        return;
    }
    StepResult result = m_transfer.Upload(*transfer);
    if (result == StepResult::Continue) {
        m_context.waitOnStopEvent(kStepPause);
        result = m_panel.CheckBetweenSteps();
    }
    if (result == StepResult::Continue)
        result = m_transfer.Download(*transfer);
    if (result == StepResult::Continue)
        result = m_transfer.SendCommands(*transfer);
    // The transfer goes first because the lambda does not know of it; the lambda is then called
    // only to end the call, its return value being of no use here.
    if (result != StepResult::Continue) {
        transfer.reset();
        failed(result);
        return;
    }
    // CompleteJob says goodbye to the panel, commits the data with the job's change and frees the
    // port, so EndCallOut is not called after it.
    if (m_context.isThreadRunning())
        m_jobs.CompleteJob(job, *transfer);
    account.reset();
    job.reset();
}

void CallOutSteps::EndCallOut(StepResult result)
{
    switch (result) {
    case StepResult::Stopped:
        // The line is hung up whatever stopped the call (a database error
        // included), so that the panel is never left connected.
        m_modem.HangUp();
        m_jobs.ReleaseJob();
        break;
    // Costs one retry. With 2 left the counter drops to 1 and the job stays; with 1 left it
    // reaches 0, is refilled and the job is aborted.
    case StepResult::Failed:
        m_panel.SendGoodbye();
        m_jobs.RetryOrAbort(true);
        break;
    case StepResult::Aborted:
    case StepResult::CodeRefused:
        m_panel.SendGoodbye();
        m_jobs.AbortJob(true);
        break;
    // The panel has already said goodbye, so none is sent back, and no retry is used up.
    case StepResult::Goodbye:
        m_modem.HangUp();
        m_jobs.ReleaseJob();
        break;
    default:
        break;
    }
    m_modem.PollRing();
}

StepResult CallOutSteps::LoadAccount(std::shared_ptr<RecordSet> &account)
{
    // The caller gets a row only with Continue; after any other result the pointer is null.
    account.reset();
    try {
        auto row = std::make_shared<RecordSet>();
        row->open(m_context.connection(), kSelectCustomer, { qint64(m_context.accountId()) });
        if (row->isEOF())
            return StepResult::Failed;
        m_status.SetTag(OKorvelServerTag::AccountNumber,
            row->value(QStringLiteral("DownloaderAccountNumber")).toString());
        if (!m_panel.CheckFolder(*row))
            return StepResult::Aborted;
        account = row;
        return StepResult::Continue;
    } catch (const DbError &error) {
        qCWarning(lcLink).noquote() << m_context.logName() << "cannot load account" << m_context.accountId()
                                    << error.text();
        return StepResult::Stopped;
    }
}

StepResult CallOutSteps::IdentifyPanel(const RecordSet &account)
{
    PanelMessage reply;
    const StepResult asked = requestIdentity(reply);
    if (asked == StepResult::Goodbye)
        return m_panel.HandleGoodbye(reply);
    if (asked != StepResult::Continue)
        return asked;
    try {
        m_panel.loadLoadingDefaults();
        // Cut to one byte to compare with the single bytes of the reply: a stored 261 would count
        // as 5.
        const int accountType = quint8(account.value(QStringLiteral("PanelType")).toInt());
        const int accountRevision = quint8(account.value(QStringLiteral("PanelRevision")).toInt());
        const QString accountNumber = account.value(QStringLiteral("DownloaderAccountNumber")).toString();
        m_call.siteLoadRequest = reply.ByteAt(4);
        m_call.panelType = accountType;
        m_call.panelRevision = accountRevision;
        const int type = reply.ByteAt(2);
        const int revision = reply.ByteAt(3);
        if (type == accountType && revision == accountRevision) {
            // The number starts at byte 5, and 7 bytes of the reply are not part of it: a reply of
            // 15 bytes gives 8 characters. The test keeps the count from going negative on a short
            // reply.
            const QString panelNumber
                = QString::fromLatin1(reply.BytesAt(5, reply.length() > 7 ? reply.length() - 7 : 0));
            if (panelNumber.compare(accountNumber, Qt::CaseInsensitive) == 0)
                return StepResult::Continue;
            if (panelNumber == QLatin1String("00000000")) {
                m_jobs.Log(QStringLiteral("Warning:  Panel contained default account number."));
                return StepResult::Continue;
            }
            m_jobs.statusAndLog(QStringLiteral("Wrong Account Number"));
            return StepResult::Aborted;
        }
        reportWrongPanel(accountType, accountRevision, type, revision);
        // Aborted rather than Failed: the job is deleted without using the remaining retries.
        return StepResult::Aborted;
    } catch (const DbError &error) {
        m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Error: ") + error.text());
        return StepResult::Stopped;
    }
}

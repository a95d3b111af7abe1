/*
 * Runs a panel transfer as a chain of commands that are started on a GroupTransfer and then waited
 * for, so what a command produces may be read once WaitForTransfer has returned Continue.
 * runTransfer alternates between letting the transfer build batches and sending them over the
 * line, until a build leaves the list empty. UpdateDatabase is a separate step with its own wait.
 * A result other than Continue ends the running step at once and goes up to the caller, while
 * titles and percentages go to the port status.
 */
#include "TransferDriver.h"

#include "CallState.h"
#include "JobCompletion.h"
#include "LinkTimeouts.h"
#include "PanelLine.h"
#include "PanelSteps.h"
#include "PortContext.h"
#include "PortStatus.h"

using namespace LinkTimeouts;

namespace
{

// A finished transfer command as a step: a failed database write may be
// tried again, a failed step gives the job up.
StepResult stepResultOf(int status)
{
    switch (status) {
    case GroupTransfer::Success:
        return StepResult::Continue;
    case GroupTransfer::DatabaseFailed:
        return StepResult::Failed;
    default:
        return StepResult::Aborted;
    }
}
} // namespace

TransferDriver::TransferDriver(PortContext &context, PanelLine &line, PortStatus &status, CallState &call,
    JobCompletion &jobs, PanelSteps &panel)
    : m_context(context)
    , m_line(line)
    , m_status(status)
    , m_call(call)
    , m_jobs(jobs)
    , m_panel(panel)
{
}

std::unique_ptr<GroupTransfer> TransferDriver::CreateTransfer(int panelType, int panelRevision)
{
    return GroupTransfer::create(panelType, panelRevision);
}

// The setup carries pointers to the call's limits and queued SQL, and a hook that captures this
// driver. The call state and the driver must therefore still exist whenever the transfer uses
// them.
void TransferDriver::AttachTransfer(GroupTransfer &transfer, const std::shared_ptr<RecordSet> &job)
{
    GroupTransferSetup setup;
    setup.connection = m_context.connection();
    setup.accountId = m_context.accountId();
    setup.jobRow = job;
    setup.limits = &m_call.limits;
    setup.queuedSql = &m_call.queuedSql;
    // Requests and replies are held to the same size, the call's bufferSizeA.
    setup.replyLimit = m_call.bufferSizeA;
    setup.requestLimit = m_call.bufferSizeA;
    setup.siteLoadRequest = m_call.siteLoadRequest;
    setup.loadConflictPreference = m_call.loadConflictPreference;
    setup.defaultLoadType = m_call.defaultLoadType;
    setup.portName = m_context.logName();
    setup.beforeCommit = [this] { m_jobs.runCompletionHook(JobCompletion::CompletionStage::BeforeCommit); };
    transfer.Attach(setup);
}

StepResult TransferDriver::WaitForTransfer(GroupTransfer &transfer)
{
    // Woken the moment the step ends; between steps the abort and the
    // panel's own frames are still looked at every 10 ms.
    bool done = false;
    do {
        done = transfer.waitDone(kTransferPoll);
        // This check also runs in the round that finds the command done, so an abort or a failure
        // reported by the panel steps takes precedence over the transfer's own status.
        const StepResult result = m_panel.CheckBetweenSteps();
        if (result != StepResult::Continue)
            return result;
    } while (!done);
    return stepResultOf(transfer.status());
}

// The direction selects the texts, the block mode and the message type, and decides whether
// replies are parsed. A bad reply gives Failed, a refused command gives Aborted.
StepResult TransferDriver::runTransfer(GroupTransfer &transfer, int direction)
{
    QString title;
    QString badReply;
    switch (direction) {
    case GroupTransfer::Upload:
        title = QStringLiteral("Uploading Data From Panel");
        badReply = QStringLiteral("Bad message from panel - upload.");
        break;
    case GroupTransfer::Download:
        title = QStringLiteral("Downloading Data to Panel");
        badReply = QStringLiteral("Bad message from panel - download.");
        break;
    default:
        title = QStringLiteral("Sending Commands to Panel");
        badReply = QStringLiteral("Bad message from panel - commands.");
        break;
    }
    m_status.SetTag(OKorvelServerTag::Status, title);
    QList<QByteArray> batches;
    QList<QByteArray> replies;
    // A command the transfer refuses (it is still busy) fails the step.
    if (!transfer.Start(direction))
        return StepResult::Aborted;
    StepResult result = WaitForTransfer(transfer);
    if (result != StepResult::Continue)
        return result;
    // The batches are filled in while the command runs, so the list must not be read before the
    // wait below has succeeded.
    if (!transfer.StartBuildNext(&batches))
        return StepResult::Aborted;
    result = WaitForTransfer(transfer);
    if (result != StepResult::Continue)
        return result;
    // With nothing to send the step succeeds here, before the panel is asked for block mode.
    if (batches.isEmpty())
        return StepResult::Continue;
    // The argument is true for uploads and for commands, false for downloads.
    result = m_panel.RequestBlockMode(direction != GroupTransfer::Download);
    if (result != StepResult::Continue)
        return result;
    while (!batches.isEmpty()) {
        m_status.SetTag(OKorvelServerTag::Status, transfer.GetCurrentTitle());
        m_status.SetTag(OKorvelServerTag::LoadProgress, 0);
        const int count = int(batches.size());
        int sent = 0;
        for (const QByteArray &batch : std::as_const(batches)) {
            // Commands travel in download blocks too; the upload block is used for uploads alone.
            PanelMessage message;
            if (direction == GroupTransfer::Upload)
                message.BuildUploadBlock(batch);
            else
                message.BuildDownloadBlock(batch);
            m_line.Transact(message);
            if (!message.IsValidReply()) {
                m_jobs.statusAndLog(badReply);
                return StepResult::Failed;
            }
            // A goodbye is a valid reply but carries no block to keep, so it is handled before the
            // body is taken. The panel steps then decide the result.
            if (message.IsGoodbye())
                return m_panel.HandleGoodbye(message);
            if (direction == GroupTransfer::Upload)
                replies << message.GetBlockBody();
            ++sent;
            // Integer percentage of the current round: with three batches it shows 33, 66 and 100.
            m_status.SetTag(OKorvelServerTag::LoadProgress, sent * 100 / count);
        }
        if (direction == GroupTransfer::Upload) {
            // Replies are parsed before the next build starts, and the list is emptied afterwards
            // so that the next round does not parse the same blocks again.
            if (!transfer.StartParseReplies(&replies))
                return StepResult::Aborted;
            result = WaitForTransfer(transfer);
            if (result != StepResult::Continue)
                return result;
            replies.clear();
        }
        // This build decides whether the loop goes on: an empty list ends it.
        if (!transfer.StartBuildNext(&batches))
            return StepResult::Aborted;
        result = WaitForTransfer(transfer);
        if (result != StepResult::Continue)
            return result;
    }
    return StepResult::Continue;
}

StepResult TransferDriver::UpdateDatabase(GroupTransfer &transfer)
{
    // A start that returns false counts as success here, unlike in runTransfer, where a refused
    // command gives Aborted.
    if (!transfer.StartDatabaseUpdate())
        return StepResult::Continue;
    m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Updating DataBase"));
    m_status.SetTag(OKorvelServerTag::LoadProgress, 0);
    // The update says when it is done; the progress is copied at least
    // every 100 ms meanwhile.
    while (!transfer.waitDone(kDatabasePoll))
        m_status.SetTag(OKorvelServerTag::LoadProgress, transfer.databaseProgress());
    // A DatabaseFailed status becomes Failed, which differs from the Aborted that other
    // unsuccessful statuses give. The loop above does not call CheckBetweenSteps, so an abort is
    // not looked for while the update runs.
    return stepResultOf(transfer.status());
}

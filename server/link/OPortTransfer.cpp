// The group-transfer driver of OPort: the loops that send the transfer's
// request batches to the panel and let it write the database.
#include "LinkClock.h"
#include "LinkTimeouts.h"
#include "OPort.h"

using namespace LinkTimeouts;

namespace
{
const QString kStatus = QStringLiteral("Status");
const QString kProgress = QStringLiteral("Load_Progress");
} // namespace

std::unique_ptr<GroupTransfer> OPort::CreateTransfer(int panelType, int panelRevision)
{
    return GroupTransfer::create(panelType, panelRevision);
}

// The setup carries the addresses of m_limits and m_queuedSql, so this port must outlive the
// transfer's use of them. Both size limits come from the same m_bufferSizeA.
void OPort::AttachTransfer(GroupTransfer &transfer, const std::shared_ptr<RecordSet> &job)
{
    GroupTransferSetup setup;
    setup.connection = m_connection;
    setup.accountId = accountId();
    setup.jobRow = job;
    setup.limits = &m_limits;
    setup.queuedSql = &m_queuedSql;
    setup.replyLimit = m_bufferSizeA;
    setup.requestLimit = m_bufferSizeA;
    setup.siteLoadRequest = m_siteLoadRequest;
    setup.loadConflictPreference = m_loadConflictPreference;
    setup.defaultLoadType = m_defaultLoadType;
    setup.portName = name();
    transfer.Attach(setup);
}

// Returns 1 when the step ended well and the caller may go on. A result other than 1 from
// CheckBetweenSteps ends the wait at once, even if the step has just finished, and is returned in
// place of the transfer's status.
int OPort::WaitForTransfer(GroupTransfer &transfer)
{
    // Woken the moment the step ends; between steps the abort and the
    // panel's own frames are still looked at every 10 ms.
    bool done = false;
    do {
        done = transfer.waitDone(kTransferPoll);
        const int result = CheckBetweenSteps();
        if (result != 1)
            return result;
    } while (!done);
    return transfer.status();
}

// Returns 1 when every batch was sent or there was none, 2 for a reply that fails its checks and 3
// when the transfer refuses a step. Other codes pass through unchanged from the wait,
// RequestBlockMode or HandleGoodbye.
int OPort::runTransfer(GroupTransfer &transfer, int direction)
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
    SetTag(kStatus, title);
    QList<QByteArray> batches;
    QList<QByteArray> replies;
    // A command the transfer refuses (it is still busy) fails the step.
    if (!transfer.Start(direction))
        return 3;
    int result = WaitForTransfer(transfer);
    if (result != 1)
        return result;
    if (!transfer.StartBuildNext(&batches))
        return 3;
    result = WaitForTransfer(transfer);
    if (result != 1)
        return result;
    // With nothing to send the panel is never asked to change to block mode.
    if (batches.isEmpty())
        return 1;
    // Only Download passes false here, so commands ask for the same mode as uploads.
    result = RequestBlockMode(direction != GroupTransfer::Download);
    if (result != 1)
        return result;
    while (!batches.isEmpty()) {
        SetTag(kStatus, transfer.GetCurrentTitle());
        SetTag(kProgress, 0);
        const int count = int(batches.size());
        int sent = 0;
        for (const QByteArray &batch : std::as_const(batches)) {
            PanelMessage message;
            if (direction == GroupTransfer::Upload)
                message.BuildUploadBlock(batch);
            else
                message.BuildDownloadBlock(batch);
            // The outcome is read from the message itself, which now stands for the reply. A
            // cleared message has length 0 and so fails IsValidReply.
            Transact(message);
            if (!message.IsValidReply()) {
                statusAndLog(badReply);
                return 2;
            }
            // A goodbye with a good CRC passes IsValidReply whatever was asked, so it must be
            // caught before the reply is taken as a block or counted as sent.
            if (message.IsGoodbye())
                return HandleGoodbye(message);
            if (direction == GroupTransfer::Upload)
                replies << message.GetBlockBody();
            ++sent;
            // Whole-number percent: three batches show 33, 66 and then 100.
            SetTag(kProgress, sent * 100 / count);
        }
        if (direction == GroupTransfer::Upload) {
            // The transfer gets a pointer to the list, so replies stays untouched until the wait
            // ends and is cleared only then, ready for the next round.
            if (!transfer.StartParseReplies(&replies))
                return 3;
            result = WaitForTransfer(transfer);
            if (result != 1)
                return result;
            replies.clear();
        }
        // This refills batches for the next round; the loop ends when the list comes back empty.
        if (!transfer.StartBuildNext(&batches))
            return 3;
        result = WaitForTransfer(transfer);
        if (result != 1)
            return result;
    }
    return 1;
}

// Returns 1 at once when no update starts, so the caller sees the same result as after a good
// update. Unlike WaitForTransfer, this wait does not call CheckBetweenSteps.
int OPort::UpdateDatabase(GroupTransfer &transfer)
{
    if (!transfer.StartDatabaseUpdate())
        return 1;
    SetTag(kStatus, QStringLiteral("Updating DataBase"));
    SetTag(kProgress, 0);
    // The update says when it is done; the progress is copied at least
    // every 100 ms meanwhile.
    while (!transfer.waitDone(kDatabasePoll))
        SetTag(kProgress, transfer.databaseProgress());
    return transfer.status();
}

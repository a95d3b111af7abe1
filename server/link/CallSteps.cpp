/*
 * Holds the references both call directions work through, and the identity exchange they share.
 * The collaborators are not owned and must outlive this object.
 */
#include "CallSteps.h"

#include "JobCompletion.h"
#include "PanelIdentity.h"
#include "PanelLine.h"
#include "PortStatus.h"

CallSteps::CallSteps(PortContext &context, PanelLine &line, PortStatus &status, CallState &call,
    JobCompletion &jobs, ModemControl &modem, PanelSteps &panel, TransferDriver &transfer)
    : m_context(context)
    , m_line(line)
    , m_status(status)
    , m_call(call)
    , m_jobs(jobs)
    , m_modem(modem)
    , m_panel(panel)
    , m_transfer(transfer)
{
}

StepResult CallSteps::requestIdentity(PanelMessage &reply)
{
    m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Checking panel type and account number"));
    // The same message object carries the request out and the panel's answer back. Goodbye is
    // tested before the frame kind, or it would be logged as a bad message.
    reply.BuildIdentify();
    m_line.Transact(reply);
    if (reply.IsValidReply() && reply.IsGoodbye())
        return StepResult::Goodbye;
    if (!reply.IsValidReply() || reply.Kind() != FrameKind::Identification) {
        m_jobs.statusAndLog(QStringLiteral("Bad message from panel - Account #."));
        return StepResult::Failed;
    }
    return StepResult::Continue;
}

void CallSteps::reportWrongPanel(int accountType, int accountRevision, int type, int revision)
{
    m_status.SetTag(OKorvelServerTag::Status, QStringLiteral("Wrong panel type or version."));
    m_jobs.Log(PanelIdentity::mismatchText(accountType, accountRevision, type, revision));
}

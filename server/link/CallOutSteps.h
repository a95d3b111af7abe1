#pragma once

#include "StepResult.h"

#include <memory>

class JobCompletion;
class ModemControl;
class OPort;
class PanelLine;
class PortStatus;
class RecordSet;
struct CallState;

// The call-out session of a port's assigned job: loads the account, dials
// it, identifies the panel, runs the panel steps and the transfer, completes
// the job, and ends a failed call as its result says (retry, abort, hand the
// job back).
class CallOutSteps
{
public:
    // The port runs the steps the call-out and the call-in share and ends
    // the call; the rest is the line's, the status items', the call state's,
    // the job rows' and the modem control's.
    CallOutSteps(OPort &port, PanelLine &line, PortStatus &status, CallState &call, JobCompletion &jobs,
        ModemControl &modem);

    void CallOut();
    // Stopped on a database error (the job is only handed back), Aborted
    // when the account is gone or may not be called.
    StepResult LoadAccount(std::shared_ptr<RecordSet> &account);
    StepResult IdentifyPanel(const RecordSet &account);
    void EndCallOut(StepResult result);

private:
    OPort &m_port;
    PanelLine &m_line;
    PortStatus &m_status;
    CallState &m_call;
    JobCompletion &m_jobs;
    ModemControl &m_modem;
};

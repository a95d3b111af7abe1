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

// The call-in session of a port: a panel that calls the office by itself.
// Answers the ring, identifies the caller and its account, locks the account,
// finds its job (or makes one from the loading defaults), runs the panel
// steps and the transfer, and ends the call.
class CallInSteps
{
public:
    // The port runs the steps the call-out and the call-in share and ends
    // the call; the rest is the line's, the status items', the call state's,
    // the job rows' and the modem control's.
    CallInSteps(OPort &port, PanelLine &line, PortStatus &status, CallState &call, JobCompletion &jobs,
        ModemControl &modem);

    // Run on every cycle while the modem is ready.
    void CallIn();
    StepResult IdentifyCaller(std::shared_ptr<RecordSet> &customer);
    bool LockAccount();
    bool FindCallInJob(std::shared_ptr<RecordSet> &job);
    bool CreateJobFromDefaults(std::shared_ptr<RecordSet> &job);
    // Continue, or Failed when the call is refused.
    StepResult CheckLoadTypes(const RecordSet &job);
    void EndCallIn(StepResult result);

private:
    void endCallInWith(
        StepResult result, std::shared_ptr<RecordSet> &customer, std::shared_ptr<RecordSet> &job);

    OPort &m_port;
    PanelLine &m_line;
    PortStatus &m_status;
    CallState &m_call;
    JobCompletion &m_jobs;
    ModemControl &m_modem;
};

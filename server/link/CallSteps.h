#pragma once

#include "StepResult.h"

class JobCompletion;
class ModemControl;
class OPort;
class PanelLine;
class PanelMessage;
class PortStatus;
struct CallState;

// What the call-out and the call-in steps work on, as the port wires it,
// and the steps of identifying the panel that both take. The port runs the
// panel steps the two share and ends the call; the rest is the line's, the
// status items', the call state's, the job rows' and the modem control's.
class CallSteps
{
public:
    CallSteps(OPort &port, PanelLine &line, PortStatus &status, CallState &call, JobCompletion &jobs,
        ModemControl &modem);

protected:
    // Asks the panel who it is. Continue with its identification in reply;
    // Goodbye, with nothing done yet, when the panel said goodbye; Failed,
    // with status and log text, on any other reply.
    StepResult requestIdentity(PanelMessage &reply);
    // The status and log text of a panel whose type or revision is not the
    // account's.
    void reportWrongPanel(int accountType, int accountRevision, int type, int revision);

    OPort &m_port;
    PanelLine &m_line;
    PortStatus &m_status;
    CallState &m_call;
    JobCompletion &m_jobs;
    ModemControl &m_modem;
};

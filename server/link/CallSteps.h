#pragma once

#include "StepResult.h"

class JobCompletion;
class ModemControl;
class PanelLine;
class PanelMessage;
class PanelSteps;
class PortContext;
class PortStatus;
class TransferDriver;
struct CallState;

// What the call-out and the call-in steps work on, as the port wires it,
// and the steps of identifying the panel that both take. The panel steps
// the two share, the ending of the call and the group transfer are the
// collaborators'; the rest is the line's, the status items', the call
// state's, the job control's and the modem control's.
class CallSteps
{
public:
    CallSteps(PortContext &context, PanelLine &line, PortStatus &status, CallState &call, JobCompletion &jobs,
        ModemControl &modem, PanelSteps &panel, TransferDriver &transfer);

protected:
    // Asks the panel who it is. Continue with its identification in reply;
    // Goodbye, with nothing done yet, when the panel said goodbye; Failed,
    // with status and log text, on any other reply.
    StepResult requestIdentity(PanelMessage &reply);
    // The status and log text of a panel whose type or revision is not the
    // account's.
    void reportWrongPanel(int accountType, int accountRevision, int type, int revision);

    PortContext &m_context;
    PanelLine &m_line;
    PortStatus &m_status;
    CallState &m_call;
    JobCompletion &m_jobs;
    ModemControl &m_modem;
    PanelSteps &m_panel;
    TransferDriver &m_transfer;
};

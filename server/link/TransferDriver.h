#pragma once

#include "GroupTransfer.h"
#include "StepResult.h"

#include <memory>

class JobCompletion;
class PanelLine;
class PanelSteps;
class PortContext;
class PortStatus;
class RecordSet;
struct CallState;

// The group transfer of a call: makes the transfer for the panel, gives it
// what the call learnt, sends its request batches to the panel and hands the
// replies back, and lets it write the database, looking between its steps
// for a client's abort and the panel's own frames.
class TransferDriver
{
public:
    TransferDriver(PortContext &context, PanelLine &line, PortStatus &status, CallState &call,
        JobCompletion &jobs, PanelSteps &panel);

    std::unique_ptr<GroupTransfer> CreateTransfer(int panelType, int panelRevision);
    void AttachTransfer(GroupTransfer &transfer, const std::shared_ptr<RecordSet> &job);
    StepResult Upload(GroupTransfer &transfer) { return runTransfer(transfer, GroupTransfer::Upload); }
    StepResult Download(GroupTransfer &transfer) { return runTransfer(transfer, GroupTransfer::Download); }
    StepResult SendCommands(GroupTransfer &transfer)
    {
        return runTransfer(transfer, GroupTransfer::Commands);
    }
    StepResult WaitForTransfer(GroupTransfer &transfer);
    StepResult UpdateDatabase(GroupTransfer &transfer);

private:
    StepResult runTransfer(GroupTransfer &transfer, int direction);

    PortContext &m_context;
    PanelLine &m_line;
    PortStatus &m_status;
    CallState &m_call;
    JobCompletion &m_jobs;
    PanelSteps &m_panel;
};

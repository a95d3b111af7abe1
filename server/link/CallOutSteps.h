#pragma once

#include "CallSteps.h"

#include <memory>

class RecordSet;

// The call-out session of a port's assigned job: loads the account, dials
// it, identifies the panel, runs the panel steps and the transfer, completes
// the job, and ends a failed call as its result says (retry, abort, hand the
// job back).
class CallOutSteps : public CallSteps
{
public:
    using CallSteps::CallSteps;

    void CallOut();
    // Stopped on a database error (the job is only handed back), Aborted
    // when the account is gone or may not be called.
    StepResult LoadAccount(std::shared_ptr<RecordSet> &account);
    StepResult IdentifyPanel(const RecordSet &account);
    void EndCallOut(StepResult result);
};

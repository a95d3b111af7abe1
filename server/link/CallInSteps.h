#pragma once

#include "CallSteps.h"

#include <memory>

class RecordSet;

// The call-in session of a port: a panel that calls the office by itself.
// Answers the ring, identifies the caller and its account, locks the account,
// finds its job (or makes one from the loading defaults), runs the panel
// steps and the transfer, and ends the call.
class CallInSteps : public CallSteps
{
public:
    using CallSteps::CallSteps;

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
};

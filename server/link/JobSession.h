#pragma once

#include "CallSession.h"

// The calls of a server port: the call-out of an assigned job, the call-in
// of a ringing line, and the job and lock rows behind a call's endings.
class JobSession : public CallSession
{
public:
    void CallOut(OPort &port) override;
    void CallIn(OPort &port) override;
    void ReleaseJob(JobCompletion &jobs) override;
    void DeleteJob(JobCompletion &jobs) override;
    void Reschedule(JobCompletion &jobs, uint8_t goodbyeCode) override;
};

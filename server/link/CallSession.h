#pragma once

#include <cstdint>

class JobCompletion;
class OPort;

// The calls a port thread runs: a call-out when a job is assigned to the
// port, a call-in when the idle line rings, and what becomes of the job when
// a call ends early. The port owns one; the job engine replaces the plain
// one, which serves no calls and hands a job straight back.
class CallSession
{
public:
    virtual ~CallSession();

    virtual void CallOut(OPort &port);
    // Polls for a ring and serves an incoming call.
    virtual void CallIn(OPort &port);
    // The job goes back to the scheduler.
    virtual void ReleaseJob(JobCompletion &jobs);
    virtual void DeleteJob(JobCompletion &jobs);
    // Reschedules the job from the code of the panel's Goodbye.
    virtual void Reschedule(JobCompletion &jobs, uint8_t goodbyeCode);
};

/*
 * Gives a port without a job engine its plain behaviour: a call-out only clears the job and busy
 * flags, and a call-in only polls for a ring.
 */
#include "CallSession.h"

#include "OPort.h"

CallSession::~CallSession() = default;

void CallSession::CallOut(OPort &port)
{
    ReleaseJob(port.jobCompletion());
}

void CallSession::CallIn(OPort &port)
{
    port.modemControl().PollRing();
}

void CallSession::ReleaseJob(JobCompletion &jobs)
{
    jobs.context().setJob(false);
    jobs.context().setBusy(false);
}

void CallSession::DeleteJob(JobCompletion &) { }

void CallSession::Reschedule(JobCompletion &, uint8_t) { }

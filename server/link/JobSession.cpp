/*
 * Passes each session call on to the port's call objects or to the database work in JobCompletion.
 */
#include "JobSession.h"

#include "OPort.h"

void JobSession::CallOut(OPort &port)
{
    port.callOut().CallOut();
}

void JobSession::CallIn(OPort &port)
{
    port.callIn().CallIn();
}

void JobSession::ReleaseJob(JobCompletion &jobs)
{
    // Not jobs.ReleaseJob(), which leads back to this method.
    jobs.releaseAccount();
}

void JobSession::DeleteJob(JobCompletion &jobs)
{
    jobs.deleteJobRow();
}

void JobSession::Reschedule(JobCompletion &jobs, uint8_t goodbyeCode)
{
    jobs.rescheduleJob(goodbyeCode);
}

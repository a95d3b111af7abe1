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

void JobSession::ReleaseJob(OPort &port)
{
    port.jobCompletion().releaseAccount();
}

void JobSession::DeleteJob(OPort &port)
{
    port.jobCompletion().deleteJobRow();
}

void JobSession::Reschedule(OPort &port, uint8_t goodbyeCode)
{
    port.jobCompletion().rescheduleJob(goodbyeCode);
}

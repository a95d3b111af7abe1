#include "JobSession.h"

#include "OPort.h"

void JobSession::CallOut(OPort &port)
{
    port.CallOut();
}

void JobSession::CallIn(OPort &port)
{
    port.CallIn();
}

void JobSession::ReleaseJob(OPort &port)
{
    port.releaseAccount();
}

void JobSession::DeleteJob(OPort &port)
{
    port.deleteJobRow();
}

void JobSession::Reschedule(OPort &port, uint8_t goodbyeCode)
{
    port.rescheduleJob(goodbyeCode);
}

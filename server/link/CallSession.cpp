#include "CallSession.h"

#include "OPort.h"

CallSession::~CallSession() = default;

void CallSession::CallOut(OPort &port)
{
    ReleaseJob(port);
}

void CallSession::CallIn(OPort &port)
{
    port.modemControl().PollRing();
}

void CallSession::ReleaseJob(OPort &port)
{
    port.setJob(false);
    port.setBusy(false);
}

void CallSession::DeleteJob(OPort &) { }

void CallSession::Reschedule(OPort &, uint8_t) { }

#pragma once

#include "PanelMessage.h"

#include <QRecursiveMutex>

class LinkClock;
class SerialPort;

// The panel protocol over one serial line: a request and its reply with the
// retry rules (bad replies, busy answers, NAKs), frames the panel sends on its
// own, and the ACK sent without waiting. Port I/O failures are reported on
// standard output, the transaction itself fails by clearing the request.
class PanelLine
{
public:
    PanelLine(SerialPort &port, LinkClock &clock);

    // The port lock: held for a whole transaction and by the port's open.
    QRecursiveMutex &lock() { return m_lock; }
    LinkClock &clock() const { return *m_clock; }
    void setClock(LinkClock &clock) { m_clock = &clock; }
    SerialPort &port() const { return m_port; }

    // After success the request holds the validated reply; after failure it
    // is cleared.
    PanelMessage &Transact(PanelMessage &request);
    // 1 a NAK came, 5 a Goodbye came, 2 the time ran out.
    int WaitForNak(int milliseconds);
    // One complete frame the panel sent on its own, or a cleared message.
    PanelMessage &ReadUnsolicited(PanelMessage &message);
    void SendNoWait();

private:
    void report(const char *text, bool withError);

    SerialPort &m_port;
    LinkClock *m_clock;
    QRecursiveMutex m_lock;
    PanelMessage m_reply;
    PanelMessage m_waiting;
};

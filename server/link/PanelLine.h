#pragma once

#include "PanelMessage.h"

#include <QRecursiveMutex>

class LinkClock;
class SerialPort;

// The panel protocol over one serial line: a request and its reply with the
// retry rules (bad replies, busy answers, NAKs), frames the panel sends on its
// own, and the ACK sent without waiting. Port I/O failures are reported on
// standard output as well.
class PanelLine
{
public:
    // How a transaction ended.
    enum class TransactResult {
        Replied,
        // The request had no frame (a body too long to frame).
        NothingToSend,
        WriteFailed,
        ReadFailed,
        // Bad or busy replies until the retries ran out.
        NoValidReply,
    };
    // What came while waiting for a NAK.
    enum class NakWait { Nak, Goodbye, TimedOut };

    PanelLine(SerialPort &port, LinkClock &clock);

    // The port lock: held for a whole transaction and by the port's open.
    QRecursiveMutex &lock() { return m_lock; }
    LinkClock &clock() const { return *m_clock; }
    void setClock(LinkClock &clock) { m_clock = &clock; }
    SerialPort &port() const { return m_port; }

    // After Replied the request holds the validated reply; after any other
    // result it is cleared.
    TransactResult Transact(PanelMessage &request);
    NakWait WaitForNak(int milliseconds);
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

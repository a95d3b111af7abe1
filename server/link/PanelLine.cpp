/*
 * Runs the request and reply exchange with a panel over a serial port. Transact writes a frame,
 * collects the answer byte by byte, and repeats the request after a pause until the answer is
 * valid, the port fails or the retries run out. WaitForNak and ReadUnsolicited handle frames that
 * come without a request of their own. Replies are collected in m_reply and awaited NAKs in
 * m_waiting, so waiting between two tries does not disturb the reply being judged.
 */
#include "PanelLine.h"

#include "LinkClock.h"
#include "LinkLogging.h"
#include "LinkTimeouts.h"
#include "platform/serial/SerialPort.h"

#include <QMutexLocker>
#include <cstdio>

using namespace LinkTimeouts;

PanelLine::PanelLine(SerialPort &port, LinkClock &clock)
    : m_port(port)
    , m_clock(&clock)
{
}

// With withError the port's error number follows the text directly, so such texts end in a space.
void PanelLine::report(const char *text, bool withError)
{
    // These lines are part of the server's output, not diagnostics.
    if (withError)
        std::fprintf(stdout, "%s%d\n", text, m_port.errorNumber());
    else
        std::fprintf(stdout, "%s\n", text);
    std::fflush(stdout);
}

PanelLine::TransactResult PanelLine::Transact(PanelMessage &request)
{
    QMutexLocker locker(&m_lock);
    if (request.length() == 0) {
        // Nothing to send (a body too long to frame): no reply can be due.
        request.Clear();
        return TransactResult::NothingToSend;
    }
    // The two counts have separate limits and neither is reset between tries, so a busy answer
    // does not win back tries lost to bad replies.
    int badReplies = 0;
    int busyReplies = 0;
    m_reply.Clear();
    for (;;) {
        m_port.resetState();
        if (badReplies > 0 || busyReplies > 0) {
            // The pause depends on the last answer, so m_reply is cleared only after its kind has
            // been read. What WaitForNak returns is not used: the request is sent again in any
            // case.
            const uint8_t last = m_reply.Kind();
            if (last == FrameKind::Busy)
                m_clock->sleep(kBusyPause);
            else if (last == FrameKind::Nak)
                WaitForNak(kNakWait);
            else
                m_clock->sleep(kBadReplyPause);
            m_reply.Clear();
        }
        // Clear puts the expectation back to AnyShortFrame, so it must be set again for every try
        // or the reply would be checked against the wrong rule.
        m_reply.setExpectedReply(request.expectedReply());
        // Late bytes of an earlier answer are dropped before the write, or they would be read as
        // the start of this reply.
        m_port.discardInput();
        const qint64 written = m_port.write(request.bytes());
        if (written < 0) {
            report("Error writing to port: ", true);
            request.Clear();
            return TransactResult::WriteFailed;
        }
        if (written < qint64(request.length())) {
            report("Message not written to port", false);
            request.Clear();
            return TransactResult::WriteFailed;
        }
        while (!m_reply.IsComplete()) {
            // One wait on the line for the panel's silence limit: the next
            // byte is taken the moment it arrives, so the next request
            // follows a reply's last byte at once.
            uint8_t byte = 0;
            const SerialPort::ReadResult result
                = m_port.readByte(&byte, m_clock->lineWait(kReadSilenceLimit));
            // Silence is not a port failure. A frame cut short here stays incomplete, fails
            // IsValidReply and costs one try, unless its kind byte says busy.
            if (result == SerialPort::ReadResult::NoneWaiting) {
                m_clock->lineSilence(kReadSilenceLimit);
                break;
            }
            if (result == SerialPort::ReadResult::Failed) {
                report("Error reading from port: ", true);
                request.Clear();
                return TransactResult::ReadFailed;
            }
            if (!m_reply.AppendByte(byte))
                break;
        }
        // Busy is tested first because IsValidReply accepts any short frame with a good CRC for
        // some requests, EndSession among them, and would pass a busy answer off as the reply.
        if (m_reply.Kind() == FrameKind::Busy) {
            ++busyReplies;
        } else if (m_reply.IsValidReply()) {
            m_reply.setTimeStamp(QDateTime::currentDateTimeUtc());
            // Assign brings the expectation along with the frame, so the caller can run
            // IsValidReply on the result again.
            request.Assign(m_reply);
            return TransactResult::Replied;
        } else {
            ++badReplies;
        }
        qCDebug(lcLink) << "Reply to kind" << Qt::hex << request.Kind()
                        << "refused:" << m_reply.bytes().toHex(' ').left(60) << "bad" << badReplies << "busy"
                        << busyReplies;
        if (badReplies >= kMaxBadReplies || busyReplies >= kMaxBusyReplies) {
            request.Clear();
            return TransactResult::NoValidReply;
        }
    }
}

// Returns at the first valid NAK or goodbye; other frames are read and dropped. Time is checked
// only between reads, so the last read may end after the limit.
PanelLine::NakWait PanelLine::WaitForNak(int milliseconds)
{
    m_port.discardInput();
    const qint64 start = m_clock->elapsed();
    while (m_clock->elapsed() - start < milliseconds) {
        ReadUnsolicited(m_waiting);
        if (m_waiting.IsValidReply()) {
            if (m_waiting.IsNak())
                return NakWait::Nak;
            if (m_waiting.IsGoodbye())
                return NakWait::Goodbye;
        }
        m_clock->sleep(kNakPollPause);
    }
    return NakWait::TimedOut;
}

// Returns quickly when the line is quiet: the first loop only asks for waiting bytes, without
// pausing. Clear leaves the expectation at AnyShortFrame, so a later IsValidReply accepts short
// frames with a good CRC but no blocks.
PanelMessage &PanelLine::ReadUnsolicited(PanelMessage &message)
{
    message.Clear();
    int waiting = 0;
    for (int i = 0; i < kUnsolicitedPolls && waiting <= 0; ++i)
        waiting = m_port.bytesWaiting();
    if (waiting <= 0)
        return message;
    int idle = 0;
    while (!message.IsComplete()) {
        // Each idle pause is a wait on the line that ends with the next byte.
        uint8_t byte = 0;
        const SerialPort::ReadResult result
            = m_port.readByte(&byte, m_clock->lineWait(kUnsolicitedIdlePause));
        if (result == SerialPort::ReadResult::Failed) {
            report("Error reading from port: ", true);
            return message;
        }
        if (result == SerialPort::ReadResult::NoneWaiting) {
            m_clock->lineSilence(kUnsolicitedIdlePause);
            if (++idle >= kUnsolicitedIdleLimit)
                break;
            continue;
        }
        if (!message.AppendByte(byte))
            break;
        // Each byte restarts the count, so only idle waits in a row can end the frame early, not
        // the sum of the gaps.
        idle = 0;
    }
    if (message.IsComplete())
        message.setTimeStamp(QDateTime::currentDateTimeUtc());
    else
        message.Clear();
    return message;
}

// Reads no reply and returns no result; a failed or short write shows only in the output.
void PanelLine::SendNoWait()
{
    PanelMessage ack;
    ack.BuildAck();
    const qint64 written = m_port.write(ack.bytes());
    if (written < 0)
        report("Error writing to port: ", true);
    else if (written < qint64(ack.length()))
        report("Message not written to port", false);
}

/*
 * Collects the host's bytes into frames and produces the panel's reply to each. receive() gathers
 * bytes until frameDone() sees a full frame, logs it, lets answer() or answerBlock() act on it,
 * and passes the reply through applyFaults(), which may replace or withhold it. The block mode set
 * by an earlier frame decides whether a later block is a write or a read. After a NAK fault the
 * caller also has to call poll() with the current time, as the repeated NAK is sent only from
 * there.
 */
#include "SimPanel.h"

#include "SimCrc.h"

namespace
{
constexpr uint8_t kIdentify = 0x01, kIdentification = 0x02, kAccessCode = 0x03, kAccessResult = 0x04;
constexpr uint8_t kAck = 0x07, kNak = 0x08, kEndSession = 0x0D, kGoodbye = 0x12, kHostGoodbye = 0x13;
constexpr uint8_t kNakAnswer = 0x14, kBlockMode = 0x26, kBlockModeAnswer = 0x27, kHostBlock = 0x28;
constexpr uint8_t kPanelBlock = 0x29, kSizeB = 0x2B, kSizeA = 0x2C, kBufferSize = 0x2D, kBusy = 0x2E;
// Length byte, kind, body length, body CRC and header CRC, the last three two bytes each with the
// low byte first.
constexpr int kHostHeader = 8;
} // namespace

SimPanel::SimPanel() = default;

// The length byte counts what follows it: kind, payload and two CRC bytes. An empty payload gives
// 3 and a frame of 4 bytes. The payload may be at most 252 bytes for the length to fit.
QByteArray SimPanel::shortFrame(uint8_t kind, const QByteArray &payload)
{
    QByteArray frame;
    frame.append(char(payload.size() + 3));
    frame.append(char(kind));
    frame.append(payload);
    return SimCrc::sealed(frame);
}

// The header carries the body's CRC and is then sealed with its own, so the body follows with no
// CRC behind it.
QByteArray SimPanel::panelBlock(uint8_t status, const QByteArray &body)
{
    const uint16_t bodyCrc = SimCrc::of(body);
    QByteArray header;
    header.append(char(0x08)).append(char(kPanelBlock)).append(char(status));
    header.append(char(body.size() & 0xFF)).append(char((body.size() >> 8) & 0xFF));
    header.append(char(bodyCrc & 0xFF)).append(char(bodyCrc >> 8));
    return SimCrc::sealed(header) + body;
}

QByteArray SimPanel::goodbye(uint8_t code) const
{
    return shortFrame(kGoodbye, QByteArray(1, char(code)));
}

// Clears only what belongs to one connection. The frame log, the counters, the commands and the
// fault knobs stay, so frame counts run on across connections.
void SimPanel::resetLine()
{
    m_in.clear();
    m_dropped = false;
    m_sessionEnded = false;
    m_blockMode = 0;
    m_nakRepeatAt = -1;
}

int SimPanel::frameCount(uint8_t kind) const
{
    int n = 0;
    for (const QByteArray &f : m_frames)
        if (f.size() > 1 && uint8_t(f[1]) == kind)
            ++n;
    return n;
}

// The second byte tells which length rule applies, so nothing is decided before it is in. A host
// block takes its length from bytes 2 and 3; other frames end after the first byte's value plus
// one.
bool SimPanel::frameDone() const
{
    if (m_in.size() < 2)
        return false;
    if (uint8_t(m_in[1]) == kHostBlock) {
        if (m_in.size() < kHostHeader)
            return false;
        const int body = uint8_t(m_in[2]) | (uint8_t(m_in[3]) << 8);
        return m_in.size() >= kHostHeader + body;
    }
    return m_in.size() >= uint8_t(m_in[0]) + 1;
}

QByteArray SimPanel::receive(uint8_t byte, qint64 nowMs)
{
    if (m_dropped)
        return {};
    // A pause inside a frame means the host gave up on it.
    if (!m_in.isEmpty() && nowMs - m_lastByteAt > kFrameGapMs)
        m_in.clear();
    m_lastByteAt = nowMs;
    m_in.append(char(byte));
    if (!frameDone())
        return {};
    const QByteArray frame = m_in;
    m_in.clear();
    // Logged before the CRC check, so damaged frames count in frameCount() and towards
    // dropAfterFrames.
    m_frames << frame;
    m_nakRepeatAt = -1;
    // With dropAfterFrames at 3 the third frame is logged but neither acted on nor answered.
    if (faults.dropAfterFrames >= 0 && m_frames.size() >= faults.dropAfterFrames) {
        m_dropped = true;
        return {};
    }
    // answer() runs before the faults, so a write or an end of session takes effect even when its
    // reply is withheld.
    return applyFaults(frame, answer(frame), nowMs);
}

QByteArray SimPanel::poll(qint64 nowMs)
{
    if (m_nakRepeatAt < 0 || nowMs < m_nakRepeatAt)
        return {};
    // Cleared before sending, so the NAK is repeated once only.
    m_nakRepeatAt = -1;
    return shortFrame(kNak);
}

// At most one knob acts on a request, in the order of the tests: with two busy replies and one NAK
// set, the host gets busy, busy, NAK.
QByteArray SimPanel::applyFaults(const QByteArray &frame, QByteArray reply, qint64 nowMs)
{
    if (uint8_t(frame[1]) == kAck)
        return reply; // an ACK wants no answer, so no fault applies to it
    if (faults.silentReplies != 0) {
        if (faults.silentReplies > 0)
            --faults.silentReplies;
        return {};
    }
    if (faults.busyReplies > 0) {
        --faults.busyReplies;
        return shortFrame(kBusy);
    }
    if (faults.nakReplies > 0) {
        --faults.nakReplies;
        if (faults.nakRepeatMs >= 0)
            m_nakRepeatAt = nowMs + faults.nakRepeatMs;
        return shortFrame(kNak);
    }
    // Only requests that got past the earlier knobs count as answered. With goodbyeAfter at 2 the
    // third of them gets the Goodbye, and the knob then switches itself off.
    if (faults.goodbyeAfter >= 0 && m_answered >= faults.goodbyeAfter) {
        faults.goodbyeAfter = -1;
        return goodbye(faults.goodbyeCode);
    }
    ++m_answered;
    if (faults.badCrcReplies > 0 && !reply.isEmpty()) {
        --faults.badCrcReplies;
        // XOR with a nonzero value is sure to change the byte. In a short frame this hits the CRC;
        // in a panel block with a body it hits the body, whose CRC then no longer matches.
        reply[reply.size() - 1] = char(uint8_t(reply[reply.size() - 1]) ^ 0x5A);
    }
    return reply;
}

QByteArray SimPanel::answer(const QByteArray &frame)
{
    const uint8_t kind = uint8_t(frame[1]);
    if (kind == kHostBlock)
        return answerBlock(frame);
    if (SimCrc::of(frame.left(frame.size() - 2))
        != (uint8_t(frame[frame.size() - 2]) | (uint8_t(frame.back()) << 8))) {
        ++m_badFrames;
        return shortFrame(kNak);
    }
    const QByteArray payload = frame.mid(2, frame.size() - 4);
    switch (kind) {
    case kIdentify: {
        QByteArray p;
        p.append(char(identity.panelType))
            .append(char(identity.panelRevision))
            .append(char(identity.siteLoadRequest));
        return shortFrame(kIdentification, p + identity.accountNumber);
    }
    case kAccessCode: {
        uint8_t result = acceptedCodes.contains(payload) ? 0x53 : 0x51;
        if (accessResult >= 0)
            result = uint8_t(accessResult);
        return shortFrame(kAccessResult, QByteArray(1, char(result)));
    }
    case kAck:
        return {};
    case kEndSession:
        m_sessionEnded = true;
        return shortFrame(kAck);
    case kHostGoodbye:
    case kNakAnswer:
        return shortFrame(kAck);
    case kBlockMode:
        // The mode is stored whether or not it is granted. Mode 1 makes answerBlock() treat blocks
        // as writes.
        m_blockMode = payload.isEmpty() ? 0 : uint8_t(payload[0]);
        return shortFrame(kBlockModeAnswer, grantBlockMode ? "S" : "N");
    case kSizeA:
    case kSizeB: {
        const uint16_t size = kind == kSizeA ? bufferSizeA : bufferSizeB;
        return shortFrame(kBufferSize, QByteArray(1, char(size & 0xFF)) + char(size >> 8));
    }
    default:
        return shortFrame(kNak);
    }
}

QByteArray SimPanel::answerBlock(const QByteArray &frame)
{
    const QByteArray body = frame.mid(kHostHeader);
    const uint16_t bodyCrc = uint8_t(frame[4]) | (uint8_t(frame[5]) << 8);
    const uint16_t headerCrc = uint8_t(frame[6]) | (uint8_t(frame[7]) << 8);
    // The header CRC covers the first six bytes, the body CRC among them.
    if (SimCrc::of(frame.left(6)) != headerCrc || SimCrc::of(body) != bodyCrc) {
        ++m_badFrames;
        return shortFrame(kNak);
    }
    if (m_blockMode == 1) {
        if (!memory.write(body))
            return shortFrame(kNak);
        return shortFrame(kAck);
    }
    if (!body.isEmpty() && uint8_t(body[0]) == PanelMemory::kCommand) {
        // Commands come in groups of three bytes, so a body of six holds two. The loop stops at an
        // incomplete group or another lead byte, and the host still gets an ACK.
        for (int pos = 0; pos + 2 < body.size() && uint8_t(body[pos]) == PanelMemory::kCommand; pos += 3) {
            m_commands << uint8_t(body[pos + 1]);
            if (uint8_t(body[pos + 1]) == 1)
                memory.remove(PanelMemory::kPanelGroup, 4); // clear the history buffer
        }
        return shortFrame(kAck);
    }
    QByteArray reply;
    if (!memory.read(body, &reply))
        return panelBlock(1, {});
    return panelBlock(0, reply);
}

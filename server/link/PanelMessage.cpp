/*
 * Builds, collects and checks the frames exchanged with a panel, all in one buffer that holds
 * either a request or a reply. Byte 0 is a count, byte 1 the kind. Short frames end in a CRC,
 * while block frames carry one CRC for the header and one for the body, low byte first. Builders
 * clear the buffer, append bytes, seal the frame and note which reply is due. On receipt, bytes
 * are appended until IsComplete is true, and IsValidReply then judges the frame by that noted
 * expectation.
 */
#include "PanelMessage.h"

#include "Crc16.h"
#include "LinkLogging.h"

#include <cstring>

PanelMessage::PanelMessage() = default;

bool PanelMessage::IsGoodbye() const
{
    return m_length > 1 && m_frame[1] == FrameKind::Goodbye;
}

bool PanelMessage::IsNak() const
{
    return m_length > 1 && m_frame[1] == FrameKind::Nak;
}

bool PanelMessage::IsAck() const
{
    return m_length > 1 && m_frame[1] == FrameKind::Ack;
}

bool PanelMessage::IsBusy() const
{
    return m_length > 1 && m_frame[1] == FrameKind::Busy;
}

uint8_t PanelMessage::CountByte() const
{
    return m_frame[0];
}

// No length check here, unlike the Is tests, so the value means something only once two bytes are
// in.
uint8_t PanelMessage::Kind() const
{
    return m_frame[1];
}

void PanelMessage::Reset(bool usedOnly)
{
    // Must run before m_length is zeroed, since the used length says how much to fill.
    std::memset(m_frame.get(), kFill, usedOnly ? m_length : kCapacity);
    m_length = 0;
    m_complete = 0;
    m_timeStamp = QDateTime();
    m_payload.clear();
    m_payloadMade = false;
}

void PanelMessage::Clear(bool usedOnly)
{
    m_expected = ReplyKind::AnyShortFrame;
    Reset(usedOnly);
}

void PanelMessage::Assign(const PanelMessage &other)
{
    m_expected = other.m_expected;
    CopyFrom(other);
}

bool PanelMessage::AppendByte(uint8_t byte)
{
    // Nothing is ever written past the buffer, whatever a peer sends.
    if (m_length >= kCapacity)
        return false;
    m_frame[m_length++] = byte;
    // The cached payload copy no longer matches the frame, so makePayload has to build it again.
    m_payloadMade = false;
    return true;
}

void PanelMessage::appendBytes(const QByteArray &bytes)
{
    for (char c : bytes)
        AppendByte(uint8_t(c));
}

// Short frames grow by two CRC bytes. A host block keeps its length, because its CRC places are
// already in the header.
void PanelMessage::Seal()
{
    if (m_length > 1 && m_frame[1] == FrameKind::HostBlock) {
        if (m_length < kHostHeader)
            return;
        // The body CRC goes in first, because the header CRC covers bytes 0 to 5 and so includes
        // it. In the other order the header check would fail.
        const uint16_t body = Crc16::compute(m_frame.get() + kHostHeader, m_length - kHostHeader);
        m_frame[4] = uint8_t(body & 0xFF);
        m_frame[5] = uint8_t(body >> 8);
        const uint16_t header = Crc16::compute(m_frame.get(), 6);
        m_frame[6] = uint8_t(header & 0xFF);
        m_frame[7] = uint8_t(header >> 8);
        return;
    }
    if (m_length + 2 > kCapacity)
        return;
    const uint16_t crc = Crc16::compute(m_frame.get(), m_length);
    m_frame[m_length++] = uint8_t(crc & 0xFF);
    m_frame[m_length++] = uint8_t(crc >> 8);
    m_complete = 1;
}

bool PanelMessage::IsComplete()
{
    if (m_length < 2)
        return false;
    // The count byte is read as a signed byte.
    const int64_t count = int8_t(m_frame[0]);
    // The count is one less than the frame length: a count of 3 completes at 4 bytes. A count byte
    // of 0xFF reads as -1, so the frame ends at two bytes and IsValidReply refuses it as too
    // short.
    bool complete = int64_t(m_length) > count;
    // A panel block ends after its 9-byte header and its body: a length field of 20 completes at
    // 29 bytes. At least 9 bytes are needed, so both length bytes have arrived before the test can
    // pass.
    if (m_frame[1] == FrameKind::PanelBlock)
        complete = complete && int64_t(m_length) > int64_t(WordAt(3)) + 8;
    if (complete)
        m_complete = 1;
    return complete;
}

bool PanelMessage::crcMatches(uint32_t from, uint32_t to, uint32_t crcAt) const
{
    // CRC of bytes [from, to) against the two bytes at crcAt, low byte first.
    const uint16_t crc = Crc16::compute(m_frame.get() + from, to - from);
    return m_frame[crcAt] == uint8_t(crc & 0xFF) && m_frame[crcAt + 1] == uint8_t(crc >> 8);
}

// Needs the complete flag, which IsComplete sets on received frames. The CRC is checked before the
// kind is compared with the expectation.
bool PanelMessage::IsValidReply() const
{
    if (!m_complete || m_length < 3)
        return false;
    const uint8_t kind = m_frame[1];
    if (kind == FrameKind::Never)
        return false;
    // Blocks count only as answers to requests that ask for data; elsewhere even one with good
    // CRCs is refused.
    if (kind == FrameKind::HostBlock || kind == FrameKind::PanelBlock) {
        if (m_expected != ReplyKind::UploadBlock && m_expected != ReplyKind::DealerCode
            && m_expected != ReplyKind::Limits)
            return false;
        const uint32_t h = kind == FrameKind::HostBlock ? kHostHeader : kPanelHeader;
        if (m_length < h)
            return false;
        // The header CRC fills the last two header bytes and the body CRC the two before them: 7
        // and 5 for a panel block, 6 and 4 for a host block. The body check runs to m_length, so
        // stray bytes at the end make it fail.
        return crcMatches(0, h - 2, h - 2) && crcMatches(h, m_length, h - 4);
    }
    if (!crcMatches(0, m_length - 2, m_length - 2))
        return false;
    // The panel may end the session in answer to any request, so callers must test for a goodbye
    // after a valid reply.
    if (IsGoodbye())
        return true;
    switch (m_expected) {
    case ReplyKind::BlockMode:
        return kind == FrameKind::BlockModeAnswer;
    case ReplyKind::UploadBlock:
    case ReplyKind::DealerCode:
    // Block replies have already returned above, so a short frame reaching this point cannot be
    // the answer.
    case ReplyKind::Limits:
        return false;
    case ReplyKind::DownloadBlock:
    case ReplyKind::NakAnswer:
    case ReplyKind::HostGoodbye:
        return IsAck();
    case ReplyKind::Identify:
        return kind == FrameKind::Identification;
    case ReplyKind::AccessCode:
        return kind == FrameKind::AccessResult;
    case ReplyKind::EndSession:
        return true;
    case ReplyKind::SizeA:
    case ReplyKind::SizeB:
        return kind == FrameKind::BufferSize;
    default:
        return true;
    }
}

// Low byte first. A position past the end gives 0, and a missing high byte counts as 0.
uint16_t PanelMessage::WordAt(uint32_t position) const
{
    if (position >= m_length)
        return 0;
    const uint8_t high = position + 1 < m_length ? m_frame[position + 1] : 0;
    return uint16_t(m_frame[position] | (high << 8));
}

void PanelMessage::makePayload()
{
    if (m_payloadMade)
        return;
    const int count = int(m_frame[0]) - 2;
    uint32_t size = count > 0 ? uint32_t(count) : 0;
    // The size is cut to the bytes really received, so a count byte larger than the frame cannot
    // cause a read past its end.
    if (m_length < 2)
        size = 0;
    else if (2 + size > m_length)
        size = m_length - 2;
    m_payload = QByteArray(reinterpret_cast<const char *>(m_frame.get()) + 2, int(size));
    m_payloadMade = true;
}

// Bits count from the lowest bit of the first payload byte: n = 10 is bit 2 of byte 1, so 0x04
// there gives 0xFFFF. Bits past the payload read as 0.
uint16_t PanelMessage::PayloadBit(uint32_t n)
{
    makePayload();
    const uint32_t index = n / 8;
    if (index >= uint32_t(m_payload.size()))
        return 0;
    return (uint8_t(m_payload[int(index)]) >> (n % 8)) & 1 ? 0xFFFF : 0;
}

// Positions count from the start of the frame, not of the payload. A range that does not fit whole
// gives an empty array, and the 64-bit sum keeps a huge position from wrapping round.
QByteArray PanelMessage::BytesAt(uint32_t position, uint32_t count)
{
    makePayload();
    if (uint64_t(position) + count > m_length)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(m_frame.get()) + position, int(count));
}

// Counts from the frame start like BytesAt. The 0 for a position past the end looks the same as a
// real zero byte.
uint8_t PanelMessage::ByteAt(uint32_t position)
{
    makePayload();
    return position < m_length ? m_frame[position] : 0;
}

// Checks kind and length but no CRC, so IsValidReply should come first. An empty result can mean
// an empty body as well as no panel block.
QByteArray PanelMessage::GetBlockBody() const
{
    if (m_length < kPanelHeader || m_frame[1] != FrameKind::PanelBlock)
        return QByteArray();
    const uint32_t size = WordAt(3);
    if (m_length < size + kPanelHeader)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(m_frame.get()) + kPanelHeader, int(size));
}

void PanelMessage::buildShort(uint8_t kind, ReplyKind expects)
{
    Clear();
    AppendByte(0x03);
    AppendByte(kind);
    Seal();
    // Set after Clear, which would otherwise put it back to AnyShortFrame.
    m_expected = expects;
}

void PanelMessage::buildHostBlock(const QByteArray &body, ReplyKind expects)
{
    Clear();
    // The message stays empty on this path, and PanelLine::Transact answers that with
    // NothingToSend.
    if (uint32_t(body.size()) > kMaxBody) {
        // The length field holds 16 bits: a longer body cannot be framed.
        qCWarning(lcLink) << "A block body of" << body.size() << "bytes is too long to send";
        m_expected = expects;
        return;
    }
    const uint32_t size = uint32_t(body.size());
    // The 0x07 is the 8-byte header less one; the body is not counted. A body of 300 bytes gives
    // length bytes 2C 01. The four zeros hold places for the CRCs that Seal writes.
    const uint8_t header[kHostHeader]
        = { 0x07, FrameKind::HostBlock, uint8_t(size & 0xFF), uint8_t(size >> 8), 0, 0, 0, 0 };
    for (uint8_t b : header)
        AppendByte(b);
    appendBytes(body);
    Seal();
    m_expected = expects;
}

void PanelMessage::BuildIdentify()
{
    buildShort(FrameKind::Identify, ReplyKind::Identify);
}

void PanelMessage::BuildAck()
{
    buildShort(FrameKind::Ack, ReplyKind::Ack);
}

void PanelMessage::BuildHostGoodbye()
{
    buildShort(FrameKind::HostGoodbye, ReplyKind::HostGoodbye);
}

void PanelMessage::BuildNakAnswer()
{
    buildShort(FrameKind::NakAnswer, ReplyKind::NakAnswer);
}

void PanelMessage::BuildSizeRequestA()
{
    buildShort(FrameKind::SizeRequestA, ReplyKind::SizeA);
}

void PanelMessage::BuildSizeRequestB()
{
    buildShort(FrameKind::SizeRequestB, ReplyKind::SizeB);
}

void PanelMessage::BuildEndSession(bool flag)
{
    Clear();
    // Five bytes with the CRC, so the count is 4.
    AppendByte(0x04);
    AppendByte(FrameKind::EndSession);
    AppendByte(flag ? 1 : 0);
    Seal();
    m_expected = ReplyKind::EndSession;
}

void PanelMessage::BuildBlockModeRequest(bool uploadMode)
{
    Clear();
    AppendByte(0x04);
    AppendByte(FrameKind::BlockModeRequest);
    AppendByte(uploadMode ? 2 : 1);
    Seal();
    m_expected = ReplyKind::BlockMode;
}

void PanelMessage::BuildAccessCode(const QByteArray &code)
{
    Clear();
    // The count covers the kind byte, the code and two CRC bytes: a 6-byte code gives 9 in a frame
    // of 10 bytes. It is a single byte, so the code must be short enough to fit.
    AppendByte(uint8_t(code.size() + 3));
    AppendByte(FrameKind::AccessCode);
    appendBytes(code);
    Seal();
    m_expected = ReplyKind::AccessCode;
}

// The answer must be a block that carries data, whereas a download block is answered with an ACK.
void PanelMessage::BuildUploadBlock(const QByteArray &body)
{
    buildHostBlock(body, ReplyKind::UploadBlock);
}

void PanelMessage::BuildDownloadBlock(const QByteArray &body)
{
    buildHostBlock(body, ReplyKind::DownloadBlock);
}

// The explicit length keeps the final zero byte, at which a plain C string would end.
void PanelMessage::BuildDealerCodeRequest()
{
    // Reads system item 107, the dealer code.
    buildHostBlock(QByteArray("\x11\x6B\x00", 3), ReplyKind::DealerCode);
}

namespace
{
// Builds three-byte entries: one for each number from 1 to counts, then two fixed ones. With 13
// the body is 13 * 3 + 6 = 45 bytes.
QByteArray limitsBody(int counts)
{
    QByteArray body;
    for (int j = 1; j <= counts; ++j)
        body.append(char(0x30)).append(char(j)).append(char(0));
    body.append("\x2F\x03\x00", 3);
    body.append("\x2F\x18\x00", 3);
    return body;
}
} // namespace

void PanelMessage::BuildLimitsRequest()
{
    buildHostBlock(limitsBody(13), ReplyKind::Limits);
}

// Differs from BuildLimitsRequest by one more entry, 30 0E 00, ahead of the two fixed ones, which
// makes 48 bytes.
void PanelMessage::BuildLimitsRequest16()
{
    buildHostBlock(limitsBody(14), ReplyKind::Limits);
}

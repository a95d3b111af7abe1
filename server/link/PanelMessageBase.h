/*
 * Holds what a panel frame has in common whatever its content: the bytes, their length, a time
 * stamp, a completion flag and the kind of reply expected. Building, checking and reading frames
 * is left to a derived class through pure virtual methods, which work on the protected buffer and
 * length. The buffer is allocated once per object, so a message can be rebuilt or copied into
 * without a new allocation.
 */
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <cstdint>
#include <memory>

// The reply that a frame sent to the panel waits for; what IsValidReply accepts.
enum class ReplyKind : int32_t {
    AnyShortFrame = 0,
    BlockMode = 1,
    UploadBlock = 2,
    DownloadBlock = 3,
    Identify = 4,
    DealerCode = 5,
    AccessCode = 6,
    EndSession = 7,
    NakAnswer = 8,
    HostGoodbye = 9,
    Limits = 10,
    SizeA = 11,
    SizeB = 12,
    Ack = 13,
};

// One frame of the panel protocol, as sent or received. The frame bytes live
// in a fixed buffer; the length is 32 bits wide because a full panel block
// (9 header bytes and up to 65,535 body bytes) is longer than 65,535 bytes.
class PanelMessageBase
{
public:
    // The largest panel block takes 9 + 65,535 = 65,544 bytes, which leaves 36,856 bytes spare.
    static constexpr uint32_t kCapacity = 102400;
    static constexpr uint8_t kFill = 0xCD;

    PanelMessageBase();
    virtual ~PanelMessageBase();
    // Each object owns its buffer alone, so copying goes through CopyFrom, which copies bytes into
    // the buffer the target already has.
    PanelMessageBase(const PanelMessageBase &) = delete;
    PanelMessageBase &operator=(const PanelMessageBase &) = delete;

    virtual void CopyFrom(const PanelMessageBase &other);
    virtual bool IsGoodbye() const = 0;
    virtual bool IsNak() const = 0;
    virtual bool IsAck() const = 0;
    virtual void BuildHostGoodbye() = 0;
    virtual void BuildAck() = 0;
    virtual void BuildNakAnswer() = 0;
    virtual void BuildLimitsRequest() = 0;
    virtual void BuildLimitsRequest16() = 0;
    virtual void BuildUploadBlock(const QByteArray &body) = 0;
    virtual void BuildSizeRequestA() = 0;
    virtual void BuildSizeRequestB() = 0;
    virtual void BuildDealerCodeRequest() = 0;
    virtual void BuildBlockModeRequest(bool uploadMode) = 0;
    virtual void BuildAccessCode(const QByteArray &code) = 0;
    virtual void BuildEndSession(bool flag) = 0;
    virtual void BuildIdentify() = 0;
    virtual bool IsValidReply() const = 0;
    virtual uint8_t CountByte() const = 0;
    virtual uint8_t Kind() const = 0;
    virtual uint16_t PayloadBit(uint32_t n) = 0;
    virtual uint16_t WordAt(uint32_t position) const = 0;
    virtual QByteArray BytesAt(uint32_t position, uint32_t count) = 0;
    virtual uint8_t ByteAt(uint32_t position) = 0;
    virtual bool IsBusy() const = 0;
    virtual bool AppendByte(uint8_t byte) = 0;
    virtual void Seal() = 0;
    virtual bool IsComplete() = 0;

    uint32_t length() const { return m_length; }
    const uint8_t *data() const { return m_frame.get(); }
    // Makes a deep copy of the first m_length bytes, which stays valid when the frame is rebuilt;
    // data() points into the live buffer instead.
    QByteArray bytes() const
    {
        return QByteArray(reinterpret_cast<const char *>(m_frame.get()), int(m_length));
    }
    bool isCompleteFlag() const { return m_complete != 0; }
    QDateTime timeStamp() const { return m_timeStamp; }
    void setTimeStamp(const QDateTime &when) { m_timeStamp = when; }
    ReplyKind expectedReply() const { return m_expected; }
    void setExpectedReply(ReplyKind kind) { m_expected = kind; }

protected:
    std::unique_ptr<uint8_t[]> m_frame;
    uint32_t m_length = 0;
    QDateTime m_timeStamp;
    int32_t m_complete = 0;
    ReplyKind m_expected = ReplyKind::AnyShortFrame;
    QByteArray m_payload;
    // Reset together with m_payload when the frame bytes are replaced, so that an old payload is
    // not taken for the new frame's.
    bool m_payloadMade = false;
};

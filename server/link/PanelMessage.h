/*
 * Defines the kind codes and the frame class shared by sending and receiving. A message is reused
 * in place: a builder fills it with a request, and the exchange later puts the reply into the same
 * object. The kind in byte 1 selects the frame layout, and the expectation stored with the message
 * decides which kinds count as its answer.
 */
#pragma once

#include "PanelMessageBase.h"

// Frame kinds of the panel protocol (byte 1 of a frame).
namespace FrameKind
{
constexpr uint8_t Identify = 0x01;
constexpr uint8_t Identification = 0x02;
constexpr uint8_t AccessCode = 0x03;
constexpr uint8_t AccessResult = 0x04;
constexpr uint8_t Ack = 0x07;
constexpr uint8_t Nak = 0x08;
// IsValidReply refuses this kind whatever reply is expected.
constexpr uint8_t Never = 0x09;
constexpr uint8_t EndSession = 0x0D;
constexpr uint8_t Goodbye = 0x12;
constexpr uint8_t HostGoodbye = 0x13;
constexpr uint8_t NakAnswer = 0x14;
constexpr uint8_t BlockModeRequest = 0x26;
constexpr uint8_t BlockModeAnswer = 0x27;
constexpr uint8_t HostBlock = 0x28;
// Unlike a host block, its length field starts at byte 3 instead of byte 2, which makes the header
// one byte longer.
constexpr uint8_t PanelBlock = 0x29;
constexpr uint8_t SizeRequestB = 0x2B;
constexpr uint8_t SizeRequestA = 0x2C;
// Answers both size requests, so the kind alone does not tell which one was asked.
constexpr uint8_t BufferSize = 0x2D;
constexpr uint8_t Busy = 0x2E;
} // namespace FrameKind

// The panel frame buffer: builds and seals the server's requests, receives the
// panel's frames byte by byte and checks them against the expected reply.
class PanelMessage : public PanelMessageBase
{
public:
    // Count, kind, two length bytes, body CRC and header CRC; the body starts right after.
    static constexpr uint32_t kHostHeader = 8;
    static constexpr uint32_t kPanelHeader = 9;
    // The largest value the 16-bit length field can hold.
    static constexpr uint32_t kMaxBody = 65535;

    PanelMessage();

    bool IsGoodbye() const override;
    bool IsNak() const override;
    bool IsAck() const override;
    void BuildHostGoodbye() override;
    void BuildAck() override;
    void BuildNakAnswer() override;
    void BuildLimitsRequest() override;
    void BuildLimitsRequest16() override;
    void BuildUploadBlock(const QByteArray &body) override;
    void BuildSizeRequestA() override;
    void BuildSizeRequestB() override;
    void BuildDealerCodeRequest() override;
    void BuildBlockModeRequest(bool uploadMode) override;
    void BuildAccessCode(const QByteArray &code) override;
    void BuildEndSession(bool flag) override;
    void BuildIdentify() override;
    bool IsValidReply() const override;
    uint8_t CountByte() const override;
    uint8_t Kind() const override;
    uint16_t PayloadBit(uint32_t n) override;
    uint16_t WordAt(uint32_t position) const override;
    QByteArray BytesAt(uint32_t position, uint32_t count) override;
    uint8_t ByteAt(uint32_t position) override;
    bool IsBusy() const override;
    bool AppendByte(uint8_t byte) override;
    void Seal() override;
    // Not const: it also sets the flag that IsValidReply needs, so a received frame must pass
    // through here before it is checked.
    bool IsComplete() override;

    void BuildDownloadBlock(const QByteArray &body);
    QByteArray GetBlockBody() const;
    void Assign(const PanelMessage &other);
    // Keeps the expected reply, while Clear also puts it back to AnyShortFrame. With usedOnly just
    // the first m_length bytes are refilled.
    void Reset(bool usedOnly = true);
    void Clear(bool usedOnly = true);

private:
    // Bounded by the buffer's capacity, not by the frame's length, so it can return bytes that are
    // not part of the frame.
    uint8_t raw(uint32_t position) const { return position < kCapacity ? m_frame[position] : 0; }
    void buildShort(uint8_t kind, ReplyKind expects);
    void buildHostBlock(const QByteArray &body, ReplyKind expects);
    void appendBytes(const QByteArray &bytes);
    bool crcMatches(uint32_t from, uint32_t to, uint32_t crcAt) const;
    void makePayload();
};

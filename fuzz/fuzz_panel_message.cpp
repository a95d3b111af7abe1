// Feeds arbitrary bytes to a panel frame as the port receives them, checks
// the frame against a reply kind, reads it through every accessor, and
// rebuilds every frame that validates to compare it with what came in.
//
// Input: byte 0 chooses the expected reply kind, the rest is the line.
#include "server/link/PanelMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
void check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static PanelMessage frame;
    static PanelMessage rebuilt;
    frame.Clear();
    size_t pos = 1;
    while (pos < size && !frame.IsComplete()) {
        if (!frame.AppendByte(data[pos++]))
            break;
    }
    frame.setExpectedReply(ReplyKind(data[0] % 15));
    const bool valid = frame.IsValidReply();
    check(frame.length() <= PanelMessage::kCapacity);

    const uint32_t length = frame.length();
    uint32_t sum
        = frame.ByteAt(length) + frame.ByteAt(length / 2) + frame.WordAt(length - 1) + frame.WordAt(3);
    for (uint32_t n = 0; n < 64; n += 7)
        sum += frame.PayloadBit(n);
    const QByteArray body = frame.GetBlockBody();
    check(uint32_t(body.size()) + PanelMessage::kPanelHeader <= length || body.isEmpty());
    check(frame.BytesAt(length, 1).isEmpty());
    check(frame.BytesAt(0, length) == frame.bytes());
    (void)sum;

    if (!valid || length < 4)
        return 0;
    if (frame.Kind() == FrameKind::HostBlock) {
        // A valid host block whose length field is its body's length is
        // exactly what the builder makes of that body. (The panel never sends
        // one; its validation checks the two CRCs only.)
        const QByteArray hostBody = frame.bytes().mid(int(PanelMessage::kHostHeader));
        if (frame.WordAt(2) == uint32_t(hostBody.size())) {
            rebuilt.BuildUploadBlock(hostBody);
            check(rebuilt.bytes() == frame.bytes());
        }
    } else if (frame.Kind() != FrameKind::PanelBlock) {
        // A valid short frame is its bytes sealed again.
        rebuilt.Clear();
        for (uint32_t i = 0; i + 2 < length; ++i)
            rebuilt.AppendByte(frame.data()[i]);
        rebuilt.Seal();
        check(rebuilt.bytes() == frame.bytes());
    }
    return 0;
}

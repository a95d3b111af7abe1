// Frame work per panel block: the CRC, receiving a block byte by byte as the
// port does, and building a request block.
#include "server/link/Crc16.h"
#include "server/link/PanelMessage.h"

#include <benchmark/benchmark.h>

namespace
{
// Builds the frame from the inside out: the header carries the body's CRC, and the header's own
// CRC covers the seven bytes before it. The frame is therefore 9 bytes longer than the body.
// bodySize must fit the two length bytes, so 65535 is the largest.
QByteArray panelBlock(int bodySize)
{
    QByteArray body(bodySize, '\0');
    // The values wrap at 256, and since 7 is odd all 256 byte values occur before the pattern
    // repeats.
    for (int i = 0; i < bodySize; ++i)
        body[i] = char(i * 7);
    const auto crc = [](const QByteArray &b) {
        return Crc16::compute(reinterpret_cast<const uint8_t *>(b.constData()), size_t(b.size()));
    };
    const uint16_t bodyCrc = crc(body);
    QByteArray header;
    header.append(char(0x08)).append(char(0x29)).append(char(0));
    // Low byte first: a body of 256 bytes is written as 0x00 0x01.
    header.append(char(bodySize & 0xFF)).append(char(bodySize >> 8));
    header.append(char(bodyCrc & 0xFF)).append(char(bodyCrc >> 8));
    const uint16_t headerCrc = crc(header);
    return header + char(headerCrc & 0xFF) + char(headerCrc >> 8) + body;
}
} // namespace

static void BM_Crc16(benchmark::State &state)
{
    const QByteArray bytes(int(state.range(0)), '\x5A');
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Crc16::compute(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc16)->Arg(256)->Arg(65535);

static void BM_ReceivePanelBlock(benchmark::State &state)
{
    const QByteArray frame = panelBlock(int(state.range(0)));
    PanelMessage message;
    for (auto _ : state) {
        message.Clear();
        // Completeness is asked after each byte, so that check is part of the measured cost per
        // byte.
        for (char c : frame) {
            message.AppendByte(uint8_t(c));
            if (message.IsComplete())
                break;
        }
        message.setExpectedReply(ReplyKind::UploadBlock);
        benchmark::DoNotOptimize(message.IsValidReply());
    }
    // Counts the header as well, 265 bytes for argument 256.
    state.SetBytesProcessed(state.iterations() * frame.size());
}
BENCHMARK(BM_ReceivePanelBlock)->Arg(256)->Arg(65535);

static void BM_BuildUploadBlock(benchmark::State &state)
{
    const QByteArray body(int(state.range(0)), '\x11');
    PanelMessage message;
    for (auto _ : state) {
        message.BuildUploadBlock(body);
        benchmark::DoNotOptimize(message.length());
    }
}
BENCHMARK(BM_BuildUploadBlock)->Arg(256)->Arg(4096);

BENCHMARK_MAIN();

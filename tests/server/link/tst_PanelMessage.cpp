/*
 * Checks PanelMessage, the buffer that builds request frames, takes in reply bytes and judges
 * whether a reply fits the request. Expected frames are either written out as hex or assembled by
 * the helpers below with their own CRC routine, so an error in the tested CRC cannot hide itself.
 * Builder tests compare bytes and the reply kind each request expects; receiving tests feed bytes
 * one at a time through receive(), set the expected reply and then ask for validity. The remaining
 * tests cover the limits: reads outside the frame, the longest block, a full buffer, copying and
 * clearing.
 */
#include "server/link/Crc16.h"
#include "server/link/PanelMessage.h"

#include <QtTest>
#include <functional>

namespace
{
// A bit-by-bit CRC-16/ARC, so that the expected frames do not come from the
// table the code uses.
uint16_t referenceCrc(const QByteArray &bytes)
{
    // CRC-16/ARC starts from zero, so an empty input gives 0, which is the body CRC of an empty
    // block.
    uint16_t crc = 0;
    for (char c : bytes) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and upset the high half of the CRC.
        crc ^= uint8_t(c);
        // Bits are taken lowest first, which is why the polynomial 0x8005 appears in its reversed
        // form 0xA001.
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

// Appends the CRC low byte first. For 03 01 the CRC is 0x30C1, so the frame ends in c1 30.
QByteArray sealed(const QByteArray &bytes)
{
    const uint16_t crc = referenceCrc(bytes);
    return bytes + char(crc & 0xFF) + char(crc >> 8);
}

// A panel block has a nine-byte header and then the body. The count 08 covers only the header
// bytes after it: kind, status, two length bytes, two body CRC bytes and two header CRC bytes. The
// body's size is told by the length field alone.
QByteArray panelBlock(const QByteArray &body, uint8_t status = 0, bool spoilBody = false)
{
    uint16_t bodyCrc = referenceCrc(body);
    // Spoiled before the header is sealed, so the header CRC still matches and only the check of
    // the body can fail.
    if (spoilBody)
        bodyCrc ^= 1;
    QByteArray header;
    header.append(char(0x08)).append(char(0x29)).append(char(status));
    header.append(char(body.size() & 0xFF)).append(char((body.size() >> 8) & 0xFF));
    header.append(char(bodyCrc & 0xFF)).append(char(bodyCrc >> 8));
    return sealed(header) + body;
}

// Feeds bytes as the port does, stopping at completion; returns how many were taken.
int receive(PanelMessage &message, const QByteArray &bytes)
{
    int taken = 0;
    for (char c : bytes) {
        // A byte the message refuses is not counted as taken.
        if (!message.AppendByte(uint8_t(c)))
            break;
        ++taken;
        if (message.IsComplete())
            break;
    }
    return taken;
}

using Builder = std::function<void(PanelMessage &)>;
} // namespace

// Needed before these types can be used as test data columns. The macro must stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Builder)
Q_DECLARE_METATYPE(ReplyKind)

class tst_PanelMessage : public QObject
{
    Q_OBJECT

private slots:
    void crc()
    {
        // These nine digits are the customary check input for CRC algorithms, and 0xBB3D is the
        // published result for CRC-16/ARC.
        const QByteArray check("123456789");
        QCOMPARE(Crc16::compute(reinterpret_cast<const uint8_t *>(check.constData()), 9), uint16_t(0xBB3D));
        // A null pointer is allowed as long as the length is 0.
        QCOMPARE(Crc16::compute(nullptr, 0), uint16_t(0));
    }

    void builders_data()
    {
        QTest::addColumn<Builder>("build");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ReplyKind>("expects");
        // The Builder parameter turns each bare lambda into the column's exact type, which the
        // streaming of test data insists on.
        auto row = [](const char *name, Builder b, const char *hex, ReplyKind k) {
            QTest::newRow(name) << b << QByteArray::fromHex(hex) << k;
        };
        // The first byte of a frame counts the bytes after it, CRC included. A bare command
        // therefore starts with 03: one kind byte and two CRC bytes.
        row(
            "identify", [](PanelMessage &m) { m.BuildIdentify(); }, "0301c130", ReplyKind::Identify);
        row(
            "ack", [](PanelMessage &m) { m.BuildAck(); }, "03074132", ReplyKind::Ack);
        row(
            "host goodbye", [](PanelMessage &m) { m.BuildHostGoodbye(); }, "0313413d",
            ReplyKind::HostGoodbye);
        row(
            "nak answer", [](PanelMessage &m) { m.BuildNakAnswer(); }, "031400ff", ReplyKind::NakAnswer);
        row(
            "size A", [](PanelMessage &m) { m.BuildSizeRequestA(); }, "032c012d", ReplyKind::SizeA);
        row(
            "size B", [](PanelMessage &m) { m.BuildSizeRequestB(); }, "032b40ef", ReplyKind::SizeB);
        row(
            "end session set", [](PanelMessage &m) { m.BuildEndSession(true); }, "040d018491",
            ReplyKind::EndSession);
        row(
            "end session clear", [](PanelMessage &m) { m.BuildEndSession(false); }, "040d004551",
            ReplyKind::EndSession);
        row(
            "block mode upload", [](PanelMessage &m) { m.BuildBlockModeRequest(true); }, "042602da60",
            ReplyKind::BlockMode);
        row(
            "block mode download", [](PanelMessage &m) { m.BuildBlockModeRequest(false); }, "0426019a61",
            ReplyKind::BlockMode);
        // The count 08 is one kind byte, five digits and two CRC bytes.
        row(
            "access code", [](PanelMessage &m) { m.BuildAccessCode("12345"); }, "08033132333435dc57",
            ReplyKind::AccessCode);
        // A host block header has no status byte, so its count is 07. With an empty body both the
        // length and the body CRC are zero.
        row(
            "empty upload block", [](PanelMessage &m) { m.BuildUploadBlock({}); },
            "072800000000"
            "61b1",
            ReplyKind::UploadBlock);
        // Carries the same kind byte 28 as an upload block, so only the expected reply tells the
        // two requests apart. Its body is the three bytes 11 6b 00, with length 03 00 and body CRC
        // 7f 35.
        row(
            "dealer code request", [](PanelMessage &m) { m.BuildDealerCodeRequest(); },
            "072803007f3581d2116b00", ReplyKind::DealerCode);
    }

    void builders()
    {
        QFETCH(Builder, build);
        QFETCH(QByteArray, bytes);
        QFETCH(ReplyKind, expects);
        PanelMessage message;
        message.BuildAccessCode("stale contents"); // every builder starts afresh
        build(message);
        // Compared as spaced hex so that a mismatch can be read byte by byte in the test output.
        QCOMPARE(message.bytes().toHex(' '), bytes.toHex(' '));
        QCOMPARE(message.expectedReply(), expects);
    }

    void blockBuilders_data()
    {
        QTest::addColumn<Builder>("build");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<ReplyKind>("expects");
        QByteArray limits13, limits14;
        // The two bodies differ only in item 14. Items take three bytes and the common tail six,
        // giving 13 * 3 + 6 = 45 and 14 * 3 + 6 = 48.
        for (int j = 1; j <= 14; ++j) {
            const QByteArray item = QByteArray(1, char(0x30)) + char(j) + char(0);
            if (j <= 13)
                limits13 += item;
            limits14 += item;
        }
        limits13 += QByteArray::fromHex("2f03002f1800");
        limits14 += QByteArray::fromHex("2f03002f1800");
        QCOMPARE(limits13.size(), 45);
        QCOMPARE(limits14.size(), 48);
        // The size is given explicitly because the data begins with a zero byte; without it the
        // array would end there and be empty.
        const QByteArray binary("\x00\x01\x02\x00\xff", 5);
        QTest::newRow("limits") << Builder([](PanelMessage &m) { m.BuildLimitsRequest(); }) << limits13
                                << ReplyKind::Limits;
        QTest::newRow("limits 16") << Builder([](PanelMessage &m) { m.BuildLimitsRequest16(); }) << limits14
                                   << ReplyKind::Limits;
        QTest::newRow("upload with zero bytes")
            << Builder([binary](PanelMessage &m) { m.BuildUploadBlock(binary); }) << binary
            << ReplyKind::UploadBlock;
        QTest::newRow("download") << Builder([binary](PanelMessage &m) { m.BuildDownloadBlock(binary); })
                                  << binary << ReplyKind::DownloadBlock;
    }

    void blockBuilders()
    {
        QFETCH(Builder, build);
        QFETCH(QByteArray, body);
        QFETCH(ReplyKind, expects);
        PanelMessage message;
        build(message);
        const QByteArray bytes = message.bytes();
        const uint16_t bodyCrc = referenceCrc(body);
        // Builds the host's form of the header, which unlike panelBlock() has no status byte and
        // is eight bytes long. Length and CRC go low byte first, so a body of 45 bytes is written
        // as 2d 00.
        QByteArray header = QByteArray::fromHex("0728");
        header.append(char(body.size() & 0xFF)).append(char(body.size() >> 8));
        header.append(char(bodyCrc & 0xFF)).append(char(bodyCrc >> 8));
        QCOMPARE(bytes.toHex(' '), (sealed(header) + body).toHex(' '));
        QCOMPARE(message.expectedReply(), expects);
    }

    void tooLongBodyIsNotFramed()
    {
        PanelMessage message;
        // One byte more than the 16-bit length field can express; in that field 65536 would read
        // as 0.
        message.BuildUploadBlock(QByteArray(65536, 'x'));
        QCOMPARE(message.length(), 0u);
    }

    void isComplete_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("completeAt"); // bytes taken when complete, 0 never
        // The count 05 asks for five bytes after itself, so the frame is complete at six and the
        // two spare bytes are not taken.
        QTest::newRow("count 5 at sixth byte") << QByteArray::fromHex("0502aabbccdd0000") << 6;
        QTest::newRow("one byte") << QByteArray::fromHex("03") << 0;
        // Read as a signed value, ff is -1. The frame then counts as complete as soon as it has
        // two bytes, so such a count cannot keep the receiver waiting.
        QTest::newRow("negative count at second byte") << QByteArray::fromHex("ff07") << 2;
        // Nine header bytes and three body bytes make 12. The text behind them must stay untaken.
        QTest::newRow("panel block of 3 body bytes") << panelBlock("abc") + "trailing" << 12;
        // Eleven bytes are the header and two of the three body bytes, one short of completion.
        QTest::newRow("panel block header only") << panelBlock("abc").left(11) << 0;
        QTest::newRow("empty panel block") << panelBlock({}) << 9;
    }

    void isComplete()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, completeAt);
        PanelMessage message;
        const int taken = receive(message, bytes);
        QCOMPARE(message.IsComplete(), completeAt > 0);
        // In the rows that never complete, the bytes taken merely reflect the input's length, so
        // they are not compared.
        if (completeAt > 0)
            QCOMPARE(taken, completeAt);
    }

    void isValidReply_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<ReplyKind>("expects");
        QTest::addColumn<bool>("valid");
        const QByteArray ack = sealed(QByteArray::fromHex("0307"));
        const QByteArray goodbye = sealed(QByteArray::fromHex("041203"));
        const QByteArray ident = sealed(QByteArray::fromHex("0e020d0500") + "00001234");
        const QByteArray block = panelBlock(QByteArray::fromHex("116b000431323334"));
        QByteArray badCrc = ack;
        // Index 3 is the high CRC byte of the four-byte ack; count and kind stay intact, so only
        // the CRC can be the reason for refusal.
        badCrc[3] = char(badCrc[3] ^ 0x10);
        QTest::newRow("identification for identify") << ident << ReplyKind::Identify << true;
        QTest::newRow("ack for identify") << ack << ReplyKind::Identify << false;
        // A goodbye is valid whatever was asked, including where a block is due, since the panel
        // may end the session instead of answering.
        QTest::newRow("goodbye for identify") << goodbye << ReplyKind::Identify << true;
        QTest::newRow("goodbye for ack") << goodbye << ReplyKind::DownloadBlock << true;
        QTest::newRow("goodbye for block") << goodbye << ReplyKind::UploadBlock << true;
        QTest::newRow("ack for download") << ack << ReplyKind::DownloadBlock << true;
        QTest::newRow("ack for nak answer") << ack << ReplyKind::NakAnswer << true;
        QTest::newRow("ack for host goodbye") << ack << ReplyKind::HostGoodbye << true;
        QTest::newRow("ack with bad crc") << badCrc << ReplyKind::DownloadBlock << false;
        QTest::newRow("bad crc for any") << badCrc << ReplyKind::AnyShortFrame << false;
        QTest::newRow("ack for end session") << ack << ReplyKind::EndSession << true;
        QTest::newRow("ack for the ack") << ack << ReplyKind::Ack << true;
        QTest::newRow("short frame where a block is due") << ack << ReplyKind::UploadBlock << false;
        QTest::newRow("short frame for limits") << ack << ReplyKind::Limits << false;
        QTest::newRow("block for upload") << block << ReplyKind::UploadBlock << true;
        QTest::newRow("block for dealer code") << block << ReplyKind::DealerCode << true;
        QTest::newRow("block for limits") << block << ReplyKind::Limits << true;
        QTest::newRow("block for identify") << block << ReplyKind::Identify << false;
        QTest::newRow("block for download") << block << ReplyKind::DownloadBlock << false;
        QTest::newRow("block with bad body crc")
            << panelBlock("abc", 0, true) << ReplyKind::UploadBlock << false;
        QTest::newRow("block mode answer")
            << sealed(QByteArray::fromHex("042753")) << ReplyKind::BlockMode << true;
        QTest::newRow("block mode wrong kind") << ack << ReplyKind::BlockMode << false;
        QTest::newRow("access result")
            << sealed(QByteArray::fromHex("040453")) << ReplyKind::AccessCode << true;
        QTest::newRow("buffer size A") << sealed(QByteArray::fromHex("052d0001")) << ReplyKind::SizeA << true;
        QTest::newRow("buffer size B") << sealed(QByteArray::fromHex("052d0001")) << ReplyKind::SizeB << true;
        QTest::newRow("ack for size") << ack << ReplyKind::SizeB << false;
        // The CRC is correct, so the frame is refused for its kind alone, even where any short
        // frame would do.
        QTest::newRow("kind 09 never")
            << sealed(QByteArray::fromHex("0309")) << ReplyKind::AnyShortFrame << false;
        // The count 01 makes this complete at two bytes, which leaves no room for a CRC.
        QTest::newRow("two bytes") << QByteArray::fromHex("0100") << ReplyKind::AnyShortFrame << false;
    }

    void isValidReply()
    {
        QFETCH(QByteArray, frame);
        QFETCH(ReplyKind, expects);
        QFETCH(bool, valid);
        PanelMessage message;
        receive(message, frame);
        // Set after the bytes are in, because validity is judged when IsValidReply() is called and
        // not while receiving.
        message.setExpectedReply(expects);
        QCOMPARE(message.IsValidReply(), valid);
    }

    void hostBlockHeaderCrcCoversBodyCrc()
    {
        PanelMessage message;
        message.BuildUploadBlock("abc");
        QByteArray bytes = message.bytes();
        // Index 4 is the low byte of the body CRC, after count, kind and two length bytes.
        bytes[4] = char(bytes[4] ^ 1); // body CRC changed, header CRC no longer matches
        PanelMessage received;
        // Eight bytes are the whole host header: the count byte and the seven it announces.
        receive(received, bytes.left(8));
        received.setExpectedReply(ReplyKind::UploadBlock);
        QVERIFY(!received.IsValidReply());
    }

    void identificationReply()
    {
        PanelMessage message;
        receive(message, sealed(QByteArray::fromHex("0e02170602") + "12345678"));
        QCOMPARE(message.length(), 15u);
        QCOMPARE(message.CountByte(), uint8_t(14));
        QCOMPARE(message.BytesAt(5, message.length() - 7), QByteArray("12345678"));
        QCOMPARE(message.ByteAt(2), uint8_t(0x17));
        // Words are read low byte first, so 17 06 gives 0x0617.
        QCOMPARE(message.WordAt(2), uint16_t(0x0617));
    }

    void accessorsStayInside()
    {
        PanelMessage empty;
        QCOMPARE(empty.ByteAt(0), uint8_t(0));
        QCOMPARE(empty.BytesAt(0, 1), QByteArray());
        QCOMPARE(empty.PayloadBit(0), uint16_t(0));
        QCOMPARE(empty.GetBlockBody(), QByteArray());
        QCOMPARE(empty.ByteAt(PanelMessage::kCapacity + 5), uint8_t(0));
        // The largest index wraps to 0 when one is added, so a range check that adds first would
        // let it through.
        QCOMPARE(empty.WordAt(0xFFFFFFFFu), uint16_t(0));

        PanelMessage message;
        receive(message, sealed(QByteArray::fromHex("0502a501")));
        QCOMPARE(message.ByteAt(message.length()), uint8_t(0));
        // The frame has six bytes and this range would end at seven. The result is empty, not cut
        // short to the two bytes that exist.
        QCOMPARE(message.BytesAt(4, 3), QByteArray());
        QCOMPARE(message.BytesAt(0xFFFFFFFFu, 2), QByteArray());
        // Payload 0xA5 0x01: bits 0, 2, 5, 7 and 8.
        QList<int> set;
        // Bits are numbered from the lowest bit of the first payload byte, and a set bit reads as
        // 0xFFFF, not as 1.
        for (uint32_t n = 0; n < 16; ++n)
            if (message.PayloadBit(n) == 0xFFFF)
                set << int(n);
        QCOMPARE(set, (QList<int> { 0, 2, 5, 7, 8 }));
        QCOMPARE(message.PayloadBit(24), uint16_t(0)); // past the payload copy

        PanelMessage truncated;
        const QByteArray block = panelBlock("abcdef");
        // Leaves out the last two of six body bytes. The header still announces six, so no partial
        // body may be returned.
        for (int i = 0; i < block.size() - 2; ++i)
            truncated.AppendByte(uint8_t(block[i]));
        QCOMPARE(truncated.GetBlockBody(), QByteArray());
    }

    void fullPanelBlockNeedsA32BitLength()
    {
        const QByteArray body(65535, '\x5A');
        PanelMessage message;
        const int taken = receive(message, panelBlock(body));
        QCOMPARE(taken, 65535 + 9);
        // Header and body together come to 65544, which a 16-bit length would hold as 8.
        QCOMPARE(message.length(), 65544u);
        message.setExpectedReply(ReplyKind::UploadBlock);
        QVERIFY(message.IsValidReply());
        QCOMPARE(message.GetBlockBody(), body);
    }

    void nothingIsWrittenPastTheBuffer()
    {
        PanelMessage message;
        // AppendByte() keeps accepting bytes after a frame is complete; stopping there is left to
        // the caller, as in receive(). Only the capacity ends this loop.
        for (uint32_t i = 0; i < PanelMessage::kCapacity; ++i)
            QVERIFY(message.AppendByte(0x29));
        QVERIFY(!message.AppendByte(0x29));
        QCOMPARE(message.length(), PanelMessage::kCapacity);
        message.Seal(); // no room for a CRC: nothing happens
        QCOMPARE(message.length(), PanelMessage::kCapacity);
    }

    void copyAndAssign()
    {
        PanelMessage source;
        source.BuildIdentify();
        PanelMessage copy;
        // Gives the copy a different expected reply from the source, so the checks can tell which
        // one survived.
        copy.BuildAck();
        copy.CopyFrom(source);
        QCOMPARE(copy.bytes(), source.bytes());
        QCOMPARE(copy.expectedReply(), ReplyKind::Ack); // CopyFrom keeps the expected reply
        copy.Assign(source);
        QCOMPARE(copy.expectedReply(), ReplyKind::Identify);
    }

    void clearedMessageIsNeitherBusyNorNak()
    {
        PanelMessage message;
        message.BuildIdentify();
        message.Clear();
        QCOMPARE(message.length(), 0u);
        // An empty message reports this filler as its kind, not the 01 left by the request, so old
        // contents cannot pass for a busy or NAK reply.
        QCOMPARE(message.Kind(), uint8_t(0xCD));
        QVERIFY(!message.IsBusy());
        QVERIFY(!message.IsNak());
        QVERIFY(!message.IsValidReply());
        QCOMPARE(message.expectedReply(), ReplyKind::AnyShortFrame);
    }
};

// As the test class is defined in this .cpp file, the moc output must be included after it.
QTEST_GUILESS_MAIN(tst_PanelMessage)
#include "tst_PanelMessage.moc"

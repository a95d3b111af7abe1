/*
 * Plays the host on a simulated modem line: bytes go into the pseudo-terminal and the answers are
 * compared with literal ones. init() gives each test function and data row a fresh simulator and
 * an open descriptor, so no state carries over. Tests that talk to the panel call goOnline()
 * first, because until then the modem's command parser takes the bytes. elementTable() and
 * malformedBodiesAreRefused() call PanelMemory directly.
 */
#include "tools/panelsim/PanelSimulator.h"

#include <QtTest>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// The simulator driven by hand-made bytes over its pseudo-terminal, with the
// expected answers written out byte by byte.
class tst_PanelSimulator : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PanelSimulator> m_sim;
    int m_fd = -1;

    void write(const QByteArray &bytes)
    {
        // A short write fails the check, since the simulator would otherwise be left waiting for
        // the rest of a frame.
        QCOMPARE(::write(m_fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }
    void writeHex(const char *hex) { write(QByteArray::fromHex(hex)); }

    // Reads until `size` bytes came or the line stays quiet for a while.
    QByteArray read(int size, int quietMs = 2000)
    {
        QByteArray in;
        while (in.size() < size) {
            pollfd p { m_fd, POLLIN, 0 };
            // Silence ends the read without an error: the caller's comparison shows what is
            // missing, and a test can expect nothing at the cost of quietMs.
            if (::poll(&p, 1, quietMs) <= 0)
                break;
            char buffer[256];
            // One read may take more than is still wanted, so surplus bytes show up in the
            // comparison.
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            in.append(buffer, int(n));
        }
        return in;
    }

    // While echo is on, expect has to include it: "AT" gives 3 echoed bytes and 6 of result, 9 in
    // all.
    QByteArray command(const QByteArray &line, int expect, int quietMs = 2000)
    {
        write(line + '\r');
        return read(expect, quietMs);
    }

    // Leaves echo off for the rest of the test. A failed check returns from this helper only, not
    // from the test that called it.
    void goOnline()
    {
        QVERIFY(command("ATE0", 10).endsWith("OK\r\n"));
        QCOMPARE(command("ATD5551234", 17), QByteArray("\r\nCONNECT 19200\r\n"));
        QVERIFY(m_sim->isOnline());
    }

private slots:
    void init()
    {
        m_sim = std::make_unique<PanelSimulator>();
        QVERIFY(m_sim->start());
        m_fd = ::open(m_sim->devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        QVERIFY(m_fd >= 0);
        // Raw mode keeps the terminal from echoing or translating CR and LF, so the bytes compared
        // are the ones sent.
        termios tio {};
        ::tcgetattr(m_fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_fd, TCSANOW, &tio);
    }

    // Closes the host's end first; destroying the simulator then stops and joins its thread.
    void cleanup()
    {
        ::close(m_fd);
        m_sim.reset();
    }

    void modemCommands()
    {
        QCOMPARE(command("AT", 9), QByteArray("AT\r\r\nOK\r\n")); // echoed, then the result
        // Echo is still on while this line comes in, so the line itself is echoed: 5 bytes, then 6
        // of result.
        QCOMPARE(command("ATE0", 11), QByteArray("ATE0\r\r\nOK\r\n"));
        // AT&F does not turn echo back on, hence the bare result.
        QCOMPARE(command("AT&F", 6), QByteArray("\r\nOK\r\n"));
        QCOMPARE(command("HELLO", 9), QByteArray("\r\nERROR\r\n"));
        // A rejected line is logged like the others.
        QCOMPARE(m_sim->modemCommands(), (QStringList { "AT", "ATE0", "AT&F", "HELLO" }));
    }

    void dialAnswers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("connect") << int(PanelSimulator::DialAnswer::Connect)
                                 << QByteArray("\r\nCONNECT 19200\r\n");
        QTest::newRow("busy") << int(PanelSimulator::DialAnswer::Busy) << QByteArray("\r\nBUSY\r\n");
        QTest::newRow("no dial tone")
            << int(PanelSimulator::DialAnswer::NoDialTone) << QByteArray("\r\nNO DIALTONE\r\n");
        QTest::newRow("silence") << int(PanelSimulator::DialAnswer::Silence) << QByteArray();
    }

    void dialAnswers()
    {
        QFETCH(int, answer);
        QFETCH(QByteArray, result);
        command("ATE0", 11);
        m_sim->setDialAnswer(PanelSimulator::DialAnswer(answer));
        // No answer is 64 bytes long, so the read ends after 300 ms of quiet. That lets the
        // silence row expect an empty result and shows that nothing follows the other answers.
        QCOMPARE(command("ATDT9,5551234", 64, 300), result);
        // The number is everything after "ATD", so the T for tone dialling stays in it. It is
        // recorded whatever the answer is.
        QCOMPARE(m_sim->dialledNumbers(), QStringList { QStringLiteral("T9,5551234") });
    }

    void ringAndAnswer()
    {
        command("ATE0", 11);
        // The second ring would be due 100 ms after the first; the 300 ms wait at the end would
        // catch it.
        m_sim->startRinging(2, 100);
        QCOMPARE(read(8), QByteArray("\r\nRING\r\n"));
        QCOMPARE(command("ATA", 17), QByteArray("\r\nCONNECT 19200\r\n"));
        QVERIFY(m_sim->isOnline());
        QCOMPARE(read(1, 300), QByteArray()); // no more rings once answered
    }

    void escapeAndHangUp()
    {
        m_sim->setEscapeGuard(0); // no silence needed before the escape here
        goOnline();
        // The modem keeps these three bytes from the panel and answers them itself.
        write("+++");
        QCOMPARE(read(6), QByteArray("\r\nOK\r\n"));
        QCOMPARE(command("ATH", 6), QByteArray("\r\nOK\r\n"));
        QVERIFY(!m_sim->isOnline());
    }

    // In the short frames the first byte counts the bytes after it: 03 is followed by 01 c1 30.
    void panelConversation_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        auto row = [](const char *name, const char *request, const char *reply) {
            QTest::newRow(name) << QByteArray::fromHex(request) << QByteArray::fromHex(reply);
        };
        row("identify", "0301c130", "0e020d050030303030313233340802");
        // The digits are ASCII, 31 to 35 for 12345; the next row changes only the last one.
        row("access code accepted", "08033132333435dc57", "040453033c");
        row("access code wrong", "080331323334369c56", "04045182fd");
        row("block mode", "042602da60", "0427531a0c");
        row("buffer size A", "032c012d", "052d00015105");
        row("host goodbye", "0313413d", "03074132");
        row("end of session", "040d018491", "03074132");
        // 05 00 is the body length, low byte first; the body names group 1 with index 03 00.
        // Nothing is stored there, so the reply repeats the element with data length 00, which
        // makes its body 6 bytes.
        row("empty zone read", "07280500d4cabe2a2f01000300", "0872d67742e3cf0c03a5219b54c485");
    }

    void panelConversation()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        goOnline();
        write(request);
        QCOMPARE(read(reply.size()).toHex(' '), reply.toHex(' '));
    }

    void downloadThenUpload()
    {
        goOnline();
        writeHex("0426019a61"); // block mode for download data
        QCOMPARE(read(5).toHex(), QByteArray("0427531a0c"));
        // The body's 8 bytes are 2f, id 01 00, index 03 00, length 02 and the data aa bb.
        writeHex("07280800898b44262f0100030002aabb");
        QCOMPARE(read(4).toHex(), QByteArray("03074132"));
        QCOMPARE(m_sim->element({ PanelMemory::kPanelGroup, 1, QByteArray::fromHex("0300") }),
            QByteArray::fromHex("aabb"));
        writeHex("042602da60"); // block mode for upload requests
        // Takes the answer off the line so that the next read starts at the upload reply.
        read(5);
        writeHex("07280500d4cabe2a2f01000300");
        QCOMPARE(read(17).toHex(), QByteArray("0829000800898babae2f0100030002aabb"));
    }

    void dealerCodeIsSystemItem107()
    {
        m_sim->setElement({ PanelMemory::kSystemItems, 107, {} }, "54321");
        goOnline();
        writeHex("072803007f3581d2116b00");
        // 6b 00 is 107, low byte first. Items have no index bytes, so the length 05 and the digits
        // follow the id directly.
        QCOMPARE(read(18).toHex(), QByteArray("0829000900211155f9116b00053534333231"));
    }

    void clearHistoryCommand()
    {
        m_sim->setElement({ PanelMemory::kPanelGroup, 4, QByteArray::fromHex("0100") }, "event");
        goOnline();
        // The body 32 01 00 is command 1; the stored events of group 4 must be gone afterwards.
        writeHex("07280300a05f59cd320100");
        QCOMPARE(read(4).toHex(), QByteArray("03074132"));
        QCOMPARE(m_sim->commands(), QList<int> { 1 });
        QVERIFY(!m_sim->element({ PanelMemory::kPanelGroup, 4, QByteArray::fromHex("0100") }));
    }

    void faultKnobs()
    {
        SimPanel::Faults faults;
        faults.busyReplies = 1;
        faults.goodbyeAfter = 1;
        faults.goodbyeCode = 7;
        m_sim->setFaults(faults);
        // The same request is sent three times and meets busy, a normal reply and the goodbye in
        // turn; the busy answer does not use up goodbyeAfter.
        goOnline();
        writeHex("0301c130");
        QCOMPARE(read(4).toHex(), QByteArray("032e80ec")); // busy
        writeHex("0301c130");
        QCOMPARE(read(15).toHex(), QByteArray("0e020d050030303030313233340802"));
        writeHex("0301c130");
        QCOMPARE(read(5).toHex(), QByteArray("0412070ca3")); // goodbye with its code
    }

    void badCrcAndNak()
    {
        SimPanel::Faults faults;
        faults.badCrcReplies = 1;
        faults.nakReplies = 0;
        m_sim->setFaults(faults);
        goOnline();
        writeHex("0301c130");
        // Only the last byte of the correct reply differs: 0x02 ^ 0x5A = 0x58.
        QCOMPARE(read(15).toHex(),
            QByteArray("0e020d0500303030303132333408") + QByteArray::number(0x02 ^ 0x5A, 16));
        writeHex("0301c131"); // our own bad CRC: the panel asks again
        QCOMPARE(read(4).toHex(), QByteArray("03080136"));
        // The spoiled reply sent above is not counted, only the bad frame received.
        QCOMPARE(m_sim->badFrames(), 1);
    }

    void droppedLine()
    {
        SimPanel::Faults faults;
        faults.dropAfterFrames = 1;
        m_sim->setFaults(faults);
        goOnline();
        writeHex("0301c130");
        // The modem's result comes in place of the panel's reply.
        QCOMPARE(read(14), QByteArray("\r\nNO CARRIER\r\n"));
        QVERIFY(!m_sim->isOnline());
    }

    void elementTable()
    {
        QCOMPARE(PanelMemory::indexBytes(0x2F, 3), 0);
        QCOMPARE(PanelMemory::indexBytes(0x2F, 9), 1);
        QCOMPARE(PanelMemory::indexBytes(0x2F, 27), 2);
        QCOMPARE(PanelMemory::indexBytes(0x2F, 12), 3);
        QCOMPARE(PanelMemory::indexBytes(0x2F, 6), 4);
        // No row covers id 28, so it has no index bytes.
        QCOMPARE(PanelMemory::indexBytes(0x2F, 28), 0);
        QCOMPARE(PanelMemory::indexBytes(0x31, 6), 2);
        // Id 2 falls to the catch-all text row, while id 6 above matches its own row first.
        QCOMPARE(PanelMemory::indexBytes(0x31, 2), 1);
        QCOMPARE(PanelMemory::indexBytes(0x11, 107), 0);
    }

    void malformedBodiesAreRefused()
    {
        PanelMemory memory;
        QByteArray reply;
        QVERIFY(!memory.read(QByteArray::fromHex("2f0100"), &reply)); // index bytes missing
        // The length byte says 5 but one byte follows; the next check confirms that nothing was
        // stored.
        QVERIFY(!memory.write(QByteArray::fromHex("2f010003000541"))); // data shorter than its length
        QCOMPARE(memory.value({ 0x2F, 1, QByteArray::fromHex("0300") }), std::nullopt);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included below it.
QTEST_GUILESS_MAIN(tst_PanelSimulator)
#include "tst_PanelSimulator.moc"

/*
 * Drives PanelLine over a real serial port object whose far end is a PanelSimulator on a
 * pseudo-terminal. Each test starts with a simulator, an open port and a dialled modem connection,
 * then sets faults on the simulator, runs one or more exchanges and checks three things: what is
 * left in the message, how many frames the simulator counted, and which waits the FastClock
 * recorded. The clock lets timeouts of many seconds be checked by their bookkeeping. Faults must
 * be set before the exchange they are to affect, and a test that swaps the clock must read its
 * waits from the new one.
 */
#include "StdoutCapture.h"
#include "platform/serial/HayesModem.h"
#include "platform/serial/SerialPort.h"
#include "server/link/LinkTimeouts.h"
#include "server/link/PanelLine.h"
#include "support/FastClock.h"
#include "tools/panelsim/PanelSimulator.h"

#include <QtTest>
#include <fcntl.h>
#include <memory>
#include <stdlib.h>
#include <unistd.h>

using namespace LinkTimeouts;

// The transaction rules against the panel simulator on a pseudo-terminal.
class tst_PanelLine : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the line goes before the clock and port it was
    // constructed with, and the port before the simulator that serves its device.
    std::unique_ptr<PanelSimulator> m_sim;
    std::unique_ptr<SerialPort> m_port;
    std::unique_ptr<HayesModem> m_modem;
    std::unique_ptr<FastClock> m_clock;
    std::unique_ptr<PanelLine> m_line;

    // A failed check returns from this helper only. Qt Test then sees that init() has failed and
    // skips the test function.
    void connectLine()
    {
        QCOMPARE(m_modem->dial("5551234"), 0);
        HayesModem::DialProgress progress = HayesModem::NoConnectionYet;
        // The poll stops at any outcome, so a refused call is reported at once instead of after 5
        // s. The captured variable keeps the very value that ended the wait for the comparison
        // below.
        QVERIFY(QTest::qWaitFor(
            [&] { return (progress = m_modem->dialProgress()) != HayesModem::NoConnectionYet; }, 5000));
        QCOMPARE(progress, HayesModem::Connected);
    }

    // The reply replaces the request in the same message. The result of Transact() is dropped
    // here, so callers judge by the message: a failed exchange leaves its length at 0.
    PanelMessage &identify(PanelMessage &message)
    {
        message.BuildIdentify();
        m_line->Transact(message);
        return message;
    }

private slots:
    // The order is fixed: the device path comes from the started simulator, the modem and line
    // need the open port, and dialling needs them all in place.
    void init()
    {
        m_sim = std::make_unique<PanelSimulator>();
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        m_port = std::make_unique<SerialPort>();
        QVERIFY2(m_port->openDevice(m_sim->devicePath()), qPrintable(m_port->errorString()));
        QVERIFY(m_port->setLineSettings(8, 0, 3, 0));
        m_modem = std::make_unique<HayesModem>(*m_port);
        m_clock = std::make_unique<FastClock>();
        m_line = std::make_unique<PanelLine>(*m_port, *m_clock);
        connectLine();
    }

    // Tears down users before what they use. The clock stays until the next init() replaces it, by
    // which time no line refers to it.
    void cleanup()
    {
        m_line.reset();
        m_modem.reset();
        m_port.reset();
        m_sim.reset();
    }

    void replyIsValidatedAndStamped()
    {
        PanelMessage message;
        identify(message);
        QVERIFY(message.IsValidReply());
        QCOMPARE(message.Kind(), uint8_t(0x02));
        // Five bytes precede the digits and two CRC bytes follow, hence length minus 7. The eight
        // digits here mean a 15-byte frame.
        QCOMPARE(message.BytesAt(5, message.length() - 7), QByteArray("00001234"));
        QVERIFY(message.timeStamp().isValid());
        QCOMPARE(m_sim->frameCount(0x01), 1);
    }

    void busyReplies_data()
    {
        QTest::addColumn<int>("busy");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("49 busy then the answer") << 49 << true;
        QTest::newRow("50 busy fail") << 50 << false;
    }

    // Both rows end at 50 frames and 49 pauses. With 49 busy replies the 50th frame is answered;
    // with 50 the line gives up after the last one without pausing again.
    void busyReplies()
    {
        QFETCH(int, busy);
        QFETCH(bool, succeeds);
        SimPanel::Faults faults;
        faults.busyReplies = busy;
        m_sim->setFaults(faults);
        PanelMessage message;
        identify(message);
        QCOMPARE(message.IsValidReply(), succeeds);
        if (!succeeds)
            QCOMPARE(message.length(), 0u);
        QCOMPARE(m_sim->frameCount(0x01), succeeds ? busy + 1 : busy);
        QCOMPARE(m_clock->count(kBusyPause), 49);
    }

    void badCrcs_data()
    {
        QTest::addColumn<int>("bad");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("two bad CRCs pass") << 2 << true;
        QTest::newRow("three bad CRCs fail") << 3 << false;
    }

    // Three attempts are the limit, with a pause between them but none after the last. Two bad
    // replies give 3 frames and 2 pauses and then succeed; three give the same counts and fail.
    void badCrcs()
    {
        QFETCH(int, bad);
        QFETCH(bool, succeeds);
        SimPanel::Faults faults;
        faults.badCrcReplies = bad;
        m_sim->setFaults(faults);
        PanelMessage message;
        identify(message);
        QCOMPARE(message.IsValidReply(), succeeds);
        QCOMPARE(m_sim->frameCount(0x01), succeeds ? bad + 1 : 3);
        QCOMPARE(m_clock->count(kBadReplyPause), succeeds ? bad : 2);
    }

    void silentPanelFailsAfterThreeAttempts()
    {
        SimPanel::Faults faults;
        faults.silentReplies = -1;
        m_sim->setFaults(faults);
        PanelMessage message;
        const qint64 start = m_clock->elapsed();
        identify(message);
        QCOMPARE(message.length(), 0u);
        QCOMPARE(m_sim->frameCount(0x01), 3);
        // Each attempt waited the panel's whole silence limit (200 read
        // retries of 20 ms) on the line itself.
        QVERIFY2(m_clock->elapsed() - start >= 3 * kReadSilenceLimit,
            qPrintable(QString::number(m_clock->elapsed() - start)));
        // Three silences of the full limit and no retry pause show that each attempt waits in one
        // stretch on the line, not in a loop of short sleeps.
        QCOMPARE(m_clock->silences(), QList<int>(3, kReadSilenceLimit));
        QCOMPARE(m_clock->count(kReadRetryPause), 0);
    }

    void nakWaitsForThePanelsNak()
    {
        SimPanel::Faults faults;
        faults.nakReplies = 1;
        faults.nakRepeatMs = -1; // the panel never sends its NAK again
        m_sim->setFaults(faults);
        PanelMessage message;
        identify(message);
        QVERIFY(message.IsValidReply());
        QCOMPARE(m_sim->frameCount(0x01), 2);
        // The whole 7.5 s went by in NAK polls before the resend.
        const qint64 waited = m_clock->total(kNakPollPause);
        // The wait advances in whole poll steps, so the total may miss kNakWait by one step either
        // way.
        QVERIFY2(waited >= kNakWait - kNakPollPause && waited <= kNakWait + kNakPollPause,
            qPrintable(QString::number(waited)));
    }

    void nakResendFollowsThePanelsNak()
    {
        FastClock realClock(1000); // the panel's NAK arrives in real time
        m_line->setClock(realClock);
        SimPanel::Faults faults;
        faults.nakReplies = 1;
        faults.nakRepeatMs = 300;
        m_sim->setFaults(faults);
        PanelMessage message;
        identify(message);
        QVERIFY(message.IsValidReply());
        QCOMPARE(m_sim->frameCount(0x01), 2);
        // Read from realClock, since setClock() diverted the pauses from m_clock. A total below
        // kNakWait shows that the panel's second NAK ended the wait and not the timeout.
        QVERIFY(realClock.total(kNakPollPause) < kNakWait);
    }

    void waitForNakSeesGoodbye()
    {
        FastClock realClock(200);
        m_line->setClock(realClock);
        m_sim->sendGoodbye(4, 1500); // after the wait's discard of old input
        QCOMPARE(m_line->WaitForNak(kNakWait), PanelLine::NakWait::Goodbye);
    }

    void waitForNakTimesOut()
    {
        QCOMPARE(m_line->WaitForNak(kNakWait), PanelLine::NakWait::TimedOut);
        QVERIFY(m_clock->total(kNakPollPause) >= kNakWait - kNakPollPause);
    }

    void unsolicitedGoodbye()
    {
        m_sim->sendGoodbye(9);
        PanelMessage message;
        // A goodbye frame is five bytes: count, kind, code and two CRC bytes. Waiting for all of
        // them keeps idle waits out of this test.
        QVERIFY(QTest::qWaitFor([&] { return m_port->bytesWaiting() >= 5; }, 5000));
        m_line->ReadUnsolicited(message);
        QVERIFY(message.IsValidReply());
        QVERIFY(message.IsGoodbye());
        QCOMPARE(message.ByteAt(2), uint8_t(9));
        m_line->SendNoWait();
        // SendNoWait() does not wait for the panel, so the simulator's count has to be polled.
        QVERIFY(QTest::qWaitFor([&] { return m_sim->frameCount(0x07) == 1; }, 5000));
    }

    void goodbyeAnswersARequest()
    {
        SimPanel::Faults faults;
        faults.goodbyeAfter = 0;
        faults.goodbyeCode = 5;
        m_sim->setFaults(faults);
        PanelMessage message;
        message.BuildDownloadBlock("data");
        m_line->Transact(message);
        QVERIFY(message.IsValidReply());
        QVERIFY(message.IsGoodbye());
        QCOMPARE(message.ByteAt(2), uint8_t(5));
        // One block frame only: a goodbye is accepted as the answer and must not cause a resend.
        QCOMPARE(m_sim->frameCount(0x28), 1);
    }

    void nothingWaitingGivesAClearedMessage()
    {
        PanelMessage message;
        // Filled beforehand so that the length of 0 proves the read cleared the old contents.
        message.BuildIdentify();
        m_line->ReadUnsolicited(message);
        QCOMPARE(message.length(), 0u);
        QVERIFY(m_clock->pauses().isEmpty());
    }

    void unfinishedFrameIsDropped()
    {
        // The count byte 0e announces 14 more bytes and only two follow, so the frame can never
        // complete.
        m_sim->sendRaw(QByteArray::fromHex("0e0217"));
        QVERIFY(QTest::qWaitFor([&] { return m_port->bytesWaiting() == 3; }, 5000));
        PanelMessage message;
        const qint64 start = m_clock->elapsed();
        m_line->ReadUnsolicited(message);
        QCOMPARE(message.length(), 0u);
        // 200 idle waits of 100 ms in a row on the line.
        QCOMPARE(m_clock->silences(), QList<int>(kUnsolicitedIdleLimit, kUnsolicitedIdlePause));
        QVERIFY(m_clock->elapsed() - start >= kUnsolicitedIdleLimit * kUnsolicitedIdlePause);
    }

    void slowFrameIsWaitedFor()
    {
        m_sim->setLineSpeed(300); // about 33 ms a byte
        m_sim->sendGoodbye(1);
        // Waits for the first byte only, so that the read begins while the rest of the frame is
        // still on its way.
        QVERIFY(QTest::qWaitFor([&] { return m_port->bytesWaiting() > 0; }, 5000));
        FastClock realClock(100);
        m_line->setClock(realClock);
        PanelMessage message;
        m_line->ReadUnsolicited(message);
        QVERIFY(message.IsValidReply());
        QVERIFY(message.IsGoodbye());
    }

    void garbageBeforeTheReplyIsRetried()
    {
        // A stray line-noise burst answers the first attempt.
        SimPanel::Faults faults;
        // The first request goes unanswered, so a valid reply can only come from a resend. The
        // noise cannot complete a frame either: 7f announces 127 more bytes and five follow.
        faults.silentReplies = 1;
        m_sim->setFaults(faults);
        m_sim->sendRaw(QByteArray::fromHex("7fff00112233"));
        PanelMessage message;
        identify(message);
        QVERIFY(message.IsValidReply());
        QCOMPARE(message.Kind(), uint8_t(0x02));
    }

    void droppedLineFailsTheTransaction()
    {
        SimPanel::Faults faults;
        faults.dropAfterFrames = 2;
        m_sim->setFaults(faults);
        PanelMessage message;
        identify(message);
        QVERIFY(message.IsValidReply());
        // The message still holds the first reply here, so the length of 0 also shows that a
        // failed exchange leaves nothing stale behind.
        identify(message);
        QCOMPARE(message.length(), 0u);
        QVERIFY(!m_sim->isOnline());
    }

    void throttledLineStillCarriesBlocks()
    {
        m_sim->setLineSpeed(9600);
        PanelMessage mode;
        mode.BuildBlockModeRequest(true);
        QCOMPARE(m_line->Transact(mode), PanelLine::TransactResult::Replied);
        QVERIFY(mode.IsValidReply());
        PanelMessage limits;
        limits.BuildLimitsRequest16();
        m_line->Transact(limits);
        QVERIFY(limits.IsValidReply());
        QCOMPARE(limits.ByteAt(2), uint8_t(0));
        // 14 counts and two limit groups, six bytes each but the one-byte code length.
        QCOMPARE(limits.GetBlockBody().size(), 14 * 6 + 6 + 5);
    }

    void unframedRequestIsNotSent()
    {
        PanelMessage message;
        // 70000 bytes do not fit the block's 16-bit length, so the builder leaves the message
        // empty and Transact() has nothing to write, count or wait for.
        message.BuildUploadBlock(QByteArray(70000, 'x'));
        QCOMPARE(m_line->Transact(message), PanelLine::TransactResult::NothingToSend);
        QCOMPARE(message.length(), 0u);
        QVERIFY(m_sim->frames().isEmpty());
        QVERIFY(m_clock->pauses().isEmpty());
    }

    void writeFailurePrintsItsLine()
    {
        m_port->close();
        StdoutCapture out;
        PanelMessage message;
        message.BuildIdentify();
        QCOMPARE(m_line->Transact(message), PanelLine::TransactResult::WriteFailed);
        // The whole output is compared, so the failure must print this line once and nothing else.
        QCOMPARE(out.text(), QByteArray("Error writing to port: 9\n"));
        QCOMPARE(message.length(), 0u);
    }

    void partialWritePrintsItsLine()
    {
        // A line whose far end reads nothing: a block larger than the
        // terminal's buffer cannot be written whole.
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        // The terminal's other end can be opened only after grantpt() and unlockpt() have
        // succeeded.
        QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
        SerialPort port;
        QVERIFY(port.openDevice(QString::fromLocal8Bit(::ptsname(master))));
        PanelLine line(port, *m_clock);
        PanelMessage message;
        // Large enough to overfill the terminal, yet below the 65535-byte limit, so the block is
        // framed and the write is really attempted.
        message.BuildUploadBlock(QByteArray(60000, 'x'));
        StdoutCapture out;
        QCOMPARE(line.Transact(message), PanelLine::TransactResult::WriteFailed);
        QCOMPARE(out.text(), QByteArray("Message not written to port\n"));
        QCOMPARE(message.length(), 0u);
        ::close(master);
    }

    void readFailurePrintsItsLine()
    {
        // The simulator vanishes: the line's far end is gone.
        m_sim->stop();
        StdoutCapture out;
        PanelMessage message;
        message.BuildIdentify();
        m_line->Transact(message);
        const QByteArray text = out.text();
        // The lost far end may show up at the write or at the read, so either line passes and the
        // error number is left open.
        QVERIFY2(text.startsWith("Error reading from port: ") || text.startsWith("Error writing to port: "),
            text.constData());
        QVERIFY(text.endsWith('\n'));
        QCOMPARE(message.length(), 0u);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its generated moc code has to be included below
// for the slots to be found and the program to link.
QTEST_GUILESS_MAIN(tst_PanelLine)
#include "tst_PanelLine.moc"

/*
 * Runs the modem driver over a serial port opened on the simulator's device, and checks both ends:
 * what the driver reports, and which commands, numbers and line state the simulator saw. init()
 * builds simulator, port and modem anew for each test and data row, and cleanup() takes them down.
 * Dialling has two steps, dial() to start the call and waitForDial() to poll for its outcome.
 */
#include "platform/serial/HayesModem.h"
#include "tools/panelsim/PanelSimulator.h"

#include <QtTest>
#include <memory>

// The modem driver against the simulator's Hayes modem.
class tst_HayesModem : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PanelSimulator> m_sim;
    std::unique_ptr<SerialPort> m_port;
    std::unique_ptr<HayesModem> m_modem;

    HayesModem::DialProgress waitForDial()
    {
        // Each poll overwrites progress, so the last state seen is returned and the result of the
        // wait itself can be dropped.
        HayesModem::DialProgress progress = HayesModem::NoConnectionYet;
        // A dial with no answer stays unsettled: waiting runs out.
        (void)QTest::qWaitFor(
            [&] { return (progress = m_modem->dialProgress()) != HayesModem::NoConnectionYet; }, 1500);
        return progress;
    }

private slots:
    void init()
    {
        m_sim = std::make_unique<PanelSimulator>();
        QVERIFY(m_sim->start());
        // The simulator's guard of 50 stays below the driver's 100 set further down, so the
        // driver's pause around the escape to command mode is long enough to be accepted.
        m_sim->setEscapeGuard(50);
        m_port = std::make_unique<SerialPort>();
        QVERIFY(m_port->openDevice(m_sim->devicePath()));
        m_modem = std::make_unique<HayesModem>(*m_port);
        m_modem->setResponseTimeout(2000);
        m_modem->setGuardTime(100);
    }

    void cleanup()
    {
        // Reverse order of init(): the modem is built on the port, and the port is open on the
        // simulator's device. If init() stopped early, resetting a null pointer does nothing.
        m_modem.reset();
        m_port.reset();
        m_sim.reset();
    }

    void initialise_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("sent");
        QTest::newRow("none stored") << QByteArray() << QStringLiteral("AT");
        QTest::newRow("stored") << QByteArray("AT&F S0=0") << QStringLiteral("AT&F S0=0");
        QTest::newRow("stored in lower case")
            << QByteArray("at&f") << QStringLiteral("AT&F"); // as the modem reads it
        QTest::newRow("stored without the prefix")
            << QByteArray("&F&D2S7=150S0=0%C0") << QStringLiteral("AT&F&D2S7=150S0=0%C0");
    }

    void initialise()
    {
        QFETCH(QByteArray, command);
        QFETCH(QString, sent);
        m_modem->setInitString(command);
        QVERIFY(m_modem->hasPortInfo());
        QVERIFY(m_modem->sendInit());
        // The whole list is compared, so a retry or an extra probe command from the driver would
        // fail the row.
        QCOMPARE(m_sim->modemCommands(), QStringList { sent });
    }

    void silentModemIsNotConfirmed()
    {
        m_sim->setModemResponding(false);
        QVERIFY(!m_modem->sendInit());
    }

    void closedPortHasNoPortInformation()
    {
        m_port->close();
        QVERIFY(!m_modem->hasPortInfo());
        QVERIFY(!m_modem->sendInit());
        QVERIFY(m_modem->dial("1") < 0);
    }

    void dialProgress_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("responding");
        // Enum values travel as int, which needs no metatype declaration.
        QTest::addColumn<int>("progress");
        using A = PanelSimulator::DialAnswer;
        QTest::newRow("connect") << int(A::Connect) << true << int(HayesModem::Connected);
        QTest::newRow("busy") << int(A::Busy) << true << int(HayesModem::Busy);
        QTest::newRow("no dial tone") << int(A::NoDialTone) << true << int(HayesModem::NoDialTone);
        QTest::newRow("silence") << int(A::Silence) << true << int(HayesModem::NoConnectionYet);
        // The answer is Connect here, yet a mute modem must still end in NotResponding.
        QTest::newRow("modem not responding") << int(A::Connect) << false << int(HayesModem::NotResponding);
    }

    void dialProgress()
    {
        QFETCH(int, answer);
        QFETCH(bool, responding);
        QFETCH(int, progress);
        m_sim->setDialAnswer(PanelSimulator::DialAnswer(answer));
        m_sim->setModemResponding(responding);
        // Starting the call gives 0 even in the row with the mute modem; that failure shows up
        // later, through dialProgress().
        QCOMPARE(m_modem->dial("9,5551234"), 0);
        QCOMPARE(int(waitForDial()), progress);
        QCOMPARE(m_modem->isOnline(), progress == HayesModem::Connected);
        if (responding)
            QCOMPARE(m_sim->dialledNumbers(), QStringList { QStringLiteral("9,5551234") });
    }

    void hangUpLeavesDataMode()
    {
        QCOMPARE(m_modem->dial("1"), 0);
        QCOMPARE(waitForDial(), HayesModem::Connected);
        QVERIFY(m_sim->isOnline());
        m_modem->hangUp();
        QVERIFY(!m_modem->isOnline());
        QVERIFY(!m_sim->isOnline());
        // Only membership is checked, as the list may also hold commands from before the hang-up.
        QVERIFY(m_sim->modemCommands().contains(QStringLiteral("ATH")));
        // Back in command mode: the modem answers commands again.
        QVERIFY(m_modem->sendInit());
    }

    void ringThenAnswer()
    {
        QVERIFY(!m_modem->ringPoll());
        m_sim->startRinging(3, 100);
        QVERIFY(QTest::qWaitFor([&] { return m_modem->ringPoll(); }, 5000));
        QVERIFY(m_modem->answer());
        QVERIFY(m_modem->isOnline());
        QVERIFY(m_sim->isOnline());
        QVERIFY(!m_modem->ringPoll()); // no ring polling while a call is up
    }

    void answerFailsWithoutModem()
    {
        m_sim->setModemResponding(false);
        // Shortened so that the mute modem fails the call quickly.
        m_modem->setAnswerTimeout(200);
        QVERIFY(!m_modem->answer());
        QVERIFY(!m_modem->isOnline());
    }
};

QTEST_GUILESS_MAIN(tst_HayesModem)
#include "tst_HayesModem.moc"

/*
 * Drives a serial port object and its modem, dialling and panel steps against a simulated panel on
 * a pseudo device. The test thread puts a script into the session, sets the job flag and wakes the
 * port thread; that thread runs the script in CallOut() and sets done, for which the test thread
 * polls. Results are then read from the port's tags, the recorded log rows and what the simulator
 * received. A replaceable clock shortens the pauses and counts them by kind, so tests can check
 * how often a step waited. The device path is stored in the settings before a port opens, as the
 * port finds its line through them.
 */
#include "FrameCapture.h"
#include "PortItems.h"
#include "RecordingLog.h"
#include "platform/db/RecordSet.h"
#include "schema/Schema.h"
#include "server/core/CDoc.h"
#include "server/core/ODevice.h"
#include "server/core/OKorvelServerTag.h"
#include "server/core/OTagGroup.h"
#include "server/core/TagValueLock.h"
#include "server/link/LinkSetup.h"
#include "server/link/LinkTimeouts.h"
#include "server/link/OPort.h"
#include "server/link/PortLog.h"
#include "support/FastClock.h"
#include "support/TestHome.h"
#include "tools/panelsim/PanelSimulator.h"

#include <QtTest>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <termios.h>
#include <unistd.h>

using namespace LinkTimeouts;

namespace
{
// Runs a test's steps as the port thread's call-out, and records what the
// steps did to the job.
class ScriptSession : public CallSession
{
public:
    // Run on the port thread. When it is empty, the job is simply released.
    std::function<void(OPort &)> script;
    std::function<void(OPort &)> callIn;
    // This and the counters below are atomic because the port thread writes them while the test
    // thread reads them.
    std::atomic<bool> done { false };
    std::atomic<int> released { 0 };
    std::atomic<int> deleted { 0 };
    // -1 means that no reschedule was asked for; a real code is a uint8_t and can never be
    // negative.
    std::atomic<int> rescheduleCode { -1 };

    void CallOut(OPort &port) override
    {
        if (script)
            script(port);
        // Set before the job is released, so a test that has waited for done cannot count on the
        // release having happened yet.
        done = true;
        ReleaseJob(port.jobCompletion());
    }
    void CallIn(OPort &port) override
    {
        if (callIn)
            callIn(port);
        else
            CallSession::CallIn(port);
    }
    // Counts the call and still lets the base class release the job. DeleteJob() and Reschedule()
    // below only record, so the base class's handling of those two does not run.
    void ReleaseJob(JobCompletion &jobs) override
    {
        ++released;
        CallSession::ReleaseJob(jobs);
    }
    void DeleteJob(JobCompletion &) override { ++deleted; }
    void Reschedule(JobCompletion &, uint8_t code) override { rescheduleCode = code; }
};
} // namespace

class tst_OPort : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<CDoc> m_doc;
    std::unique_ptr<PanelSimulator> m_sim;
    std::shared_ptr<OPort> m_port;
    std::shared_ptr<OTagGroup> m_group;
    // Owned by m_port, which got it through setSession(); it must not be used once the port is
    // gone.
    ScriptSession *m_session = nullptr;
    // The clock and the log are members that live through all tests, so init() clears them to let
    // counts start at zero.
    FastClock m_clock;
    RecordingLog m_log;

    void setTag(const QString &name, const QVariant &value) { PortItems::set(*m_group, name, value); }
    QVariant tag(const QString &name) const { return PortItems::value(*m_group, name); }

    // Opens the port (its modem initialised) and runs the steps on its thread.
    bool startOnPortThread(const std::function<void(OPort &)> &steps)
    {
        // A test may have opened the port already to set something up; it is not opened a second
        // time.
        if (!m_port->isLineOpen() && !m_port->open())
            return false;
        // Script and done are set before the job flag, because a running port thread may start the
        // script as soon as it sees the job. Clearing done later could wipe out the end of a quick
        // script.
        m_session->script = steps;
        m_session->done = false;
        m_port->context().setJob(true);
        m_port->context().wake();
        return true;
    }
    // Dials a panel that does not answer on the port thread, on the given
    // clock, and waits until the number has gone out; result takes what the
    // dial returns.
    bool startSilentDial(FastClock &clock, std::atomic<DialResult> &result)
    {
        m_port->setClock(&clock);
        m_sim->setDialAnswer(PanelSimulator::DialAnswer::Silence);
        // The steps run after this returns: they hold the result itself.
        std::atomic<DialResult> *dialled = &result;
        return startOnPortThread([dialled](OPort &port) {
            *dialled = port.modemControl().DialNumber(QStringLiteral("5551234"));
        }) && QTest::qWaitFor([&] { return m_sim->dialledNumbers().size() == 1; }, 10000);
    }

    bool waitForSteps()
    {
        // Gives up after 60 seconds and returns false, so a script that hangs fails the test
        // instead of blocking it.
        return QTest::qWaitFor([&] { return m_session->done.load(); }, 60000);
    }
    bool runOnPortThread(const std::function<void(OPort &)> &steps)
    {
        return startOnPortThread(steps) && waitForSteps();
    }

    // Hides QObject::connect within this class. A failed comparison marks the test as failed but
    // returns only from this helper, so the steps that called it carry on.
    static void connect(OPort &port)
    {
        QCOMPARE(port.modemControl().DialNumber(QStringLiteral("5551234")), DialResult::Connected);
    }

private slots:
    void initTestCase()
    {
        // Keeps the test's port settings in a temporary folder, away from the user's own. It has
        // to come before the first QSettings object is made, as existing objects are not affected.
        QSettings::setPath(
            QSettings::NativeFormat, QSettings::UserScope, QDir::tempPath() + "/korvel-link-settings");
        // The log is a global pointer to a member of this object, so cleanupTestCase() has to take
        // it back before the object goes.
        PortLog::setInstance(&m_log);
    }

    void cleanupTestCase() { PortLog::setInstance(nullptr); }

    void init()
    {
        m_home = std::make_unique<TestHome>();
        {
            // The server opens only an existing database with its tables.
            ConnectionInfo info;
            info.dialect = Dialect::SQLite;
            info.databasePath = m_home->filePath(QStringLiteral("panels.db"));
            // The tables are made over a connection of their own, which is closed before the
            // document opens the file.
            DbConnection connection = DbConnection::open(info);
            Schema::createDatabase(connection);
            connection.close();
        }
        // Names the database by its bare file name; it is the panels.db created just above in the
        // same home.
        QFile udl(m_home->filePath(QStringLiteral("panels.udl")));
        QVERIFY(udl.open(QIODevice::WriteOnly));
        udl.write("[oledb]\n; Everything after this line is an OLE DB initstring\nProvider=SQLite;Data "
                  "Source=panels.db\n");
        udl.close();
        m_doc = std::make_unique<CDoc>();
        QVERIFY(m_doc->openDatabase());

        m_sim = std::make_unique<PanelSimulator>();
        QVERIFY(m_sim->start());
        // Maps the name com1 to the simulator's device. The simulator must have started by now,
        // since its path is not fixed in advance.
        QSettings(QStringLiteral("Orv"), QStringLiteral("KorvelServer"))
            .setValue(QStringLiteral("Ports/com1"), m_sim->devicePath());

        m_port = std::make_shared<OPort>(QStringLiteral("com1"));
        m_group = std::make_shared<OTagGroup>(QStringLiteral("com1"));
        // The group gets all the port items before the port receives it, so that status writes and
        // the tests' tag() calls find them.
        for (const OKorvelServerTag::Kind kind : OKorvelServerTag::portItemKinds())
            m_group->insertTag(OKorvelServerTag::create(kind, OKorvelServerTag::portItemName(kind)));
        m_port->setTagGroup(m_group);
        auto session = std::make_unique<ScriptSession>();
        // The pointer is taken before the move, after which the local unique_ptr is empty.
        m_session = session.get();
        m_port->setSession(std::move(session));
        m_port->setClock(&m_clock);
        m_port->modem().setGuardTime(250);
        m_clock.clear();
        m_log.clear();
    }

    // The port goes first: that ends its thread, which still uses the simulator and the session.
    // The simulator's frames are logged before it is destroyed, and the check for null covers an
    // init() that failed early. A test that has already reset the port does no harm, as a second
    // reset does nothing.
    void cleanup()
    {
        m_port.reset();
        if (m_sim)
            FrameCapture::log(*m_sim, QStringLiteral("com1"));
        m_sim.reset();
        m_doc.reset();
        m_home.reset();
        m_group.reset();
    }

    // The index is the number less one, so com12 gives 11. Both com0 and a name without digits
    // give -1, which stands for no port.
    void portIndex_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("com1") << "com1" << 0;
        QTest::newRow("com3") << "com3" << 2;
        QTest::newRow("com12") << "com12" << 11;
        QTest::newRow("com0") << "com0" << -1;
        QTest::newRow("no digit") << "comx" << -1;
    }

    void portIndex()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QCOMPARE(OPort::portIndexOf(name), index);
    }

    void documentMakesSerialPortsOnceInstalled()
    {
        Link::install();
        const PortPtr port = ODevice::createPort(QStringLiteral("com2"));
        // The factories and the log instance are global. They are put back before the checks,
        // because a failing QVERIFY returns at once and would leave them in place for the tests
        // that follow.
        ODevice::setPortFactory(nullptr);
        CDoc::setSchedulerFactory(nullptr);
        PortLog::setInstance(&m_log);
        QVERIFY(dynamic_cast<OPort *>(port.get()));
        QCOMPARE(port->name(), QStringLiteral("com2"));
    }

    // com0 has the index -1, so opening must fail without leaving a line open or a thread running.
    void portWithoutNumberDoesNotOpen()
    {
        OPort port(QStringLiteral("com0"));
        QVERIFY(!port.open());
        QVERIFY(!port.isLineOpen());
        QVERIFY(!port.context().isThreadRunning());
    }

    // Names that a client may write for the port on com1's line: each is a
    // port of its own, and none may drive the modem com1 holds.
    void secondPortOnTheSameLineDoesNotOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("com1'") << "com1'";
        QTest::newRow("xcom1") << "xcom1";
        QTest::newRow("com01") << "com01";
    }

    void secondPortOnTheSameLineDoesNotOpen()
    {
        QFETCH(QString, name);
        QVERIFY(m_port->open());
        OPort second(name);
        // The expected warning must come: a message announced here that never arrives fails the
        // test. Name and path are escaped because they may hold characters with a meaning in a
        // pattern.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(
                QStringLiteral("^%1 .*%2 is in use")
                    .arg(QRegularExpression::escape(name), QRegularExpression::escape(m_sim->devicePath()))));
        QVERIFY(!second.open());
        QVERIFY(!second.isLineOpen());
        QVERIFY(!second.context().isThreadRunning());
        // com1 keeps its modem.
        QVERIFY(m_port->isLineOpen());
        // One AT in total, from com1's own start, shows that the refused port sent nothing to the
        // modem.
        QCOMPARE(m_sim->modemCommands().count(QStringLiteral("AT")), 1);
    }

    // A client's write of such a port is refused as that of any port that
    // cannot be opened: nothing is added, nothing saved.
    void portSettingsWriteRefusesASecondPortOnTheLine()
    {
        // The document needs a factory to make real ports. m_port stays closed in this test, so
        // the line is free for the document's own com1.
        ODevice::setPortFactory([](const QString &name) { return std::make_shared<OPort>(name); });
        QVERIFY(m_doc->onNewDocument());
        const TagPtr settings = m_doc->findItem(QStringLiteral("Comm_Ports.Comm_Port_Settings"));
        QVERIFY(settings);
        // The inner block gives up the value lock before onClientWrite() runs, so the lock covers
        // only the change of the value.
        const auto write = [&](const QString &value) {
            {
                TagValueLock lock;
                settings->setValue(value);
            }
            return settings->onClientWrite();
        };
        const bool first = write(QStringLiteral("Communications port = com1"));
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(
                QStringLiteral("%1 is in use").arg(QRegularExpression::escape(m_sim->devicePath()))));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot open port com01$")));
        const bool second = write(QStringLiteral("Communications port = com01"));
        // Taken back before the checks, for which both results were kept in variables: a check
        // that fails returns at once and would leave the factory set.
        ODevice::setPortFactory(nullptr);
        QVERIFY(first);
        QVERIFY(!second);
        QCOMPARE(m_doc->ports().size(), 1);
        QVERIFY(!m_doc->findPort(QStringLiteral("com01")));
        QVERIFY(!m_doc->findItem(QStringLiteral("Comm_Ports.com01.Status")));
        // Reads the saved document into a second object, which shows what reached the storage and
        // not just what the first one holds in memory.
        CDoc reread;
        QVERIFY(reread.onOpenDocument(CDoc::documentPath()));
        QCOMPARE(reread.ports().size(), 1);
    }

    // A client chooses the name: the log shows a sensible length of it.
    void longPortNameIsLoggedCut()
    {
        const QString name = QStringLiteral("comx") + QString(100000, QLatin1Char('y'));
        OPort port(name);
        // The name is cut to kLogNameLength characters and three dots are added. Four of those
        // characters are "comx", which leaves kLogNameLength - 4 times y.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^comxy{%1}\\.\\.\\. names no serial port$")
                                   .arg(OPortBase::kLogNameLength - 4)));
        QVERIFY(!port.open());
        // The line feed and the escape character each become a question mark, so a name can
        // neither break a log line nor send commands to a terminal.
        QCOMPARE(OPortBase::logNameOf(QStringLiteral("com1\n\x1b[2J")), QStringLiteral("com1??[2J"));
    }

    void openInitialisesTheModemOnce()
    {
        QVERIFY(m_port->open());
        QVERIFY(m_port->modemControl().isModemReady());
        QVERIFY(m_port->context().isThreadRunning());
        QCOMPARE(m_log.rows().count(QStringLiteral("Modem Initialized on com1")), 1);
        QCOMPARE(m_sim->modemCommands().count(QStringLiteral("AT")), 1);
        QCOMPARE(tag("Status").toString(), QStringLiteral("Off Line"));
        // 2 is the value at rest: redialRequest() writes 1 and finds the item back at 2 once the
        // request has been served.
        QCOMPARE(tag("HangUp_Redial").toInt(), 2);
    }

    void lineSettingsComeFromThePortSettings_data()
    {
        QTest::addColumn<int>("baudCode");
        QTest::addColumn<int>("stopBitsCode");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<int>("speed");
        // Baud code 5 selects 2400 and stop bits code 1 selects two stop bits. Code 12 in the next
        // row matches no speed, so open() must refuse it and not fall back to another.
        QTest::newRow("2400, 2 stop bits") << 5 << 1 << true << int(B2400);
        QTest::newRow("no such baud code") << 12 << 0 << false << 0;
    }

    void lineSettingsComeFromThePortSettings()
    {
        QFETCH(int, baudCode);
        QFETCH(int, stopBitsCode);
        QFETCH(bool, opened);
        QFETCH(int, speed);
        PortSettings s = m_port->settings();
        s.baudCode = quint16(baudCode);
        s.stopBitsCode = quint16(stopBitsCode);
        m_port->setSettings(s);
        QCOMPARE(m_port->open(), opened);
        if (!opened)
            return;
        // Line settings belong to the terminal and not to the descriptor, so a second descriptor
        // reads what the port has set. O_NOCTTY keeps the device from becoming the controlling
        // terminal of the test.
        const int fd = ::open(m_sim->devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        QVERIFY(fd >= 0);
        termios tio {};
        ::tcgetattr(fd, &tio);
        ::close(fd);
        QCOMPARE(int(::cfgetospeed(&tio)), speed);
        QVERIFY(tio.c_cflag & CSTOPB);
    }

    void initStringIsSent()
    {
        PortSettings s = m_port->settings();
        s.initializationString = QStringLiteral("AT&F E1 V1");
        // Set before open(), because opening is what initialises the modem and sends the string.
        m_port->setSettings(s);
        QVERIFY(m_port->open());
        QVERIFY(m_sim->modemCommands().contains(QStringLiteral("AT&F E1 V1")));
    }

    void deadModemLogsItsFailureOnce()
    {
        m_sim->setModemResponding(false);
        // A short timeout lets the tries fail quickly. It is set before open(), which starts the
        // first one.
        m_port->modem().setResponseTimeout(100);
        m_port->open();
        QVERIFY(!m_port->modemControl().isModemReady());
        // The port thread keeps trying; every try shows the failure, one logs it.
        QVERIFY(QTest::qWaitFor([&] { return m_clock.count(kInitFailurePause) >= 2; }, 30000));
        QCOMPARE(m_log.rows().count(QStringLiteral("Modem Failed to Initialize on com1")), 1);
        // The port is not opened again: the thread's own retries must find the modem once it
        // answers.
        m_sim->setModemResponding(true);
        QVERIFY(QTest::qWaitFor([&] { return m_port->modemControl().isModemReady(); }, 30000));
        QCOMPARE(m_log.rows().count(QStringLiteral("Modem Initialized on com1")), 1);
    }

    void jobGoesBackWhileTheModemIsDown()
    {
        m_sim->setModemResponding(false);
        m_port->modem().setResponseTimeout(100);
        m_port->open();
        bool ran = false;
        m_session->script = [&](OPort &) { ran = true; };
        m_port->context().setJob(true);
        m_port->context().wake();
        // Waits for the release and not for done, because CallOut() must not run at all here and
        // done would never be set.
        QVERIFY(QTest::qWaitFor([&] { return m_session->released.load() > 0; }, 30000));
        QVERIFY(!m_port->context().hasJob());
        QVERIFY(!ran);
    }

    void destructionEndsALongDial()
    {
        // Pauses take some real time, so that the dial is still waiting for an answer when the
        // port is destroyed.
        FastClock slow(200);
        std::atomic<DialResult> result { DialResult::NotStarted };
        QVERIFY(startSilentDial(slow, result));
        m_port.reset(); // stops the thread at the dial's next check
        // Read without any wait: destroying the port has to end its thread first, and the dial
        // must have stored its result by then.
        QCOMPARE(result.load(), DialResult::Stopped);
    }

    void dialOutcome_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("responding");
        QTest::addColumn<DialResult>("result");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("logRow");
        using A = PanelSimulator::DialAnswer;
        QTest::newRow("connect") << int(A::Connect) << true << DialResult::Connected << "Connected"
                                 << "";
        QTest::newRow("busy") << int(A::Busy) << true << DialResult::NotConnected << "Busy"
                              << "Dialed 5551234.  Line is busy.";
        QTest::newRow("no dial tone")
            << int(A::NoDialTone) << true << DialResult::NotConnected << "No dial tone"
            << "No dial tone.";
        QTest::newRow("silence") << int(A::Silence) << true << DialResult::NotConnected << "No answer"
                                 << "Dialed 5551234.  Panel is not answering.";
        // The panel would answer, but the modem itself says nothing, so the outcome must name the
        // modem and not the line.
        QTest::newRow("modem silent")
            << int(A::Connect) << false << DialResult::NotConnected << "Modem not responding"
            << "Modem is not responding.";
    }

    void dialOutcome()
    {
        QFETCH(int, answer);
        QFETCH(bool, responding);
        QFETCH(DialResult, result);
        QFETCH(QString, status);
        QFETCH(QString, logRow);
        m_port->modem().setResponseTimeout(1500);
        QVERIFY(m_port->open());
        // Set only after open(), so the modem starts up normally even in the row where it is
        // silent for the dial.
        m_sim->setDialAnswer(PanelSimulator::DialAnswer(answer));
        m_sim->setModemResponding(responding);
        DialResult dialled = DialResult::NotStarted;
        QString statusAfter;
        QVERIFY(runOnPortThread([&](OPort &port) {
            dialled = port.modemControl().DialNumber(QStringLiteral("5551234"));
            // Read on the port thread straight after the dial, before hanging up or the end of the
            // job can change the status.
            statusAfter = port.status().ReadTag(OKorvelServerTag::Status).toString();
            if (dialled == DialResult::Connected)
                port.modemControl().HangUp();
        }));
        QCOMPARE(dialled, result);
        QCOMPARE(statusAfter, status);
        if (logRow.isEmpty())
            QVERIFY(!m_log.rows().contains(QStringLiteral("Dialed 5551234.  Line is busy.")));
        else
            QCOMPARE(m_log.rows().count(logRow), 1);
        // One pause goes with each poll for an answer, so the count shows that the dial waited its
        // full time before giving up.
        if (answer == int(PanelSimulator::DialAnswer::Silence))
            QCOMPARE(m_clock.count(kDialPollPause), kDialPolls);
        QCOMPARE(tag("HangUp_Redial").toInt(), 2);
        QVERIFY(!m_sim->isOnline());
    }

    void dialPrefixAndSuffix()
    {
        // The port is still closed here; runOnPortThread() opens it with these settings. Prefix
        // and suffix are joined to the number as they are, without separators.
        PortSettings s = m_port->settings();
        s.dialPrefix = QStringLiteral("9,");
        s.dialSuffix = QStringLiteral("W");
        m_port->setSettings(s);
        QVERIFY(
            runOnPortThread([](OPort &port) { port.modemControl().DialNumber(QStringLiteral("5551234")); }));
        QCOMPARE(m_sim->dialledNumbers(), QStringList { QStringLiteral("9,5551234W") });
    }

    void threePassesThenGiveUp()
    {
        m_sim->setDialAnswer(PanelSimulator::DialAnswer::Busy);
        DialResult result = DialResult::NotStarted;
        QString status;
        QVERIFY(runOnPortThread([&](OPort &port) {
            result = port.modemControl().Dial(QStringLiteral("5550001"), QString());
            status = port.status().ReadTag(OKorvelServerTag::Status).toString();
        }));
        QCOMPARE(result, DialResult::NotConnected);
        QCOMPARE(m_sim->dialledNumbers(), QStringList(3, QStringLiteral("5550001")));
        // There is a pause after each pass, the last one included, so three passes give three
        // pauses and not two.
        QCOMPARE(m_clock.count(kPassPause), 3);
        QCOMPARE(m_log.rows().count(QStringLiteral("Dialed 5550001.  Line is busy.")), 3);
        QCOMPARE(m_log.rows().last(), QStringLiteral("Could not connect - max. # of retries exceeded"));
        QCOMPARE(status, QStringLiteral("Could not connect - max. # of retries exceeded"));
    }

    void bothNumbersEachPass()
    {
        m_sim->setDialAnswer(PanelSimulator::DialAnswer::NoDialTone);
        QVERIFY(runOnPortThread(
            [&](OPort &port) { port.modemControl().Dial(QStringLiteral("1"), QStringLiteral("2")); }));
        // A pass tries both numbers before the next begins: 1, 2, 1, 2, 1, 2 and not 1, 1, 1, 2,
        // 2, 2.
        QCOMPARE(m_sim->dialledNumbers(), (QStringList { "1", "2", "1", "2", "1", "2" }));
    }

    void emptyFirstNumberIsNotDialled()
    {
        m_sim->setDialAnswer(PanelSimulator::DialAnswer::Connect);
        DialResult result = DialResult::NotStarted;
        QVERIFY(runOnPortThread([&](OPort &port) {
            result = port.modemControl().Dial(QString(), QStringLiteral("5550002"));
            port.modemControl().HangUp();
        }));
        QCOMPARE(result, DialResult::Connected);
        QCOMPARE(m_sim->dialledNumbers(), QStringList { QStringLiteral("5550002") });
        // The note appears once because the second number connects in the first pass and no
        // further pass follows.
        QCOMPARE(m_log.rows().count(QStringLiteral("Phone number line 1 is empty.  Line 1 not dialed.")), 1);
    }

    void noNumberAtAll()
    {
        DialResult result = DialResult::NotStarted;
        QString status;
        QVERIFY(runOnPortThread([&](OPort &port) {
            result = port.modemControl().Dial(QString(), QString());
            status = port.status().ReadTag(OKorvelServerTag::Status).toString();
        }));
        QCOMPARE(result, DialResult::NotConnected);
        QVERIFY(m_sim->dialledNumbers().isEmpty());
        QVERIFY(m_log.rows().contains(QStringLiteral("Phone number line 1 is empty.  Line 1 not dialed.")));
        QCOMPARE(status, QStringLiteral("Could not connect - max. # of retries exceeded"));
        // With nothing to dial, the dial gives up without a single pause between passes, yet ends
        // with the same status as three failed passes.
        QCOMPARE(m_clock.count(kPassPause), 0);
    }

    void dialFromTheAccountRow()
    {
        DbConnection db = m_doc->connection();
        // An account row with only the columns dialling reads.
        db.exec(QStringLiteral("DROP TABLE tblCustomer"));
        db.exec(QStringLiteral("CREATE TABLE tblCustomer (AccountId INTEGER, PanelPhoneNumberLine1 TEXT, "
                               "PanelPhoneNumberLine2 TEXT)"));
        // The second number is NULL, which has to count as no number; one dial is expected in all.
        db.exec(QStringLiteral("INSERT INTO tblCustomer VALUES (7, '5550007', NULL)"));
        DialResult result = DialResult::NotStarted;
        DialResult missingColumns = DialResult::NotStarted;
        QVERIFY(runOnPortThread([&](OPort &port) {
            // The record sets are opened on the port thread, over the connection that belongs to
            // the port's context.
            RecordSet account;
            account.open(port.context().connection(),
                QStringLiteral("SELECT * FROM tblCustomer WHERE AccountId = ?"), { 7 });
            result = port.modemControl().Dial(account);
            port.modemControl().HangUp();
            // This row has no phone number columns. That is reported as a database error and not
            // as an empty number, and nothing more is dialled.
            RecordSet other;
            other.open(port.context().connection(), QStringLiteral("SELECT AccountId FROM tblCustomer"));
            missingColumns = port.modemControl().Dial(other);
        }));
        QCOMPARE(result, DialResult::Connected);
        QCOMPARE(m_sim->dialledNumbers(), QStringList { QStringLiteral("5550007") });
        QCOMPARE(missingColumns, DialResult::DatabaseError);
    }

    void initStopsWhenTheThreadStops()
    {
        // No port thread runs: initialisation gives up after the first half of
        // the line reset, hands the job back and logs nothing.
        OPort port(QStringLiteral("com1"));
        // This port needs a session of its own, since m_session belongs to m_port. InitModem() is
        // called directly on the test thread.
        auto session = std::make_unique<ScriptSession>();
        ScriptSession *s = session.get();
        port.setSession(std::move(session));
        port.setClock(&m_clock);
        QVERIFY(!port.modemControl().InitModem());
        QCOMPARE(s->released.load(), 1);
        QCOMPARE(m_clock.count(kLineResetPause), 1);
        QVERIFY(m_log.rows().isEmpty());
    }

    void modemThatStopsWorkingIsLoggedOnce()
    {
        QVERIFY(m_port->open());
        QVERIFY(m_port->modemControl().isModemReady());
        // The modem falls silent only after a successful start, so the failure is a change from
        // working to not working.
        m_sim->setModemResponding(false);
        QList<bool> results;
        QStringList statuses;
        QVERIFY(runOnPortThread([&](OPort &port) {
            port.modem().setResponseTimeout(100);
            for (int i = 0; i < 2; ++i) {
                results << port.modemControl().InitModem();
                statuses << port.status().ReadTag(OKorvelServerTag::Status).toString();
            }
        }));
        QCOMPARE(results, (QList<bool> { false, false }));
        QCOMPARE(statuses, QStringList(2, QStringLiteral("Modem Failed to Initialize on com1")));
        // Both tries pause and show their failure in the status, but the log gets a row only for
        // the first. A row per try would fill the log while a modem stays down.
        QCOMPARE(m_log.rows().count(QStringLiteral("Modem Failed to Initialize on com1")), 1);
        QCOMPARE(m_clock.count(kInitFailurePause), 2);
        QVERIFY(!m_port->modemControl().isModemReady());
    }

    void redialRequest()
    {
        // Real time here (up to 200 ms a pause), so that the client's request
        // lands while the first dial goes unanswered.
        FastClock slow(200);
        m_port->setClock(&slow);
        m_sim->setDialAnswer(PanelSimulator::DialAnswer::Silence);
        std::atomic<DialResult> result { DialResult::NotStarted };
        QVERIFY(startOnPortThread([&](OPort &port) {
            result = port.modemControl().DialNumber(QStringLiteral("5551234"));
            port.modemControl().HangUp();
        }));
        QVERIFY(QTest::qWaitFor([&] { return m_sim->dialledNumbers().size() == 1; }, 10000));
        // The answer is changed before the request is written, so the second dial is sure to meet
        // a panel that picks up.
        m_sim->setDialAnswer(PanelSimulator::DialAnswer::Connect);
        setTag(QStringLiteral("HangUp_Redial"), QVariant::fromValue<qint16>(1));
        QVERIFY(waitForSteps());
        QCOMPARE(result.load(), DialResult::Connected);
        QCOMPARE(m_sim->dialledNumbers(), QStringList(2, QStringLiteral("5551234")));
        // One request gives one pause and one more dial of the same number. The item's return to 2
        // keeps the request from being served again.
        QCOMPARE(slow.count(kRedialPause), 1);
        QCOMPARE(tag("HangUp_Redial").toInt(), 2);
    }

    void abortWhileDialling()
    {
        FastClock slow(200);
        std::atomic<DialResult> result { DialResult::NotStarted };
        QVERIFY(startSilentDial(slow, result));
        // Unlike a redial request, an abort ends the dial as Stopped, deletes the job and hangs
        // up. The flag is cleared as well, or it would end the next job too.
        setTag(QStringLiteral("Abort_Job"), true);
        QVERIFY(waitForSteps());
        QCOMPARE(result.load(), DialResult::Stopped);
        QCOMPARE(m_session->deleted.load(), 1);
        QCOMPARE(tag("Abort_Job").toBool(), false);
        QVERIFY(m_sim->modemCommands().contains(QStringLiteral("ATH")));
    }

    void unsolicitedGoodbyeIsAnsweredWithOneAck()
    {
        StepResult result = StepResult::Stopped;
        QVERIFY(runOnPortThread([&](OPort &port) {
            connect(port);
            m_sim->sendGoodbye(6);
            // The goodbye arrives at some later moment, so the check is repeated until it returns
            // something other than Continue. The limit of 500 rounds keeps a lost frame from
            // hanging the thread.
            for (int i = 0;
                 i < 500 && (result = port.panelSteps().CheckBetweenSteps()) == StepResult::Continue; ++i)
                port.clock().sleep(10);
            port.modemControl().HangUp();
        }));
        QCOMPARE(result, StepResult::Goodbye);
        QCOMPARE(m_sim->frameCount(0x07), 1);
        // The 6 given to sendGoodbye() must reach the session unchanged.
        QCOMPARE(m_session->rescheduleCode.load(), 6);
        QCOMPARE(m_log.rows().count(QStringLiteral("Received a Goodbye From Panel")), 1);
    }

    void abortSeenBetweenSteps()
    {
        StepResult result = StepResult::Stopped;
        QVERIFY(runOnPortThread([&](OPort &port) {
            // Set from within the steps, so the flag is certain to be there when the check runs.
            // No call is needed to notice it.
            setTag(QStringLiteral("Abort_Job"), true);
            result = port.panelSteps().CheckBetweenSteps();
        }));
        QCOMPARE(result, StepResult::Aborted);
        QCOMPARE(tag("Abort_Job").toBool(), false);
        QVERIFY(m_log.rows().contains(QStringLiteral("Received an Abort Job From Client")));
    }

    void panelNakBetweenStepsIsAnswered()
    {
        StepResult result = StepResult::Stopped;
        QVERIFY(runOnPortThread([&](OPort &port) {
            connect(port);
            m_sim->sendRaw(QByteArray::fromHex("03080136"));
            // The loop watches for the answer at the simulator, because the result cannot show it:
            // the check returns Continue both before and after the frame has been handled.
            for (int i = 0; i < 500 && m_sim->frameCount(0x14) == 0; ++i) {
                result = port.panelSteps().CheckBetweenSteps();
                port.clock().sleep(10);
            }
            port.modemControl().HangUp();
        }));
        QCOMPARE(result, StepResult::Continue);
        QCOMPARE(m_sim->frameCount(0x14), 1);
    }

    void endCallSendsEndOfSessionAndHangsUp()
    {
        QVERIFY(runOnPortThread([&](OPort &port) {
            connect(port);
            port.panelSteps().EndCall(true);
        }));
        QVERIFY(m_sim->sessionEnded());
        const QList<QByteArray> frames = m_sim->frames();
        // The last frame the simulator saw must begin with these bytes, so nothing was sent after
        // the end of the session. The rest of the frame is not compared.
        QCOMPARE(frames.last().left(3), QByteArray::fromHex("040d01"));
        QVERIFY(!m_sim->isOnline());
        QVERIFY(m_sim->modemCommands().contains(QStringLiteral("ATH")));
    }

    void retryThenAbort()
    {
        QList<int> retries;
        QVERIFY(runOnPortThread([&](OPort &port) {
            for (int i = 0; i < 3; ++i) {
                port.jobCompletion().RetryOrAbort(false);
                retries << port.jobCompletion().retryCounter();
            }
        }));
        // The counter starts at 3. The first two failures bring it to 2 and 1; the third uses up
        // the last try, so the job is deleted, "Job aborted." is logged and the counter goes back
        // to 3 for the next job.
        QCOMPARE(retries, (QList<int> { 2, 1, 3 }));
        QCOMPARE(m_session->deleted.load(), 1);
        QCOMPARE(m_log.rows().count(QStringLiteral("Job aborted.")), 1);
    }

    void answerACall()
    {
        std::atomic<bool> answered { false };
        // Set before open(), which starts the thread that calls it. The conditions run in order:
        // without a ring the modem is left alone, and it is initialised before it answers.
        m_session->callIn = [&](OPort &port) {
            if (port.modemControl().PollRing() && port.modemControl().InitModem()
                && port.modemControl().Answer()) {
                PanelMessage message;
                message.BuildIdentify();
                port.line().Transact(message);
                // A valid reply to the identify message shows that data passes both ways, and not
                // only that the modem went off hook.
                answered = message.IsValidReply();
                port.panelSteps().EndCall(false);
            }
        };
        QVERIFY(m_port->open());
        m_sim->startRinging(5, 200);
        QVERIFY(QTest::qWaitFor([&] { return answered.load(); }, 30000));
        QVERIFY(m_sim->modemCommands().contains(QStringLiteral("ATA")));
    }

    void statusItemsKeepTheirTypes()
    {
        // The port is not opened here; the items are written from the test thread. SetTag()
        // converts to the item's own type, so the int 55 is stored as a short and the int 1 as a
        // bool.
        m_port->status().SetTag(OKorvelServerTag::LoadProgress, 55);
        m_port->status().SetTag(OKorvelServerTag::Status, QStringLiteral("Connected"));
        m_port->status().SetTag(OKorvelServerTag::AbortJob, 1);
        QCOMPARE(tag("Load_Progress").typeId(), int(QMetaType::Short));
        QCOMPARE(tag("Load_Progress").toInt(), 55);
        QCOMPARE(tag("Status").toString(), QStringLiteral("Connected"));
        QCOMPARE(tag("Abort_Job").typeId(), int(QMetaType::Bool));
        m_port->status().SetTag(OKorvelServerTag::LoadProgress, QStringLiteral("lots"));
        // A short ends at 32767, so 70000 must be refused and not wrapped to some other number;
        // "lots" above is no number at all.
        m_port->status().SetTag(OKorvelServerTag::LoadProgress, 70000);
        QCOMPARE(tag("Load_Progress").toInt(), 55); // values that do not fit change nothing
        // Reading the request also clears it, so the second call returns false and one abort ends
        // one job only.
        QVERIFY(m_port->status().CheckAbortJob());
        QVERIFY(!m_port->status().CheckAbortJob());
        m_port->status().ResetTags();
        QCOMPARE(tag("Status").toString(), QStringLiteral("Off Line"));
        QCOMPARE(tag("Load_Progress").toInt(), 0);
        QCOMPARE(tag("HangUp_Redial").toInt(), 2);
        QCOMPARE(tag("Account_Number").toString(), QString());
    }
};

// Starts a core application without a display, as nothing here needs a window; the event loop
// still serves the waits.
QTEST_GUILESS_MAIN(tst_OPort)
#include "tst_OPort.moc"

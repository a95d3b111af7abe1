/*
 * Starts the server executable on a private D-Bus session bus and judges it from outside by its
 * exit codes, files, settings and the answers the client classes get. initTestCase builds a home
 * folder, a database, the bus and a pseudo-terminal for com1, and the test functions share them,
 * so files and settings left by one are seen by the next. Short runs go through QProcess with the
 * private bus address in the environment. The client session instead has the bus start the server
 * from the activation file that a RegServer run wrote, and ends it with SIGTERM.
 */
#include "PrivateBus.h"
#include "platform/opc/OPCBrowser.h"
#include "platform/opc/OPCGroup.h"
#include "platform/opc/OPCGroups.h"
#include "platform/opc/OPCItems.h"
#include "platform/opc/OPCServer.h"
#include "server/core/ServerRegistration.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QDBusConnectionInterface>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace Opc;

namespace
{

// A pseudo-terminal standing in for the modem on com1; it answers every
// command line with "OK" so a modem initialisation finishes at once.
class ModemLine
{
public:
    // If any step fails the device name stays empty, which initTestCase checks. With no master
    // descriptor the thread leaves its loop at once, so the destructor can still join it.
    ModemLine()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            m_slave = QString::fromLocal8Bit(::ptsname(m_master));
        m_thread = std::thread([this] { answer(); });
    }
    // The order matters: the flag ends the loop, the join waits for it, and only then is the
    // descriptor closed. Closing first would leave the thread polling a number the process may
    // have given to another file.
    ~ModemLine()
    {
        m_stop = true;
        m_thread.join();
        if (m_master >= 0)
            ::close(m_master);
    }
    QString device() const { return m_slave; }

private:
    void answer()
    {
        while (!m_stop && m_master >= 0) {
            // The 50 ms limit bounds how long the thread sleeps before it looks at m_stop again,
            // and so how long the destructor waits.
            pollfd p { m_master, POLLIN, 0 };
            if (::poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN))
                continue;
            char buffer[256];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            // A failed read gives n = -1 and the loop body does not run. Counting carriage returns
            // rather than reads gives two answers for two commands that arrive together, and one
            // for a command split over two reads.
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] == '\r') {
                    [[maybe_unused]] const ssize_t w = ::write(m_master, "\r\nOK\r\n", 6);
                }
            }
        }
    }
    int m_master = -1;
    QString m_slave;
    // Set by the destroying thread and read by the answering one, hence atomic.
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

} // namespace

class tst_CServerApp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void registration_data();
    void registration();
    void clientSession();
    void unreadableDocumentEndsProgram();
    void damagedLocalFileMakesShortLines_data();
    void damagedLocalFileMakesShortLines();

private:
    int runServer(const QStringList &arguments);
    bool stopServer(QDBusConnection &bus);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    // Declared before m_bus, so the folder outlives the bus that was given its path.
    QTemporaryDir m_busFolder;
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<ModemLine> m_modem;
};

void tst_CServerApp::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_home = std::make_unique<TestHome>();
    // The database is built inside the home folder, so the home comes first here and goes last in
    // cleanupTestCase.
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    m_bus = std::make_unique<PrivateBus>(m_busFolder.path(), QProcessEnvironment::systemEnvironment());
    QVERIFY(m_bus->isRunning());
    // This process's settings are the server's: com1 goes to the line.
    qputenv("XDG_CONFIG_HOME", m_bus->configHome().toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_bus->dataHome().toLocal8Bit());
    // setPath does not affect QSettings objects that already exist, so it has to come before the
    // first one is made below.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_bus->configHome());
    m_modem = std::make_unique<ModemLine>();
    QVERIFY(!m_modem->device().isEmpty());
    // The temporary object is destroyed at the end of the statement, which writes the value to
    // disk, where a server process started later can read it.
    QSettings(QStringLiteral("Orv"), QStringLiteral("KorvelServer"))
        .setValue(QStringLiteral("Ports/com1"), m_modem->device());
}

void tst_CServerApp::cleanupTestCase()
{
    m_bus.reset();
    m_modem.reset();
    m_db.reset();
    m_home.reset();
}

// Runs the server to its end and returns its exit code. A failed start, a crash and a run of more
// than 30 seconds all give -1, so a comparison with 0 fails for each of them.
int tst_CServerApp::runServer(const QStringList &arguments)
{
    QProcess server;
    // The copy includes the XDG variables set in initTestCase, so the child process uses the same
    // config and data folders as this test.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
    server.setProcessEnvironment(env);
    server.start(QStringLiteral(KORVEL_SERVER_EXE), arguments);
    if (!server.waitForFinished(30000))
        return -1;
    return server.exitStatus() == QProcess::NormalExit ? server.exitCode() : -1;
}

// The rows vary the prefix (none, slash, dash), the letter case and the tokens around the switch.
// In the last row -RegServer follows -unregServer, and the test still expects the registration to
// be gone.
void tst_CServerApp::registration_data()
{
    QTest::addColumn<QStringList>("reg");
    QTest::addColumn<QStringList>("unreg");
    QTest::newRow("alone") << QStringList { "RegServer" } << QStringList { "UnregServer" };
    QTest::newRow("slash, other case") << QStringList { "/regserver" } << QStringList { "/UNREGSERVER" };
    QTest::newRow("dash among other tokens")
        << QStringList { "-Embedding", "-REGserver" } << QStringList { "x", "-unregServer", "-RegServer" };
}

// Has to run before clientSession, which leaves a document in the shared home folder: the check
// that registering writes none would fail after it.
void tst_CServerApp::registration()
{
    QFETCH(QStringList, reg);
    QFETCH(QStringList, unreg);
    const QString activation = ServerRegistration::activationFilePath();
    // Checked before the first run, so a path outside the private data folder stops the test
    // before the server writes an activation file there.
    QVERIFY(activation.startsWith(m_bus->dataHome()));
    QCOMPARE(runServer(reg), 0);
    QFile file(activation);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(file.readAll());
    QVERIFY(content.startsWith(QLatin1String("[D-BUS Service]\nName=Orv.KorvelServer\nExec=")));
    QVERIFY(content.contains(QFileInfo(QStringLiteral(KORVEL_SERVER_EXE)).absoluteFilePath()));
    // The home folder must stand in the file itself, because the bus and not this test launches
    // the server from it.
    QVERIFY(content.contains(QStringLiteral("KORVEL_HOME=") + m_home->path()));
    {
        // The inner scope ends this object before the next server run changes the same settings. A
        // new one is opened afterwards to read the new state.
        QSettings s(QStringLiteral("Orv"), QStringLiteral("KorvelServer"));
        QCOMPARE(
            s.value(QStringLiteral("Registration/ProgID")).toString(), QStringLiteral("Orv.KorvelServer.1"));
        QCOMPARE(s.value(QStringLiteral("Registration/CLSID")).toString(), ServerRegistration::ClassId);
    }
    // A registration does not start the server, and writes no document.
    QVERIFY(!QFile::exists(m_home->filePath(QStringLiteral("KorvelServer.kvs"))));

    QCOMPARE(runServer(unreg), 0);
    QVERIFY(!QFile::exists(activation));
    QSettings s(QStringLiteral("Orv"), QStringLiteral("KorvelServer"));
    QVERIFY(!s.contains(QStringLiteral("Registration/ProgID")));
    // Unregistering may take away its own keys only: the port setting made in initTestCase has to
    // survive, since later tests need the modem line.
    QCOMPARE(s.value(QStringLiteral("Ports/com1")).toString(), m_modem->device());
    // Removing what is already gone succeeds.
    QCOMPARE(runServer(unreg), 0);
}

// Finds the process through the bus, because a server started by the bus is no child of this test.
// Returns false when nobody owns the name, or when the name is still taken 20 seconds after the
// signal.
bool tst_CServerApp::stopServer(QDBusConnection &bus)
{
    const auto pid = bus.interface()->servicePid(QStringLiteral("Orv.KorvelServer"));
    if (!pid.isValid())
        return false;
    ::kill(pid_t(pid.value()), SIGTERM);
    return QTest::qWaitFor(
        [&] { return !bus.interface()->isServiceRegistered(QStringLiteral("Orv.KorvelServer")); }, 20000);
}

// Walks through a monitor's whole session, then stops the server and connects again to see what
// was saved. The first client lives in an inner block, so it is gone before the server is told to
// stop.
void tst_CServerApp::clientSession()
{
    QCOMPARE(runServer({ QStringLiteral("RegServer") }), 0);
    QDBusConnection bus = m_bus->connect(QStringLiteral("client"));
    QVERIFY(bus.isConnected());
    // The name must be free here, otherwise the connect below would reach a running server and
    // prove nothing about activation.
    QVERIFY(!bus.interface()->isServiceRegistered(QStringLiteral("Orv.KorvelServer")));

    {
        OpcClient::OPCServer server;
        // The connect starts the registered server.
        QVERIFY2(server.connectToServer(QStringLiteral("Orv.KorvelServer"), bus),
            qPrintable(server.lastErrorString()));
        QVERIFY(QFile::exists(m_home->filePath(QStringLiteral("KorvelServer.kvs"))));

        // Add com1 as the monitor does.
        OpcClient::OPCGroup *addDelete = server.opcGroups()->add(QStringLiteral("AddDelete"));
        QVERIFY(addDelete);
        const auto settings
            = addDelete->opcItems()->addItems({ QStringLiteral("comm_ports.Comm_Port_Settings") }, { 1 });
        QCOMPARE(settings.errors, QList<HResult> { S_OK });
        const Errors written = addDelete->syncWrite(settings.serverHandles,
            { QStringLiteral(
                "Communications port = com1;Initialization String=&F&D2S7=150S0=0%C0;Dial Suffix=,@#999") });
        QCOMPARE(written.errors, QList<HResult> { S_OK });
        // The item does not echo what was written: the text sent has no space after "com1;", while
        // the answer must begin with "Communications port = com1; " including the space.
        const ReadResult answer = addDelete->syncRead(SourceCache, settings.serverHandles);
        QCOMPARE(answer.items.size(), 1);
        QVERIFY2(
            answer.items.first().value.toString().startsWith(QLatin1String("Communications port = com1; ")),
            qPrintable(answer.items.first().value.toString()));
        QVERIFY(server.opcGroups()->remove(QStringLiteral("AddDelete")));

        std::unique_ptr<OpcClient::OPCBrowser> browser = server.createBrowser();
        // The branch is written Comm_Ports here and comm_ports in the item IDs, so both spellings
        // have to reach the same place.
        QVERIFY(browser->moveTo({ QStringLiteral("Comm_Ports") }));
        QVERIFY(browser->showBranches());
        QCOMPARE(browser->names(), QStringList { QStringLiteral("com1") });

        // The port's status window: a group named after the port, six items.
        OpcClient::OPCGroup *port = server.opcGroups()->add(QStringLiteral("com1"));
        QVERIFY(port);
        // The refused second add returns null and leaves the first group usable; port goes on
        // being used below.
        QVERIFY(!server.opcGroups()->add(QStringLiteral("com1")));
        QCOMPARE(server.lastError(), OPC_E_DUPLICATENAME);
        QVERIFY(port->setUpdateRate(100));
        // The spy is in place before the subscription starts, so the first report cannot slip
        // past. In its arguments index 1 holds the client handles, 2 the values and 3 the
        // qualities.
        QSignalSpy changes(port, &OpcClient::OPCGroup::dataChange);
        QVERIFY(port->setIsSubscribed(true));
        const QStringList names { "Account_Number", "Call_Direction", "Load_Progress", "Status", "Abort_Job",
            "HangUp_Redial" };
        QStringList ids;
        for (const QString &n : names)
            ids << QStringLiteral("comm_ports.com1.") + n;
        // Client handles follow the order of names and start at 1, while serverHandles is indexed
        // from 0. Status is therefore handle 4 but at(3), and Abort_Job is handle 5 but at(4).
        const auto added = port->opcItems()->addItems(ids, { 1, 2, 3, 4, 5, 6 });
        QCOMPARE(added.errors, QList<HResult>(6, S_OK));

        QVERIFY(changes.wait(30000)); // generous: a loaded machine delays the update thread
        QList<quint32> handles = changes.first().at(1).value<QList<quint32>>();
        // The test asks that the first report covers all six items, not that they come in a
        // certain order, so the handles are sorted before the comparison.
        std::sort(handles.begin(), handles.end());
        QCOMPARE(handles, (QList<quint32> { 1, 2, 3, 4, 5, 6 }));
        const QList<quint16> qualities = changes.first().at(3).value<QList<quint16>>();
        QCOMPARE(qualities, QList<quint16>(6, 192));
        changes.clear();

        // One change within an update period reports that item alone. Abort_Job
        // keeps what is written while no call runs (HangUp_Redial is set back
        // whenever an idle port re-initialises its modem, possibly within one
        // update period, so a change of it may never be seen).
        const Errors abort = port->syncWrite({ added.serverHandles.at(4) }, { QVariant(true) });
        QCOMPARE(abort.errors, QList<HResult> { S_OK });
        // Status may move on its own (an idle port retries its modem); the
        // items that keep their values are never reported again.
        bool abortSeen = false;
        // Zero can mean "none" because the client handles in this group run from 1 to 6.
        quint32 reportedAgain = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Every poll scans the collected reports from the start. Seeing one twice does no
                // harm, as the two results are never set back.
                for (const QList<QVariant> &report : std::as_const(changes)) {
                    const auto handles = report.at(1).value<QList<quint32>>();
                    const QVariantList values = report.at(2).value<QVariantList>();
                    for (qsizetype i = 0; i < handles.size(); ++i) {
                        if (handles.at(i) != 4 && handles.at(i) != 5)
                            reportedAgain = handles.at(i);
                        if (handles.at(i) == 5 && values.at(i).toBool())
                            abortSeen = true;
                    }
                }
                // An unexpected handle also ends the wait, so a failure shows at once instead of
                // after 30 seconds.
                return abortSeen || reportedAgain != 0;
            },
            30000)); // generous: a loaded machine delays the update thread
        QCOMPARE(reportedAgain, 0u);
        QVERIFY(abortSeen);

        // A read-only item refuses the write.
        const Errors status = port->syncWrite({ added.serverHandles.at(3) }, { QStringLiteral("Dialling") });
        QCOMPARE(status.errors, QList<HResult> { OPC_E_BADRIGHTS });

        // The monitor's Server_ID.
        OpcClient::OPCGroup *id = server.opcGroups()->add(QStringLiteral("ServerId"));
        const auto idItem = id->opcItems()->addItems({ QStringLiteral("comm_ports.Server_ID") }, { 1 });
        QCOMPARE(id->syncWrite(idItem.serverHandles, { QVariant::fromValue<qint16>(77) }).errors,
            QList<HResult> { S_OK });
        QVERIFY(server.opcGroups()->remove(QStringLiteral("ServerId")));
        server.disconnectFromServer();
    }
    // Stopping by SIGTERM must also save the document: the second session expects the 77 and the
    // com1 added above, and gets them from a new process.
    QVERIFY(stopServer(bus));

    // A new connect starts the server again, with the saved document.
    OpcClient::OPCServer server;
    QVERIFY2(server.connectToServer(QStringLiteral("Orv.KorvelServer"), bus),
        qPrintable(server.lastErrorString()));
    OpcClient::OPCGroup *id = server.opcGroups()->add(QStringLiteral("ServerId"));
    // Upper and lower case are swapped against the ID used for the write, so a match shows that
    // item IDs ignore case.
    const auto idItem = id->opcItems()->addItems({ QStringLiteral("COMM_PORTS.server_id") }, { 1 });
    const ReadResult read = id->syncRead(SourceDevice, idItem.serverHandles);
    QCOMPARE(read.items.size(), 1);
    QCOMPARE(read.items.first().value, QVariant::fromValue<qint16>(77));
    QCOMPARE(read.items.first().quality, quint16(192));
    std::unique_ptr<OpcClient::OPCBrowser> browser = server.createBrowser();
    QVERIFY(browser->moveTo({ QStringLiteral("Comm_Ports") }));
    QVERIFY(browser->showBranches());
    QCOMPARE(browser->names(), QStringList { QStringLiteral("com1") });
    server.disconnectFromServer();
    QVERIFY(stopServer(bus));
    // Removes the activation file, so a later request for the name cannot make the bus start a
    // server.
    QCOMPARE(runServer({ QStringLiteral("UnregServer") }), 0);
}

void tst_CServerApp::unreadableDocumentEndsProgram()
{
    const QString path = m_home->filePath(QStringLiteral("KorvelServer.kvs"));
    QFile::remove(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The CDoc class tag cut short after "CDo".
    file.write(QByteArray::fromHex("ffff0300040043446f"));
    // Closing flushes the bytes to disk before the server process opens the file.
    file.close();
    // runServer gives back only the exit code, while this test also needs the error output, so it
    // handles the process itself.
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
    server.setProcessEnvironment(env);
    server.start(QStringLiteral(KORVEL_SERVER_EXE), {});
    QVERIFY(server.waitForFinished(30000));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 1);
    QVERIFY(server.readAllStandardError().contains("KorvelServer.kvs"));
    // Nobody took the bus name, and the file is left for the dealer to look at.
    QDBusConnection bus = m_bus->connect(QStringLiteral("check"));
    QVERIFY(!bus.interface()->isServiceRegistered(QStringLiteral("Orv.KorvelServer")));
    // The 18 hex digits above make 9 bytes. An unchanged size shows that the server did not put a
    // new document in place of the unreadable one.
    QCOMPARE(QFileInfo(path).size(), 9);
}

void tst_CServerApp::damagedLocalFileMakesShortLines_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("told"); // the failure, told on one line, once
    // The first class tag with a name of 65,535 bytes, control characters among them.
    const QByteArray controls("\x1b[2J\r\n");
    // The control sequence takes 6 bytes, so 65,529 letters fill the name up to 65,535, the length
    // given by the last two bytes (ffff) of the tag in front of it.
    const QByteArray name = controls + QByteArray(65535 - controls.size(), 'C');
    QTest::newRow("class name of the document")
        << "KorvelServer.kvs" << QByteArray::fromHex("ffff0300ffff").append(name)
        << QByteArray("Found the class");
    QTest::newRow("data source of a megabyte")
        << "panels.udl"
        << QByteArray("[oledb]\nProvider=SQLite;Data Source=").append(QByteArray(1 << 20, 'd')).append('\n')
        << QByteArray("The connection string is");
}

// A damaged file beside the server cannot fill the log with megabyte lines
// or control characters: what is quoted from it is cut.
void tst_CServerApp::damagedLocalFileMakesShortLines()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, told);
    const QString path = m_home->filePath(file);
    // Holds the earlier content so that the shared home can be put back. A file that is absent or
    // empty leaves this empty, and is removed at the end.
    QByteArray kept;
    {
        QFile original(path);
        if (original.open(QIODevice::ReadOnly))
            kept = original.readAll();
    }
    // True only if every byte was accepted. The file object closes as the lambda returns, so the
    // content is on disk before the server starts.
    auto write = [&path](const QByteArray &bytes) {
        QFile::remove(path);
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    QVERIFY(write(content));
    // Without a document the server makes the default one and goes on to the database.
    if (file != QLatin1String("KorvelServer.kvs"))
        QFile::remove(m_home->filePath(QStringLiteral("KorvelServer.kvs")));
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
    server.setProcessEnvironment(env);
    server.start(QStringLiteral(KORVEL_SERVER_EXE), {});
    // The result is only stored here, and checked after the file has been restored. A failing
    // QVERIFY returns at once and would leave the damaged file for the next row.
    const bool finished = server.waitForFinished(30000);
    if (kept.isEmpty())
        QFile::remove(path);
    else
        QVERIFY(write(kept));
    QVERIFY(finished);
    QCOMPARE(server.exitCode(), 1);
    // Both streams are joined, so the message counts wherever it is written and must still appear
    // exactly once in total.
    const QByteArray output = server.readAllStandardError() + server.readAllStandardOutput();
    QCOMPARE(output.count(told), 1);
    // The limit lies far below the 65,535 and 1,048,576 bytes in the files, so an uncut quotation
    // fails. The failure text itself is cut to 200 bytes.
    for (const QByteArray &line : output.split('\n'))
        QVERIFY2(line.size() < 1000, line.left(200).constData());
    QVERIFY(!output.contains('\x1b'));
}

QTEST_GUILESS_MAIN(tst_CServerApp)
#include "tst_CServerApp.moc"

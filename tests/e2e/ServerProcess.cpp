/*
 * Runs the server program as a child process in a temporary home, on a message bus of its own, and
 * talks to it as an OPC client. The constructor prepares the directories, the database link file
 * and the bus; port devices are written next, and start() launches the server and waits for its
 * bus name. After that connect() and configure() set it up over OPC. The child's output is
 * gathered in one buffer, from which the status record is parsed.
 */
#include "ServerProcess.h"

#include "platform/opc/OPCGroup.h"
#include "platform/opc/OPCGroups.h"
#include "platform/opc/OPCItems.h"
#include "platform/opc/OPCServer.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QSettings>
#include <QTest>
#include <QUuid>
#include <csignal>

namespace
{

const QString kBusName = QStringLiteral("Orv.KorvelServer");

} // namespace

ServerProcess::ServerProcess(const ConnectionInfo &database)
{
    QDir(m_dir.path()).mkpath(QStringLiteral("home"));
    QDir(m_dir.path()).mkpath(QStringLiteral("config"));
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    writeUdlFile(QDir(home()).filePath(QStringLiteral("panels.udl")), database.toConnectionString());

    // The socket lies in the temporary directory, so servers of separate instances can register
    // the same name without meeting on one bus.
    m_busAddress = QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("bus"));
    m_bus.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--session"), QStringLiteral("--nofork"),
            QStringLiteral("--address=") + m_busAddress, QStringLiteral("--print-address=1") });
    // The daemon prints its address once it is up; waiting for that output keeps clients from
    // connecting too early.
    if (m_bus.waitForStarted())
        m_bus.waitForReadyRead(10000);
    // Qt keeps bus connections by name within a process, so a unique name stops two instances from
    // sharing one.
    m_connectionName = QStringLiteral("e2e-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

ServerProcess::~ServerProcess()
{
    // The server is ended before the bus it is connected to.
    if (isRunning())
        kill();
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_bus.terminate();
    m_bus.waitForFinished(5000);
}

QString ServerProcess::programPath()
{
    // KORVEL_SERVER overrides the path built in at compile time; unset and empty count the same.
    const QByteArray fromEnvironment = qgetenv("KORVEL_SERVER");
    return fromEnvironment.isEmpty() ? QStringLiteral(KORVEL_SERVER_EXE)
                                     : QString::fromLocal8Bit(fromEnvironment);
}

void ServerProcess::setPortDevices(const QStringList &devices)
{
    // The server's native settings: $XDG_CONFIG_HOME/Orv/KorvelServer.conf.
    QSettings settings(m_dir.filePath(QStringLiteral("config/Orv/KorvelServer.conf")), QSettings::IniFormat);
    for (qsizetype i = 0; i < devices.size(); ++i)
        settings.setValue(QStringLiteral("Ports/com%1").arg(i + 1), devices.at(i));
    // Another process reads this file, so the values are forced to disk now.
    settings.sync();
}

bool ServerProcess::start()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVEL_HOME"), home());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The status record: every Status change, stamped.
    const QString rules = env.value(QStringLiteral("QT_LOGGING_RULES"));
    // Qt lets the last matching logging rule win, so this one is appended after the inherited
    // rules, with ';' between them.
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
        (rules.isEmpty() ? QString() : rules + QLatin1Char(';')) + QStringLiteral("korvel.status.info=true"));
    m_process.setProcessEnvironment(env);
    // Qt's log normally goes to standard error; merging the channels lets output() collect it
    // together with standard output.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(programPath(), {});
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return false;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, m_connectionName);
    if (!bus.isConnected()) {
        m_error = QStringLiteral("no bus at ") + m_busAddress;
        return false;
    }
    // The wait also ends when the process exits, so a failed launch is reported at once instead of
    // after 30 seconds. The second isRunning() test then tells that case from success.
    if (!QTest::qWaitFor(
            [&] { return !isRunning() || bus.interface()->isServiceRegistered(kBusName).value(); }, 30000)
        || !isRunning()) {
        m_error = QStringLiteral("the server did not come up: ") + QString::fromLocal8Bit(output());
        return false;
    }
    return true;
}

bool ServerProcess::waitForEnd(int timeoutMs)
{
    // A crash or a kill gives false even within the time; the exit code itself is not looked at.
    return QTest::qWaitFor([&] { return !isRunning(); }, timeoutMs)
        && m_process.exitStatus() == QProcess::NormalExit;
}

QByteArray ServerProcess::output()
{
    // readAll() empties the process's buffer, so what was read is kept in m_output; reading the
    // process elsewhere would lose lines from the status record.
    m_output += m_process.readAll();
    return m_output;
}

QList<ServerProcess::StatusChange> ServerProcess::statusRecord()
{
    static const QByteArray prefix("korvel.status: ");
    QList<StatusChange> record;
    const QList<QByteArray> lines = output().split('\n');
    // The last piece may be a line still being written.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype at = line.indexOf(prefix);
        if (at < 0)
            continue;
        // After the prefix a line holds port, stamp and text, parted by tabs; whatever precedes
        // the prefix is skipped.
        const QList<QByteArray> fields = line.mid(at + prefix.size()).split('\t');
        if (fields.size() < 3)
            continue;
        StatusChange change;
        change.port = QString::fromUtf8(fields.at(0));
        change.stampUs = fields.at(1).toLongLong();
        // The text is cut from the line and not taken from fields, so tabs inside it survive. For
        // "com1", "1700" and the text, the cut lies 4 + 4 + 2 = 10 bytes after the prefix.
        change.text
            = QString::fromUtf8(line.mid(at + prefix.size() + fields.at(0).size() + fields.at(1).size() + 2));
        record << change;
    }
    return record;
}

QStringList ServerProcess::statuses(const QString &port)
{
    QStringList texts;
    for (const StatusChange &change : statusRecord()) {
        if (change.port.compare(port, Qt::CaseInsensitive) == 0)
            texts << change.text;
    }
    return texts;
}

bool ServerProcess::connect(OpcClient::OPCServer &client)
{
    // Under the same name Qt hands back the connection that start() opened.
    QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, m_connectionName);
    if (client.connectToServer(kBusName, bus))
        return true;
    m_error = client.lastErrorString();
    return false;
}

bool ServerProcess::startConfigured(OpcClient::OPCServer &client, int portCount, qint16 serverId)
{
    // Each step runs only if the one before it succeeded, so m_error tells of the step that
    // failed.
    return start() && connect(client) && configure(client, portCount, serverId);
}

bool ServerProcess::configure(OpcClient::OPCServer &client, int portCount, qint16 serverId)
{
    OpcClient::OPCGroup *group = client.opcGroups()->add(QStringLiteral("E2eConfiguration"));
    if (!group) {
        m_error = client.lastErrorString();
        return false;
    }
    const auto items = group->opcItems()->addItems(
        { QStringLiteral("comm_ports.Comm_Port_Settings"), QStringLiteral("comm_ports.Server_ID") },
        { 1, 2 });
    // Both items must be accepted before their server handles are used below.
    bool ok = items.errors == QList<Opc::HResult>(2, Opc::S_OK);
    for (int n = 1; ok && n <= portCount; ++n) {
        const QString settings
            = QStringLiteral("Communications port = com%1;Initialization String=AT&F&D2S7=150S0=0%C0;"
                             "Dial Suffix=")
                  .arg(n);
        ok = group->syncWrite({ items.serverHandles.at(0) }, { settings }).errors
            == QList<Opc::HResult> { Opc::S_OK };
    }
    // The server id is written last, and not at all if a port's settings were refused.
    if (ok)
        ok = group->syncWrite({ items.serverHandles.at(1) }, { QVariant::fromValue<qint16>(serverId) }).errors
            == QList<Opc::HResult> { Opc::S_OK };
    if (!ok)
        m_error = QStringLiteral("the server refused its configuration");
    // The group is needed for these writes alone and is removed on failure too.
    client.opcGroups()->remove(QStringLiteral("E2eConfiguration"));
    return ok;
}

bool ServerProcess::stop(int timeoutMs)
{
    // SIGTERM asks the server to end by itself, unlike kill(). If it takes longer than timeoutMs
    // the result is false and the process is still running.
    if (!isRunning())
        return true;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    return m_process.waitForFinished(timeoutMs);
}

bool ServerProcess::kill()
{
    if (!isRunning())
        return true;
    // The process gets no chance to tidy up, so locks or jobs it held stay as they were.
    m_process.kill();
    return m_process.waitForFinished(10000);
}

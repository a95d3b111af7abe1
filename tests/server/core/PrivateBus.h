/*
 * Runs a dbus-daemon as a child process for as long as the object lives and hands out connections
 * to it. The constructor makes the folders, points the environment at them and waits for the
 * daemon. The destructor closes the connections made through connect() before it ends the daemon,
 * so callers must be done with them by then.
 */
#pragma once

#include <QDBusConnection>
#include <QDir>
#include <QProcess>
#include <QTest>

// A session bus of the test's own: a dbus-daemon listening in a temporary
// folder, with its own service folder (for activation files) and config
// folder. Programs the bus starts inherit `environment`.
class PrivateBus
{
public:
    PrivateBus(const QString &folder, QProcessEnvironment environment)
        : m_folder(folder)
    {
        QDir(folder).mkpath(QStringLiteral("data/dbus-1/services"));
        QDir(folder).mkpath(QStringLiteral("config"));
        m_address = QStringLiteral("unix:path=") + folder + QStringLiteral("/bus");
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_daemon.setProcessEnvironment(environment);
        // With --nofork the daemon stays the child that m_daemon watches, so isRunning() and
        // terminate() act on the bus itself.
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--address=") + m_address, QStringLiteral("--print-address=1") });
        // The daemon prints its address once it listens, so the first output, awaited for up to 10
        // seconds, tells that clients can connect.
        if (m_daemon.waitForStarted())
            m_daemon.waitForReadyRead(10000);
    }
    ~PrivateBus()
    {
        for (const QString &name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    bool isRunning() const { return m_daemon.state() == QProcess::Running; }
    QString address() const { return m_address; }
    QString dataHome() const { return m_folder + QStringLiteral("/data"); }
    QString configHome() const { return m_folder + QStringLiteral("/config"); }
    QDBusConnection connect(const QString &name)
    {
        // The name is kept because QDBusConnection holds connections by name until they are
        // disconnected.
        m_connections << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QString m_folder;
    QString m_address;
    QProcess m_daemon;
    QStringList m_connections;
};

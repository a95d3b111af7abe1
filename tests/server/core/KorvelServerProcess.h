#pragma once

#include "PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// The real KorvelServer as a process on a test's own bus, with the bus's
// settings and data folders as its own and the test's program folder
// (KORVEL_HOME, inherited). start() waits until it owns its bus name; stop()
// asks it to end (SIGTERM) and waits for its orderly exit.
class KorvelServerProcess
{
public:
    explicit KorvelServerProcess(PrivateBus &bus)
        : m_bus(bus)
    {
    }
    ~KorvelServerProcess() { stop(); }

    bool start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_bus.configHome());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_bus.dataHome());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(KORVEL_SERVER_EXE), {});
        if (!m_process.waitForStarted())
            return false;
        QDBusConnection watch = m_bus.connect(QStringLiteral("server-watch"));
        return QTest::qWaitFor(
                   [&] {
                       return m_process.state() != QProcess::Running
                           || watch.interface()->isServiceRegistered(QStringLiteral("Orv.KorvelServer"));
                   },
                   30000)
            && m_process.state() == QProcess::Running;
    }

    // True when the program ended by itself with exit code 0.
    bool stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
        m_process.terminate();
        if (!m_process.waitForFinished(30000)) {
            m_process.kill();
            m_process.waitForFinished();
            return false;
        }
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    PrivateBus &m_bus;
    QProcess m_process;
};

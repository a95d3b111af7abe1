#pragma once

#include "platform/db/DbConnection.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace OpcClient
{
class OPCServer;
}

// One KorvelServer as a real process, with everything that is its own: a
// program folder (KORVEL_HOME) whose panels.udl names the test's database, a
// settings folder that maps com1..comN to the panels' terminals, and a
// session bus of its own, so that several servers run side by side.
class ServerProcess
{
public:
    explicit ServerProcess(const ConnectionInfo &database);
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    QString home() const { return m_dir.filePath(QStringLiteral("home")); }
    QString busAddress() const { return m_busAddress; }
    bool isBusRunning() const { return m_bus.state() == QProcess::Running; }

    // com1..comN go to these terminals (the server's settings, written
    // before it starts).
    void setPortDevices(const QStringList &devices);

    // Starts the program and waits until it owns its bus name.
    bool start();
    // Connects an OPC client on the server's bus.
    bool connect(OpcClient::OPCServer &client);
    // Adds com1..comN through the client as the monitor does, and writes
    // Server_ID. Fails on the first item the server refuses.
    bool configure(OpcClient::OPCServer &client, int portCount, qint16 serverId);
    // The three above in turn, as every run with a configured server begins.
    bool startConfigured(OpcClient::OPCServer &client, int portCount, qint16 serverId);
    // SIGTERM and the wait for the program's own orderly end.
    bool stop(int timeoutMs = 30000);
    // SIGKILL: the server has no chance to clean up.
    bool kill();
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // Waits for the program to end by itself; its exit code afterwards.
    bool waitForEnd(int timeoutMs);
    int exitCode() const { return m_process.exitCode(); }
    qint64 pid() const { return m_process.processId(); }
    QString errorString() const { return m_error; }
    // Everything the server printed so far.
    QByteArray output();

    // One entry of the server's status record: a port's Status change, with
    // the monotonic clock's microseconds when the server made it.
    struct StatusChange {
        QString port;
        qint64 stampUs = 0;
        QString text;
    };
    // Every Status change the server made so far, in order. The record holds
    // what an OPC client may never see: values shorter than its update.
    QList<StatusChange> statusRecord();
    // The Status texts of one port ("com1"), in order.
    QStringList statuses(const QString &port);

    static QString programPath();

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_process;
    QString m_busAddress;
    QString m_connectionName;
    QString m_error;
    QByteArray m_output;
};

#pragma once

#include "OpcTypes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

// The automation-style client of the OPC server, over D-Bus.
namespace OpcClient
{

class OPCBrowser;
class OPCGroup;
class OPCGroups;
class OpcDBusClientSink;

// The automation-style client of an OPC server on D-Bus: connects by ProgID
// (the session bus starts a registered server that is not running), owns the
// collection of groups and hands out browsers. Every call waits for the
// server's answer up to callTimeout(); a failed call leaves lastError() and
// lastErrorString().
class OPCServer : public QObject
{
    Q_OBJECT

public:
    explicit OPCServer(QObject *parent = nullptr);
    ~OPCServer() override;

    // "Orv.KorvelServer" (a versioned ProgID "Orv.KorvelServer.1" names the
    // same server). False when the server cannot be reached or started.
    bool connectToServer(const QString &progId, const QDBusConnection &bus = QDBusConnection::sessionBus());
    // Removes every group and releases the server object.
    void disconnectFromServer();
    bool isConnected() const { return !m_serverPath.isEmpty(); }

    OPCGroups *opcGroups() const { return m_groups; }
    std::unique_ptr<OPCBrowser> createBrowser();
    Opc::ServerStatus serverStatus();

    // How long a call may take before it fails.
    int callTimeout() const { return m_timeout; }
    void setCallTimeout(int milliseconds) { m_timeout = milliseconds; }

    // The program-wide busy-server handling: a call still unanswered after
    // busyWait() milliseconds hands busyMessage() to the busy handler once
    // and goes on waiting (timers and socket events keep running meanwhile,
    // user input waits). A wait of 0 turns it off.
    using BusyHandler = std::function<void(const QString &message)>;
    static int busyWait();
    static void setBusyWait(int milliseconds);
    static QString busyMessage();
    static void setBusyMessage(const QString &message);
    static void setBusyHandler(BusyHandler handler);

    // The IOPCShutdown connection point: the server calls serverShutDown()
    // while the sink is connected.
    bool adviseShutdown();
    bool unadviseShutdown();
    quint32 shutdownCookie() const { return m_shutdownCookie; }

    Opc::HResult lastError() const { return m_lastError; }
    QString lastErrorString() const { return m_lastErrorString; }

    // Transport for the collection, groups, items and browsers.
    QDBusMessage call(
        const QString &path, const QString &interface, const QString &member, const QVariantList &arguments);
    // Records a failed OPC result; false when hr failed.
    bool check(Opc::HResult hr, const QString &what);
    QString serverPath() const { return m_serverPath; }
    QString sinkPath() const { return m_sinkPath; }
    QString serverOwner() const { return m_owner; }

signals:
    void serverShutDown(const QString &reason);
    // A Data Access 1.0 stream for an advise of one of the groups' data
    // objects (see OPCGroup::dataAdvise()); its header names the group.
    void streamReceived(const QString &format, const QByteArray &stream);

private:
    friend class OpcDBusClientSink;
    void deliverDataChange(
        quint32 transactionId, quint32 groupClientHandle, const QList<Opc::ItemValue> &items);

    QDBusConnection m_bus;
    QString m_service;
    QString m_owner; // the server's unique name: callbacks from anyone else are refused
    QString m_serverPath;
    QString m_sinkPath;
    OpcDBusClientSink *m_sink = nullptr;
    OPCGroups *m_groups;
    int m_timeout = 120000;
    quint32 m_shutdownCookie = 0;
    Opc::HResult m_lastError = Opc::S_OK;
    QString m_lastErrorString;
};

} // namespace OpcClient

#pragma once

#include "OpcServerInterface.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QHash>
#include <QMutex>
#include <QThreadPool>
#include <functional>
#include <memory>

class QDBusServiceWatcher;

// Exports the OPC server on D-Bus under the bus name Orv.KorvelServer. A
// client's CreateInstance on the class object /Orv/KorvelServer gets a server
// object of its own at /Orv/KorvelServer/S<n>; its groups live at
// /Orv/KorvelServer/S<n>/G<m>. Only the client that created an object may
// call it. Every object answers Introspect from the interface files; its
// child nodes are the caller's own objects. Calls run on a pool of worker threads, so a slow port command
// holds up no other client. When a client leaves the bus, its objects and its
// LockServer locks are released.
class OpcDBusServer : public QDBusVirtualObject
{
    Q_OBJECT

public:
    using Factory = std::function<std::shared_ptr<OpcServerInterface>()>;
    // Called with true for one more LockServer lock, false for one less.
    using LockHandler = std::function<void(bool lock)>;

    explicit OpcDBusServer(Factory factory, QObject *parent = nullptr);
    ~OpcDBusServer() override;

    // Registers the class object and takes the bus name; false, with
    // errorString(), when the bus cannot be reached or the name is taken.
    bool start(const QDBusConnection &connection);
    // Releases every client's objects and gives the bus name back.
    void stop();
    QString errorString() const { return m_error; }

    void setLockHandler(LockHandler handler) { m_lockHandler = std::move(handler); }
    // Server and group objects currently exported.
    int objectCount() const;

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    struct ServerEntry {
        QString owner;
        std::shared_ptr<OpcServerInterface> server;
    };
    struct GroupEntry {
        QString owner;
        QString serverPath;
        std::shared_ptr<OpcGroupInterface> group;
    };

    void dispatch(const QDBusMessage &message);
    QDBusMessage callClassObject(const QDBusMessage &message);
    QDBusMessage callServer(const QDBusMessage &message, const std::shared_ptr<OpcServerInterface> &server);
    QDBusMessage callGroup(const QDBusMessage &message, const std::shared_ptr<OpcGroupInterface> &group);
    QDBusMessage callDataObject(const QDBusMessage &message, const std::shared_ptr<OpcGroupInterface> &group);
    // The answer to Introspect: the path's interfaces and, as child nodes,
    // the caller's own objects below it.
    QDBusMessage introspection(const QDBusMessage &message);
    QString exportGroup(
        const QString &owner, const QString &serverPath, const std::shared_ptr<OpcGroupInterface> &group);
    void releaseOwner(const QString &owner);
    void watch(const QString &owner);

    Factory m_factory;
    LockHandler m_lockHandler;
    QDBusConnection m_connection;
    QString m_error;
    bool m_started = false;

    mutable QMutex m_lock;
    QHash<QString, ServerEntry> m_servers; // path -> server object
    QHash<QString, GroupEntry> m_groups; // path -> group object
    QHash<QString, int> m_locks; // owner -> LockServer count
    quint64 m_nextId = 1;

    QDBusServiceWatcher *m_watcher = nullptr;
    QThreadPool m_pool;
};

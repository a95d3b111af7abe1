/*
 * Answers D-Bus calls by turning them into calls on per-client server and group objects and
 * packing the results into replies. handleMessage() hands a call to a worker thread, where
 * dispatch() finds the object by path, checks that the caller owns it and passes the call on. OPC
 * result codes travel as reply values, while D-Bus errors report calls that are malformed,
 * misdirected or cannot be served. Workers share the object tables, lock counts and id counter
 * under m_lock, which is not held while an OPC object is called. start() opens the service; stop()
 * drains the workers before it empties the tables.
 */
#include "OpcDBusServer.h"

#include "OpcDBusAdviseProxy.h"
#include "OpcDBusCallbackProxy.h"
#include "OpcDBusInterfaces.h"
#include "OpcDBusShutdownProxy.h"
#include "OpcDBusTypes.h"
#include "OpcLogging.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>
#include <QRegularExpression>

using namespace Opc;

namespace
{

// These lists serve twice: checkCall() accepts only members of the interfaces named here, and
// introspection() reports the same ones, so both stay in step when an interface is added.
const QStringList ClassObjectInterfaces { OpcDBus::ClassObjectInterface };
const QStringList ServerInterfaces { OpcDBus::ServerInterface };
const QStringList GroupInterfaces { OpcDBus::GroupInterface, OpcDBus::DataObjectInterface };
const QString IntrospectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");

// Must match the paths built in callClassObject() and exportGroup(). Introspection tells the kind
// of an object by these patterns alone, without looking it up.
const QRegularExpression ServerPath(QStringLiteral("^/Orv/KorvelServer/S\\d+$"));
const QRegularExpression GroupPath(QStringLiteral("^/Orv/KorvelServer/S\\d+/G\\d+$"));

// The error reply for a call that the object's interfaces do not describe,
// or an empty message when the call fits one of them.
QDBusMessage checkCall(const QDBusMessage &message, const QStringList &interfaces)
{
    // When no interface has the member, the name stays empty, and the contains() test below turns
    // that into UnknownMethod.
    const QString interface = message.interface().isEmpty()
        ? OpcDBusInterfaces::interfaceOf(interfaces, message.member())
        : message.interface();
    QString signature;
    if (!interfaces.contains(interface)
        || !OpcDBusInterfaces::inSignature(interface, message.member(), &signature))
        return message.createErrorReply(QDBusError::UnknownMethod, message.member());
    // The types must match exactly, without conversion: where the description says u, a call
    // carrying i is refused. The call methods rely on this when they index the argument list
    // without checking its length.
    if (signature != message.signature())
        return message.createErrorReply(QDBusError::InvalidArgs,
            QStringLiteral("%1 takes (%2), not (%3)").arg(message.member(), signature, message.signature()));
    // A default QDBusMessage has the type InvalidMessage, which is why callers test for
    // ErrorMessage to recognise a refusal.
    return {};
}

// "/Orv/KorvelServer/S1/G2" gives "G2", the relative name that a child node has in an
// introspection document.
QString lastSegment(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Wraps a value with its exact type. A plain conversion would promote a quint16 to int and so
// change its D-Bus type, and lists and object paths have no QVariant constructor of their own.
template<typename T> QVariant var(const T &value)
{
    return QVariant::fromValue(value);
}

} // namespace

OpcDBusServer::OpcDBusServer(Factory factory, QObject *parent)
    : QDBusVirtualObject(parent)
    , m_factory(std::move(factory))
    , m_connection(QString())
{
    // The types must be known to QtDBus before the first argument is unpacked or reply packed.
    OpcDBus::registerTypes();
    // At most 16 calls run at once; further ones wait in the pool's queue.
    m_pool.setMaxThreadCount(16);
}

OpcDBusServer::~OpcDBusServer()
{
    // Queued and running calls hold a plain pointer to this object, so they have to finish while
    // its members still exist.
    stop();
}

bool OpcDBusServer::start(const QDBusConnection &connection)
{
    m_connection = connection;
    if (!m_connection.isConnected()) {
        m_error
            = QStringLiteral("The session bus cannot be reached: %1").arg(m_connection.lastError().message());
        return false;
    }
    // SubPath sends calls for all paths below the class object here as well. Server and group
    // objects therefore need no registration of their own, just an entry in m_servers or m_groups.
    if (!m_connection.registerVirtualObject(OpcDBus::ClassObjectPath, this, QDBusConnection::SubPath)) {
        m_error = QStringLiteral("The object path %1 is taken.").arg(OpcDBus::ClassObjectPath);
        return false;
    }
    // Starts with no name to watch; watch() adds clients as they appear. It is created before the
    // bus name is taken, because a client that finds the server by name may cause a watch() at
    // once.
    m_watcher
        = new QDBusServiceWatcher(QString(), m_connection, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
        [this](const QString &owner) { releaseOwner(owner); });
    // Taken last, so that a client that sees the name appear finds the class object in place.
    // DontQueueService makes a second server fail here instead of waiting for the first to leave.
    const auto reply = m_connection.interface()->registerService(OpcDBus::ServiceName,
        QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        m_error = QStringLiteral("The bus name %1 is taken: another KorvelServer runs.")
                      .arg(OpcDBus::ServiceName);
        // Undoes the object registration, since stop() leaves the bus alone unless m_started is
        // set.
        m_connection.unregisterObject(OpcDBus::ClassObjectPath, QDBusConnection::UnregisterTree);
        return false;
    }
    m_started = true;
    return true;
}

void OpcDBusServer::stop()
{
    // Leaving the bus comes first, so that no new calls reach the pool while it is being drained.
    if (m_started) {
        m_connection.unregisterService(OpcDBus::ServiceName);
        m_connection.unregisterObject(OpcDBus::ClassObjectPath, QDBusConnection::UnregisterTree);
        m_started = false;
    }
    // Waits without holding m_lock: running calls may need the lock to finish, and waiting with it
    // held would deadlock.
    m_pool.waitForDone();
    // The tables are swapped into these locals so that the objects are destroyed after the lock is
    // released. Locals go in reverse order of declaration, which ends the groups before the
    // servers.
    QHash<QString, ServerEntry> servers;
    QHash<QString, GroupEntry> groups;
    {
        QMutexLocker locker(&m_lock);
        servers.swap(m_servers);
        groups.swap(m_groups);
        if (m_lockHandler) {
            // The handler hears of single locks, so a client that still holds 3 causes three calls
            // with false.
            for (int count : std::as_const(m_locks)) {
                for (int i = 0; i < count; ++i)
                    m_lockHandler(false);
            }
        }
        m_locks.clear();
    }
}

int OpcDBusServer::objectCount() const
{
    QMutexLocker locker(&m_lock);
    return int(m_servers.size() + m_groups.size());
}

// QDBusVirtualObject declares this pure virtual, so it needs a body. Its signature carries a path
// but no caller, and the child nodes depend on the caller.
QString OpcDBusServer::introspect(const QString &) const
{
    // Introspect is answered in dispatch(), where the caller is known.
    return {};
}

QDBusMessage OpcDBusServer::introspection(const QDBusMessage &message)
{
    const QString path = message.path();
    // For a received message, service() is the sender's unique bus name, such as ":1.42". It is
    // the same value that is stored as owner in the tables.
    const QString caller = message.service();
    QStringList interfaces;
    QStringList children;
    // An object's interfaces follow from its path alone, and the child
    // nodes are the caller's own objects: nothing tells one client about
    // another's.
    QMutexLocker locker(&m_lock);
    if (path == OpcDBus::ClassObjectPath) {
        interfaces = ClassObjectInterfaces;
        for (auto it = m_servers.cbegin(); it != m_servers.cend(); ++it) {
            if (it->owner == caller)
                children << lastSegment(it.key());
        }
    } else if (ServerPath.match(path).hasMatch()) {
        // A matching path is answered whether or not an object exists there; for an unused number
        // the reply has the server interfaces and no children.
        interfaces = ServerInterfaces;
        for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it) {
            if (it->owner == caller && it->serverPath == path)
                children << lastSegment(it.key());
        }
    } else if (GroupPath.match(path).hasMatch()) {
        interfaces = GroupInterfaces;
    } else {
        return message.createErrorReply(
            QDBusError::UnknownObject, QStringLiteral("No object at %1").arg(path));
    }
    // Orders by the number after the letter, as the hash gives no order and a text sort would put
    // S10 before S2.
    std::sort(children.begin(), children.end(),
        [](const QString &a, const QString &b) { return a.mid(1).toULongLong() < b.mid(1).toULongLong(); });
    return message.createReply(OpcDBusInterfaces::introspection(interfaces, children));
}

// Called after the client's entry is in the tables. If the client has already gone, releaseOwner()
// then finds the entry and removes it; called earlier, it would find nothing.
void OpcDBusServer::watch(const QString &owner)
{
    // The watcher belongs to this object's thread.
    QMetaObject::invokeMethod(
        this, [this, owner] { m_watcher->addWatchedService(owner); }, Qt::QueuedConnection);
    // A client that left before the watch was set causes no signal, so its presence is asked for
    // directly.
    if (!m_connection.interface()->isServiceRegistered(owner))
        releaseOwner(owner);
}

// Runs on the watcher's signal or, through watch(), on a worker thread. A second run for the same
// owner finds no entries and a lock count of 0, so it releases nothing twice.
void OpcDBusServer::releaseOwner(const QString &owner)
{
    QList<std::shared_ptr<OpcServerInterface>> servers;
    QList<std::shared_ptr<OpcGroupInterface>> groups;
    int locks = 0;
    {
        QMutexLocker locker(&m_lock);
        // The pointers are copied out before their entries are erased, so that no destructor runs
        // under m_lock.
        for (auto it = m_servers.begin(); it != m_servers.end();) {
            if (it->owner == owner) {
                servers.append(it->server);
                it = m_servers.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = m_groups.begin(); it != m_groups.end();) {
            if (it->owner == owner) {
                groups.append(it->group);
                it = m_groups.erase(it);
            } else {
                ++it;
            }
        }
        // take() removes the count and returns 0 for a client that never called LockServer.
        locks = m_locks.take(owner);
    }
    // One call per lock the client left behind: with a count of 2 the handler is called twice with
    // false.
    for (int i = 0; m_lockHandler && i < locks; ++i)
        m_lockHandler(false);
    if (!servers.isEmpty() || !groups.isEmpty())
        qCDebug(lcOpc) << "client" << owner << "left; released" << servers.size() << "server and"
                       << groups.size() << "group objects";
    // The objects end here, outside the lock.
    groups.clear();
    servers.clear();
    if (m_watcher)
        QMetaObject::invokeMethod(
            this, [this, owner] { m_watcher->removeWatchedService(owner); }, Qt::QueuedConnection);
}

bool OpcDBusServer::handleMessage(const QDBusMessage &message, const QDBusConnection &)
{
    // Ping and GetMachineId are answered by the bus library.
    if (message.type() != QDBusMessage::MethodCallMessage
        || message.interface() == QLatin1String("org.freedesktop.DBus.Peer"))
        return false;
    // Keeps QtDBus from sending a reply of its own when this method returns; dispatch() sends the
    // real one later from its worker.
    message.setDelayedReply(true);
    // The lambda keeps its own copy of the message, since the caller's reference ends with this
    // call. Calls of one client can run side by side, so they may also finish in another order
    // than they came.
    m_pool.start([this, message] { dispatch(message); });
    return true;
}

void OpcDBusServer::dispatch(const QDBusMessage &message)
{
    const QString path = message.path();
    const QString sender = message.service();
    QDBusMessage reply;
    // Handled ahead of the object lookup, because the interface lists that checkCall() consults
    // leave Introspectable out.
    if (message.member() == QLatin1String("Introspect")
        && (message.interface().isEmpty() || message.interface() == IntrospectableInterface)) {
        reply = message.signature().isEmpty()
            ? introspection(message)
            : message.createErrorReply(QDBusError::InvalidArgs, message.signature());
    } else if (path == OpcDBus::ClassObjectPath) {
        reply = callClassObject(message);
    } else {
        std::shared_ptr<OpcServerInterface> server;
        std::shared_ptr<OpcGroupInterface> group;
        QString owner;
        {
            // Copying the shared pointer under the lock keeps the object alive for the whole call,
            // even if a Release or the client's departure removes the entry meanwhile. The call
            // itself runs unlocked, so a slow one does not block the tables.
            QMutexLocker locker(&m_lock);
            if (m_servers.contains(path)) {
                owner = m_servers[path].owner;
                server = m_servers[path].server;
            } else if (m_groups.contains(path)) {
                owner = m_groups[path].owner;
                group = m_groups[path].group;
            }
        }
        // An unknown path is told apart from a foreign one: the first gives UnknownObject, the
        // second AccessDenied.
        if (!server && !group) {
            reply = message.createErrorReply(
                QDBusError::UnknownObject, QStringLiteral("No object at %1").arg(path));
        } else if (owner != sender) {
            // Each client reaches its own objects only.
            reply = message.createErrorReply(
                QDBusError::AccessDenied, QStringLiteral("%1 belongs to another client").arg(path));
        } else if (server) {
            reply = callServer(message, server);
        } else {
            reply = callGroup(message, group);
        }
    }
    m_connection.send(reply);
}

QDBusMessage OpcDBusServer::callClassObject(const QDBusMessage &message)
{
    if (const QDBusMessage refused = checkCall(message, ClassObjectInterfaces);
        refused.type() == QDBusMessage::ErrorMessage)
        return refused;
    const QString member = message.member();
    const QString owner = message.service();
    if (member == QLatin1String("CreateInstance")) {
        // The factory runs before the lock is taken, so creating a server does not hold up other
        // calls. An unset factory and one that returns null end in the same Failed reply.
        std::shared_ptr<OpcServerInterface> server = m_factory ? m_factory() : nullptr;
        if (!server)
            return message.createErrorReply(
                QDBusError::Failed, QStringLiteral("The server object cannot be created."));
        QString path;
        {
            QMutexLocker locker(&m_lock);
            // Servers and groups draw from one counter that is never set back, so a path is not
            // used again while this object lives. Starting at 1, the first server is S1 and a
            // group added next is S1/G2.
            path = OpcDBus::ClassObjectPath + QStringLiteral("/S%1").arg(m_nextId++);
            m_servers.insert(path, ServerEntry { owner, server });
        }
        watch(owner);
        return message.createReply(var(QDBusObjectPath(path)));
    }
    if (member == QLatin1String("LockServer")) {
        const bool lock = message.arguments().at(0).toBool();
        bool apply = true;
        {
            QMutexLocker locker(&m_lock);
            // Creates the count at 0 on a client's first call.
            int &count = m_locks[owner];
            if (lock)
                ++count;
            else if (count > 0)
                --count;
            else
                apply = false;
        }
        if (apply && m_lockHandler)
            m_lockHandler(lock);
        watch(owner);
        return message.createReply();
    }
    return message.createErrorReply(QDBusError::UnknownMethod, member);
}

// Gives a group its path. A group that this client already reaches keeps the path it has, so
// asking twice for the same group object yields one entry. Takes m_lock itself, so the caller must
// not hold it.
QString OpcDBusServer::exportGroup(
    const QString &owner, const QString &serverPath, const std::shared_ptr<OpcGroupInterface> &group)
{
    QMutexLocker locker(&m_lock);
    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it) {
        if (it->group == group && it->owner == owner)
            return it.key();
    }
    const QString path = serverPath + QStringLiteral("/G%1").arg(m_nextId++);
    m_groups.insert(path, GroupEntry { owner, serverPath, group });
    return path;
}

// Branches on the member name once checkCall() has accepted name and argument types, so the
// indexes into the argument list follow the interface description.
QDBusMessage OpcDBusServer::callServer(
    const QDBusMessage &message, const std::shared_ptr<OpcServerInterface> &server)
{
    if (const QDBusMessage refused = checkCall(message, ServerInterfaces);
        refused.type() == QDBusMessage::ErrorMessage)
        return refused;
    const QString member = message.member();
    const QVariantList a = message.arguments();
    const QString path = message.path();

    if (member == QLatin1String("AddGroup")) {
        // An optional argument takes two places, a flag and a value, because D-Bus has no null.
        // With a[4] false, a[5] is ignored and nullopt is passed. The deadband arrives as a
        // double, as D-Bus has no single-precision type.
        const auto r = server->addGroup(a[0].toString(), a[1].toBool(), a[2].toUInt(), a[3].toUInt(),
            a[4].toBool() ? std::optional<qint32>(a[5].toInt()) : std::nullopt,
            a[6].toBool() ? std::optional<float>(float(a[7].toDouble())) : std::nullopt, a[8].toUInt());
        // An object path may not be empty on D-Bus, so "/" stands for no group; the reason is in
        // the result code.
        const QString groupPath
            = r.group ? exportGroup(message.service(), path, r.group) : QStringLiteral("/");
        return message.createReply(
            { r.result, r.serverHandle, r.revisedUpdateRate, var(QDBusObjectPath(groupPath)) });
    }
    if (member == QLatin1String("GetGroupByName")) {
        const auto r = server->groupByName(a[0].toString());
        const QString groupPath
            = r.group ? exportGroup(message.service(), path, r.group) : QStringLiteral("/");
        return message.createReply({ r.result, var(QDBusObjectPath(groupPath)) });
    }
    if (member == QLatin1String("GetStatus")) {
        // The status is fetched once, so that the values in the reply belong to the same moment.
        const ServerStatus s = server->status();
        return message.createReply({ OpcDBus::toDBusTime(s.startTime), OpcDBus::toDBusTime(s.currentTime),
            OpcDBus::toDBusTime(s.lastUpdateTime), s.serverState, s.groupCount, s.bandWidth,
            var(s.majorVersion), var(s.minorVersion), var(s.buildNumber), s.vendorInfo });
    }
    if (member == QLatin1String("RemoveGroup"))
        return message.createReply(server->removeGroup(a[0].toUInt(), a[1].toBool()));
    if (member == QLatin1String("CreateGroupEnumerator"))
        return message.createReply(server->createGroupEnumerator(a[0].toUInt()));
    if (member == QLatin1String("GetErrorString")) {
        const auto r = server->errorString(a[0].toInt(), a[1].toUInt());
        return message.createReply({ r.result, r.text });
    }
    if (member == QLatin1String("SetLocaleID"))
        return message.createReply(server->setLocaleId(a[0].toUInt()));
    if (member == QLatin1String("GetLocaleID"))
        return message.createReply(server->localeId());
    if (member == QLatin1String("QueryAvailableLocaleIDs"))
        return message.createReply(var(server->availableLocaleIds()));
    if (member == QLatin1String("GetCommonErrorString")) {
        const auto r = server->commonErrorString(a[0].toInt());
        return message.createReply({ r.result, r.text });
    }
    if (member == QLatin1String("SetClientName"))
        return message.createReply(server->setClientName(a[0].toString()));
    if (member == QLatin1String("QueryAvailableProperties")) {
        const auto r = server->queryAvailableProperties(a[0].toString());
        QList<OpcDBus::Property> list;
        for (const ItemProperty &p : r.properties)
            list.append(OpcDBus::Property { p.id, p.description, p.dataType });
        return message.createReply({ r.result, var(list) });
    }
    if (member == QLatin1String("GetItemProperties")) {
        // An array arrives as a packed QDBusArgument, which qdbus_cast unpacks; a plain QVariant
        // conversion to a list would not.
        const auto r = server->itemProperties(a[0].toString(), qdbus_cast<QList<quint32>>(a[1]));
        return message.createReply({ r.result, var(OpcDBus::toDBus(r.values)), var(r.errors) });
    }
    if (member == QLatin1String("LookupItemIDs")) {
        const auto r = server->lookupItemIds(a[0].toString(), qdbus_cast<QList<quint32>>(a[1]));
        return message.createReply({ r.result, r.itemIds, var(r.errors) });
    }
    if (member == QLatin1String("QueryOrganization"))
        return message.createReply(server->queryOrganization());
    if (member == QLatin1String("ChangeBrowsePosition"))
        return message.createReply(server->changeBrowsePosition(a[0].toUInt(), a[1].toString()));
    if (member == QLatin1String("BrowseOPCItemIDs")) {
        // QVariant has no accessor for 16-bit numbers, so the third argument is read as quint32
        // and narrowed.
        const auto r
            = server->browseItemIds(a[0].toUInt(), a[1].toString(), quint16(a[2].toUInt()), a[3].toUInt());
        return message.createReply({ r.result, r.strings });
    }
    if (member == QLatin1String("GetItemID")) {
        const auto r = server->itemId(a[0].toString());
        return message.createReply({ r.result, r.text });
    }
    if (member == QLatin1String("BrowseAccessPaths")) {
        const auto r = server->browseAccessPaths(a[0].toString());
        return message.createReply({ r.result, r.strings });
    }
    if (member == QLatin1String("Advise")) {
        // The client names only a path. The proxy pairs it with the caller's own bus name, so
        // callbacks go to the client that asked for them.
        const QString sinkPath = qdbus_cast<QDBusObjectPath>(a[0]).path();
        const auto r = server->adviseShutdown(
            std::make_shared<OpcDBusShutdownProxy>(m_connection, message.service(), sinkPath));
        return message.createReply({ r.result, r.cookie });
    }
    // What falls through the tests below this point is taken as Release, as checkCall() has
    // refused unknown names. A member added to the interface description needs a branch above, or
    // calling it would end the object.
    if (member == QLatin1String("Unadvise"))
        return message.createReply(server->unadviseShutdown(a[0].toUInt()));
    // Release
    std::shared_ptr<OpcServerInterface> released;
    {
        QMutexLocker locker(&m_lock);
        // Only the server's entry goes. Groups exported below it have entries of their own and
        // stay reachable until they are released or the client leaves. If two Release calls
        // overlap, the second takes an empty entry and still succeeds.
        released = m_servers.take(path).server;
    }
    // Drops the table's reference outside the lock. dispatch() holds another for the running call,
    // so the object outlives this method.
    released.reset();
    return message.createReply();
}

QDBusMessage OpcDBusServer::callGroup(
    const QDBusMessage &message, const std::shared_ptr<OpcGroupInterface> &group)
{
    // Both interfaces of a group are accepted here and the branches below look at the member name
    // alone, so a name must not mean different things in the two.
    if (const QDBusMessage refused = checkCall(message, GroupInterfaces);
        refused.type() == QDBusMessage::ErrorMessage)
        return refused;
    const QString member = message.member();
    const QVariantList a = message.arguments();
    const QString path = message.path();
    // These helpers unpack the argument at an index on demand; each branch picks the ones that fit
    // its signature.
    const auto handles = [&](int i) { return qdbus_cast<QList<quint32>>(a[i]); };
    const auto values = [&](int i) { return OpcDBus::fromDBus(qdbus_cast<QList<OpcDBus::Value>>(a[i])); };
    const auto defs = [&](int i) {
        QList<ItemDef> list;
        for (const OpcDBus::ItemDef &d : qdbus_cast<QList<OpcDBus::ItemDef>>(a[i]))
            list.append(OpcDBus::fromDBus(d));
        return list;
    };
    // The common reply of the calls that act on a list of items: the overall result, then the list
    // of item errors.
    const auto errors = [&](const Errors &e) { return message.createReply({ e.result, var(e.errors) }); };

    if (member == QLatin1String("AddItems")) {
        const AddItemsResult r = group->addItems(defs(0));
        QList<OpcDBus::ItemResult> items;
        for (const ItemResult &i : r.items)
            items.append(OpcDBus::ItemResult { i.serverHandle, i.canonicalType, i.accessRights });
        return message.createReply({ r.result, var(items), var(r.errors) });
    }
    if (member == QLatin1String("ValidateItems"))
        return message.createReply(group->validateItems(defs(0)));
    if (member == QLatin1String("RemoveItems"))
        return errors(group->removeItems(handles(0)));
    if (member == QLatin1String("SetActiveState"))
        return errors(group->setActiveState(handles(0), a[1].toBool()));
    if (member == QLatin1String("SetClientHandles"))
        return errors(group->setClientHandles(handles(0), handles(1)));
    if (member == QLatin1String("SetDatatypes"))
        return errors(group->setDatatypes(handles(0), qdbus_cast<QList<quint16>>(a[1])));
    if (member == QLatin1String("CreateEnumerator")) {
        QList<OpcDBus::ItemAttributes> list;
        for (const ItemAttributes &attr : group->itemAttributes())
            list.append(OpcDBus::toDBus(attr));
        return message.createReply(var(list));
    }
    if (member == QLatin1String("GetState")) {
        const GroupState s = group->state();
        return message.createReply({ s.updateRate, s.active, s.name, s.timeBias, double(s.percentDeadband),
            s.locale, s.clientHandle, s.serverHandle });
    }
    if (member == QLatin1String("SetState")) {
        // Six pairs of flag and value, at a[0] to a[11]. With a[0] true and a[1] 500, the group is
        // given a rate of 500; a false flag passes nullopt whatever value follows it.
        const auto r = group->setState(a[0].toBool() ? std::optional<quint32>(a[1].toUInt()) : std::nullopt,
            a[2].toBool() ? std::optional<bool>(a[3].toBool()) : std::nullopt,
            a[4].toBool() ? std::optional<qint32>(a[5].toInt()) : std::nullopt,
            a[6].toBool() ? std::optional<float>(float(a[7].toDouble())) : std::nullopt,
            a[8].toBool() ? std::optional<quint32>(a[9].toUInt()) : std::nullopt,
            a[10].toBool() ? std::optional<quint32>(a[11].toUInt()) : std::nullopt);
        return message.createReply({ r.result, r.revisedUpdateRate });
    }
    if (member == QLatin1String("SetName"))
        return message.createReply(group->setName(a[0].toString()));
    if (member == QLatin1String("CloneGroup")) {
        const auto r = group->cloneGroup(a[0].toString());
        QString serverPath;
        {
            // The block ends before exportGroup() is called, which locks the same non-recursive
            // mutex and would otherwise deadlock.
            QMutexLocker locker(&m_lock);
            serverPath = m_groups.value(path).serverPath;
        }
        // A clone is placed beside its original, not below it: one made from S1/G2 gets a path
        // such as S1/G3.
        const QString clonePath
            = r.group ? exportGroup(message.service(), serverPath, r.group) : QStringLiteral("/");
        return message.createReply({ r.result, var(QDBusObjectPath(clonePath)) });
    }
    if (member == QLatin1String("GetPublicState"))
        return message.createReply(group->isPublic());
    if (member == QLatin1String("MoveToPublic"))
        return message.createReply(group->moveToPublic());
    if (member == QLatin1String("Read")) {
        const ReadResult r = group->read(a[0].toUInt(), handles(1));
        QList<OpcDBus::ItemValue> items;
        for (const Opc::ItemValue &v : r.items)
            items.append(OpcDBus::toDBus(v));
        return message.createReply({ r.result, var(items), var(r.errors) });
    }
    if (member == QLatin1String("Write"))
        return errors(group->write(handles(0), values(1)));
    // An AsyncResult has two ids and the reply carries one: the transaction id for the calls
    // ending in 10, the cancel id for the others.
    const auto async = [&](const AsyncResult &r, bool transaction) {
        return message.createReply({ r.result, transaction ? r.transactionId : r.cancelId, var(r.errors) });
    };
    if (member == QLatin1String("Read10"))
        return async(group->asyncRead10(a[0].toUInt(), a[1].toUInt(), handles(2)), true);
    if (member == QLatin1String("Write10"))
        return async(group->asyncWrite10(a[0].toUInt(), handles(1), values(2)), true);
    if (member == QLatin1String("Refresh10"))
        return async(group->refresh10(a[0].toUInt(), a[1].toUInt()), true);
    if (member == QLatin1String("Cancel10"))
        return message.createReply(group->cancel10(a[0].toUInt()));
    if (member == QLatin1String("AsyncRead"))
        return async(group->asyncRead(a[0].toUInt(), handles(1)), false);
    if (member == QLatin1String("AsyncWrite"))
        return async(group->asyncWrite(a[0].toUInt(), handles(1), values(2)), false);
    if (member == QLatin1String("Refresh2"))
        return async(group->refresh2(a[0].toUInt(), a[1].toUInt()), false);
    if (member == QLatin1String("Cancel2"))
        return message.createReply(group->cancel2(a[0].toUInt()));
    if (member == QLatin1String("SetEnable"))
        return message.createReply(group->setEnable(a[0].toBool()));
    if (member == QLatin1String("GetEnable"))
        return message.createReply(group->enable());
    if (member == QLatin1String("Advise")) {
        const QString sinkPath = qdbus_cast<QDBusObjectPath>(a[0]).path();
        const auto r = group->advise(
            std::make_shared<OpcDBusCallbackProxy>(m_connection, message.service(), sinkPath));
        return message.createReply({ r.result, r.cookie });
    }
    if (member == QLatin1String("Unadvise"))
        return message.createReply(group->unadvise(a[0].toUInt()));
    // Passing nullptr asks only whether the member exists; its types were compared by checkCall().
    // As in callServer(), what remains after this test is Release.
    if (OpcDBusInterfaces::inSignature(OpcDBus::DataObjectInterface, member, nullptr))
        return callDataObject(message, group);
    // Release
    std::shared_ptr<OpcGroupInterface> released;
    {
        QMutexLocker locker(&m_lock);
        // The table gives up its reference, while a call still running on this group in another
        // worker keeps its own.
        released = m_groups.take(path).group;
    }
    released.reset();
    return message.createReply();
}

// Reached from callGroup() alone, after checkCall(), so the arguments are known to fit the member.
QDBusMessage OpcDBusServer::callDataObject(
    const QDBusMessage &message, const std::shared_ptr<OpcGroupInterface> &group)
{
    const QString member = message.member();
    const QVariantList a = message.arguments();
    // Unpacks the first argument only when called, since not every member here has one.
    const auto format = [&] { return qdbus_cast<FormatEtc>(a[0]); };
    if (member == QLatin1String("GetData")) {
        const DataResult r = group->getData(format());
        return message.createReply({ r.result, r.stream });
    }
    if (member == QLatin1String("QueryGetData"))
        return message.createReply(group->queryGetData(format()));
    if (member == QLatin1String("DAdvise")) {
        const QString sinkPath = qdbus_cast<QDBusObjectPath>(a[2]).path();
        const auto r = group->dAdvise(format(), a[1].toUInt(),
            std::make_shared<OpcDBusAdviseProxy>(m_connection, message.service(), sinkPath));
        return message.createReply({ r.result, r.cookie });
    }
    if (member == QLatin1String("DUnadvise"))
        return message.createReply(group->dUnadvise(a[0].toUInt()));
    if (member == QLatin1String("EnumDAdvise")) {
        const auto r = group->enumDAdvise();
        QList<OpcDBus::StatData> list;
        for (const OpcGroupInterface::StatData &advise : r.advises) {
            // The group knows its sinks by their general type, so the cast recovers the object
            // path the client gave in DAdvise. A sink of another kind is listed as "/".
            const auto *proxy = dynamic_cast<const OpcDBusAdviseProxy *>(advise.sink.get());
            list.append(OpcDBus::StatData { advise.format, advise.advf,
                QDBusObjectPath(proxy ? proxy->path() : QStringLiteral("/")), advise.connection });
        }
        return message.createReply({ r.result, var(list) });
    }
    // GetDataHere, GetCanonicalFormatEtc, SetData, EnumFormatEtc
    return message.createReply(E_NOTIMPL);
}

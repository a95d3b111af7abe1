/*
 * Holds one client connection to an OPC server and carries the D-Bus calls of the groups and
 * items. connectToServer() has the server create an object, remembers its path and the server's
 * unique name, and exports a sink for callbacks; a non-empty server path is what counts as
 * connected. Requests go out through call(), which records transport errors, while check() records
 * failed OPC results inside replies that did arrive. Data changes come back from the sink through
 * deliverDataChange() to the group with the matching client handle. The busy-wait settings are
 * shared by the whole program and guarded by one mutex.
 */
#include "OPCServer.h"

#include "OPCBrowser.h"
#include "OPCGroup.h"
#include "OPCGroups.h"
#include "OpcDBusClientSink.h"
#include "OpcDBusTypes.h"
#include "OpcLogging.h"

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <QTimer>
#include <atomic>

namespace OpcClient
{

using namespace Opc;

namespace
{
// Shared by all OPCServer objects, so that two of them on the same bus connection do not export
// their sinks at the same path.
std::atomic<int> nextSink { 1 };
}

OPCServer::OPCServer(QObject *parent)
    : QObject(parent)
    , m_bus(QString())
    , m_groups(new OPCGroups(this))
{
    // The D-Bus types must be registered before the first call that packs or unpacks them.
    OpcDBus::registerTypes();
}

OPCServer::~OPCServer()
{
    // The groups are child objects, destroyed only later by QObject's destructor, so they can
    // still be removed from the server here.
    disconnectFromServer();
}

// A success leaves the last error as it was, so an earlier failure stays readable until the next
// connectToServer(). The code is printed as eight hex digits: a failed hr of -2147467259 reads
// 0x80004005.
bool OPCServer::check(HResult hr, const QString &what)
{
    if (succeeded(hr))
        return true;
    m_lastError = hr;
    m_lastErrorString
        = QStringLiteral("%1 failed with 0x%2").arg(what).arg(quint32(hr), 8, 16, QLatin1Char('0'));
    return false;
}

namespace
{
QMutex busyLock;
int theBusyWait = 0;
QString theBusyMessage;
OPCServer::BusyHandler theBusyHandler;
} // namespace

int OPCServer::busyWait()
{
    QMutexLocker locker(&busyLock);
    return theBusyWait;
}

void OPCServer::setBusyWait(int milliseconds)
{
    QMutexLocker locker(&busyLock);
    theBusyWait = milliseconds;
}

QString OPCServer::busyMessage()
{
    QMutexLocker locker(&busyLock);
    return theBusyMessage;
}

void OPCServer::setBusyMessage(const QString &message)
{
    QMutexLocker locker(&busyLock);
    theBusyMessage = message;
}

void OPCServer::setBusyHandler(BusyHandler handler)
{
    QMutexLocker locker(&busyLock);
    theBusyHandler = std::move(handler);
}

QDBusMessage OPCServer::call(
    const QString &path, const QString &interface, const QString &member, const QVariantList &arguments)
{
    // The unique name is used once it is known; only the first call of a connection goes to the
    // well-known name.
    QDBusMessage message
        = QDBusMessage::createMethodCall(m_owner.isEmpty() ? m_service : m_owner, path, interface, member);
    message.setArguments(arguments);
    const int wait = busyWait();
    QDBusMessage reply;
    if (wait <= 0) {
        // Without a busy wait the thread simply blocks, and no events are handled until the reply
        // or the timeout.
        reply = m_bus.call(message, QDBus::Block, m_timeout);
    } else {
        QDBusPendingCall pending = m_bus.asyncCall(message, m_timeout);
        QElapsedTimer elapsed;
        elapsed.start();
        bool told = false;
        // Each pass sleeps in a local event loop until the reply arrives or, before the handler
        // has been told, the rest of the wait is over. Queued events run meanwhile, including data
        // changes, so state may change during a call.
        while (!pending.isFinished()) {
            QEventLoop loop;
            QDBusPendingCallWatcher watcher(pending);
            connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
            // If the wait is 3000 ms and the loop wakes after 2990, the next timer runs for 10.
            // Once told, only the end of the call wakes the loop; a timeout ends it too, with an
            // error reply.
            if (!told)
                QTimer::singleShot(qMax<qint64>(0, wait - elapsed.elapsed()), &loop, &QEventLoop::quit);
            if (!pending.isFinished())
                loop.exec(QEventLoop::ExcludeUserInputEvents);
            if (!pending.isFinished() && !told && elapsed.elapsed() >= wait) {
                told = true;
                BusyHandler handler;
                QString text;
                {
                    // The handler is copied and run outside the lock, since it may itself call the
                    // busy functions, which take the same non-recursive mutex.
                    QMutexLocker locker(&busyLock);
                    handler = theBusyHandler;
                    text = theBusyMessage;
                }
                if (handler)
                    handler(text);
                else
                    qCWarning(lcOpc).noquote() << text;
            }
        }
        reply = pending.reply();
    }
    if (reply.type() == QDBusMessage::ErrorMessage) {
        m_lastError = E_FAIL;
        m_lastErrorString = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
        qCWarning(lcOpc).noquote() << member << "failed:" << m_lastErrorString;
    }
    return reply;
}

bool OPCServer::connectToServer(const QString &progId, const QDBusConnection &bus)
{
    disconnectFromServer();
    m_bus = bus;
    // Reset after the disconnect, so that errors from closing the old connection are not taken for
    // errors of this one.
    m_lastError = S_OK;
    m_lastErrorString.clear();
    if (!m_bus.isConnected()) {
        check(E_FAIL, QStringLiteral("Connecting to the bus"));
        // Replaces the general text that check() has just set with the bus's own reason.
        m_lastErrorString = m_bus.lastError().message();
        return false;
    }
    // A versioned ProgID names the same server.
    m_service = progId;
    // Only a trailing dot and digits are cut: "Orv.KorvelServer.1" becomes "Orv.KorvelServer", and
    // a name without a number stays as it is.
    m_service.remove(QRegularExpression(QStringLiteral("\\.\\d+$")));
    m_owner.clear();
    // The call to the well-known name starts a registered server that is not
    // running; from then on every call goes to its unique name.
    const QDBusMessage reply
        = call(OpcDBus::ClassObjectPath, OpcDBus::ClassObjectInterface, QStringLiteral("CreateInstance"), {});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return false;
    m_owner = reply.service();
    // If the reply names no sender, the bus is asked who owns the well-known name. The sink
    // compares incoming calls with this owner.
    if (m_owner.isEmpty())
        m_owner = m_bus.interface()->serviceOwner(m_service);
    // From here on isConnected() is true, so a later failure has to go through
    // disconnectFromServer() to release the server object.
    m_serverPath = qdbus_cast<QDBusObjectPath>(reply.arguments().at(0)).path();
    m_sinkPath = QStringLiteral("/Orv/OpcClient/C%1").arg(nextSink++);
    m_sink = new OpcDBusClientSink(this);
    if (!m_bus.registerVirtualObject(m_sinkPath, m_sink)) {
        check(E_FAIL, QStringLiteral("Exporting the callback object"));
        disconnectFromServer();
        return false;
    }
    return true;
}

// Can be called at any time, also when not connected or half connected. The groups, the shutdown
// advise and the release need the server path, so it is cleared after them.
void OPCServer::disconnectFromServer()
{
    if (!m_serverPath.isEmpty()) {
        m_groups->removeAll();
        unadviseShutdown();
        call(m_serverPath, OpcDBus::ServerInterface, QStringLiteral("Release"), {});
        m_serverPath.clear();
    }
    if (m_sink) {
        m_bus.unregisterObject(m_sinkPath);
        delete m_sink;
        m_sink = nullptr;
    }
    // Cleared last: with an empty owner, call() would fall back to the well-known name and might
    // reach or start another server process.
    m_owner.clear();
}

std::unique_ptr<OPCBrowser> OPCServer::createBrowser()
{
    if (!isConnected()) {
        check(E_FAIL, QStringLiteral("CreateBrowser"));
        return nullptr;
    }
    return std::make_unique<OPCBrowser>(this);
}

bool OPCServer::adviseShutdown()
{
    // A cookie other than 0 means the sink is already advised, so a second call does not register
    // it twice.
    if (m_shutdownCookie != 0)
        return true;
    const QDBusMessage reply = call(m_serverPath, OpcDBus::ServerInterface, QStringLiteral("Advise"),
        { QVariant::fromValue(QDBusObjectPath(m_sinkPath)) });
    if (reply.type() != QDBusMessage::ReplyMessage
        || !check(reply.arguments().value(0).toInt(), QStringLiteral("Advise")))
        return false;
    m_shutdownCookie = reply.arguments().value(1).toUInt();
    return true;
}

bool OPCServer::unadviseShutdown()
{
    if (m_shutdownCookie == 0)
        return true;
    const QDBusMessage reply
        = call(m_serverPath, OpcDBus::ServerInterface, QStringLiteral("Unadvise"), { m_shutdownCookie });
    // Forgotten whatever the server answered, so the next adviseShutdown() makes a new
    // registration.
    m_shutdownCookie = 0;
    return reply.type() == QDBusMessage::ReplyMessage
        && check(reply.arguments().value(0).toInt(), QStringLiteral("Unadvise"));
}

ServerStatus OPCServer::serverStatus()
{
    ServerStatus s;
    const QDBusMessage reply = call(m_serverPath, OpcDBus::ServerInterface, QStringLiteral("GetStatus"), {});
    const QVariantList a = reply.arguments();
    // Without a complete answer of ten values the caller gets a default ServerStatus; lastError()
    // tells of a failed call.
    if (reply.type() != QDBusMessage::ReplyMessage || a.size() != 10)
        return s;
    s.startTime = OpcDBus::fromDBusTime(a[0].toLongLong());
    s.currentTime = OpcDBus::fromDBusTime(a[1].toLongLong());
    s.lastUpdateTime = OpcDBus::fromDBusTime(a[2].toLongLong());
    s.serverState = a[3].toUInt();
    s.groupCount = a[4].toUInt();
    s.bandWidth = a[5].toUInt();
    s.majorVersion = quint16(a[6].toUInt());
    s.minorVersion = quint16(a[7].toUInt());
    s.buildNumber = quint16(a[8].toUInt());
    s.vendorInfo = a[9].toString();
    return s;
}

void OPCServer::deliverDataChange(
    quint32 transactionId, quint32 groupClientHandle, const QList<Opc::ItemValue> &items)
{
    // A change for a group that has been removed meanwhile finds no match and is dropped.
    if (OPCGroup *group = m_groups->byClientHandle(groupClientHandle))
        group->deliver(transactionId, items);
}

} // namespace OpcClient

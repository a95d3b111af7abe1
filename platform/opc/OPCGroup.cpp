/*
 * Turns the methods of a group into D-Bus calls on the server's group object at m_path, and keeps
 * a local copy of the state the server has confirmed. Calls go through OPCServer, and most results
 * are also passed to its check() with the operation's name. There are two separate ways to receive
 * changes: setIsSubscribed(), whose connection number is kept in m_cookie, and dataAdvise(), whose
 * number the caller keeps and passes to the 1.0 requests. Reports for the subscription come back
 * through deliver(), which emits dataChange(). A reply that is a D-Bus error or has the wrong
 * shape becomes E_FAIL or false.
 */
#include "OPCGroup.h"

#include "OPCItems.h"
#include "OPCServer.h"
#include "OpcDBusTypes.h"

#include <QDBusObjectPath>

namespace OpcClient
{

using namespace Opc;

OPCGroup::OPCGroup(OPCServer *server, const QString &path, const QString &name, quint32 serverHandle,
    quint32 clientHandle, bool active, int updateRate, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_path(path)
    , m_name(name)
    , m_serverHandle(serverHandle)
    , m_clientHandle(clientHandle)
    , m_active(active)
    , m_updateRate(updateRate)
    , m_items(new OPCItems(server, this))
{
}

OPCGroup::~OPCGroup() = default;

void OPCGroup::release()
{
    // An empty path marks a group already released, so a second call does nothing. The cookie is
    // dropped without an Unadvise, after which isSubscribed() is false. The destructor does not
    // call this.
    if (m_path.isEmpty())
        return;
    m_server->call(m_path, OpcDBus::GroupInterface, QStringLiteral("Release"), {});
    m_path.clear();
    m_cookie = 0;
}

bool OPCGroup::setIsActive(bool active)
{
    // The arguments are pairs of a flag and a value, and the flag says whether the value is to be
    // applied. Here only the second pair, the active state, is set; the zeros after a false flag
    // carry no meaning.
    const QDBusMessage reply = m_server->call(m_path, OpcDBus::GroupInterface, QStringLiteral("SetState"),
        { false, 0u, true, active, false, 0, false, 0.0, false, 0u, false, 0u });
    if (reply.type() != QDBusMessage::ReplyMessage
        || !m_server->check(reply.arguments().value(0).toInt(), QStringLiteral("SetState")))
        return false;
    // Changed only once the server has agreed, so isActive() keeps the old state after a failure.
    m_active = active;
    return true;
}

bool OPCGroup::setUpdateRate(int milliseconds)
{
    const QDBusMessage reply = m_server->call(m_path, OpcDBus::GroupInterface, QStringLiteral("SetState"),
        { true, quint32(milliseconds), false, false, false, 0, false, 0.0, false, 0u, false, 0u });
    if (reply.type() != QDBusMessage::ReplyMessage
        || !m_server->check(reply.arguments().value(0).toInt(), QStringLiteral("SetState")))
        return false;
    // The server may choose another rate than the one asked for, and returns it as the second
    // argument. If 50 is requested and 100 comes back, updateRate() gives 100.
    m_updateRate = int(reply.arguments().value(1).toUInt());
    return true;
}

bool OPCGroup::setIsSubscribed(bool subscribed)
{
    // Besides saving a call, this protects the cookie: a second Advise would overwrite it, and the
    // first connection could no longer be ended.
    if (subscribed == isSubscribed())
        return true;
    if (subscribed) {
        const QDBusMessage reply = m_server->call(m_path, OpcDBus::GroupInterface, QStringLiteral("Advise"),
            { QVariant::fromValue(QDBusObjectPath(m_server->sinkPath())) });
        if (reply.type() != QDBusMessage::ReplyMessage
            || !m_server->check(reply.arguments().value(0).toInt(), QStringLiteral("Advise")))
            return false;
        // The cookie is both the number that Unadvise needs and the mark of being subscribed, with
        // 0 meaning not subscribed.
        m_cookie = reply.arguments().value(1).toUInt();
        return true;
    }
    const QDBusMessage reply
        = m_server->call(m_path, OpcDBus::GroupInterface, QStringLiteral("Unadvise"), { m_cookie });
    // Cleared whatever the answer, so the group counts as unsubscribed even when false is
    // returned, and a repeated call returns true without asking the server again.
    m_cookie = 0;
    return reply.type() == QDBusMessage::ReplyMessage
        && m_server->check(reply.arguments().value(0).toInt(), QStringLiteral("Unadvise"));
}

ReadResult OPCGroup::syncRead(quint32 source, const QList<quint32> &serverHandles)
{
    ReadResult result;
    const QDBusMessage reply = m_server->call(m_path, OpcDBus::GroupInterface, QStringLiteral("Read"),
        { source, QVariant::fromValue(serverHandles) });
    const QVariantList a = reply.arguments();
    if (reply.type() != QDBusMessage::ReplyMessage || a.size() != 3) {
        result.result = E_FAIL;
        return result;
    }
    result.result = a[0].toInt();
    // Lists of structures arrive still marshalled, so qdbus_cast unpacks them before they are
    // converted to the client's own type.
    for (const OpcDBus::ItemValue &v : qdbus_cast<QList<OpcDBus::ItemValue>>(a[1]))
        result.items.append(OpcDBus::fromDBus(v));
    result.errors = qdbus_cast<QList<qint32>>(a[2]);
    // The answer of check() is not used: the caller gets the overall code together with the items
    // and their separate errors, also when that code is a failure.
    m_server->check(result.result, QStringLiteral("SyncRead"));
    return result;
}

Errors OPCGroup::syncWrite(const QList<quint32> &serverHandles, const QVariantList &values)
{
    Errors result;
    // Values belong to handles by position, so both lists must have the same length and order.
    const QDBusMessage reply = m_server->call(m_path, OpcDBus::GroupInterface, QStringLiteral("Write"),
        { QVariant::fromValue(serverHandles), QVariant::fromValue(OpcDBus::toDBus(values)) });
    const QVariantList a = reply.arguments();
    if (reply.type() != QDBusMessage::ReplyMessage || a.size() != 2) {
        result.result = E_FAIL;
        return result;
    }
    result.result = a[0].toInt();
    result.errors = qdbus_cast<QList<qint32>>(a[1]);
    m_server->check(result.result, QStringLiteral("SyncWrite"));
    return result;
}

namespace
{
// A Data Access 1.0 request's reply: result, transaction id, errors.
AsyncResult asyncReply(const QDBusMessage &reply)
{
    const QVariantList a = reply.arguments();
    // A failed call gets the same form as a refused request, with transaction 0 and no item
    // errors, so the three callers can pass the code straight to check().
    if (reply.type() != QDBusMessage::ReplyMessage || a.size() != 3)
        return AsyncResult { E_FAIL, 0, 0, {} };
    AsyncResult r;
    r.result = a[0].toInt();
    r.transactionId = a[1].toUInt();
    r.errors = qdbus_cast<QList<qint32>>(a[2]);
    return r;
}

QVariant formatArg(const FormatEtc &format)
{
    return QVariant::fromValue(format);
}
} // namespace

AsyncResult OPCGroup::asyncRead10(quint32 connection, quint32 source, const QList<quint32> &serverHandles)
{
    // The reply only tells whether the request was accepted, and under which transaction id; the
    // values come later. The connection must be a number obtained from dataAdvise(), not the
    // subscription's cookie.
    const AsyncResult r = asyncReply(m_server->call(m_path, OpcDBus::GroupInterface, QStringLiteral("Read10"),
        { connection, source, QVariant::fromValue(serverHandles) }));
    m_server->check(r.result, QStringLiteral("AsyncRead"));
    return r;
}

AsyncResult OPCGroup::asyncWrite10(
    quint32 connection, const QList<quint32> &serverHandles, const QVariantList &values)
{
    const AsyncResult r = asyncReply(m_server->call(m_path, OpcDBus::GroupInterface,
        QStringLiteral("Write10"),
        { connection, QVariant::fromValue(serverHandles), QVariant::fromValue(OpcDBus::toDBus(values)) }));
    m_server->check(r.result, QStringLiteral("AsyncWrite"));
    return r;
}

AsyncResult OPCGroup::refresh10(quint32 connection, quint32 source)
{
    // No handles are sent, because a refresh covers the active items of the group as a whole.
    const AsyncResult r = asyncReply(
        m_server->call(m_path, OpcDBus::GroupInterface, QStringLiteral("Refresh10"), { connection, source }));
    m_server->check(r.result, QStringLiteral("AsyncRefresh"));
    return r;
}

HResult OPCGroup::cancel10(quint32 transactionId)
{
    const QDBusMessage reply
        = m_server->call(m_path, OpcDBus::GroupInterface, QStringLiteral("Cancel10"), { transactionId });
    // The code is returned without check(), since a refusal is the expected answer here.
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toInt() : E_FAIL;
}

DataResult OPCGroup::getData(const FormatEtc &format)
{
    // Same object path as the other calls, but the data object's interface on it.
    const QDBusMessage reply = m_server->call(
        m_path, OpcDBus::DataObjectInterface, QStringLiteral("GetData"), { formatArg(format) });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return { E_FAIL, {} };
    const DataResult r { reply.arguments().at(0).toInt(), reply.arguments().at(1).toByteArray() };
    m_server->check(r.result, QStringLiteral("GetData"));
    return r;
}

HResult OPCGroup::queryGetData(const FormatEtc &format)
{
    const QDBusMessage reply = m_server->call(
        m_path, OpcDBus::DataObjectInterface, QStringLiteral("QueryGetData"), { formatArg(format) });
    // A format that is not supported is an ordinary answer to this question, so the code goes to
    // the caller without check().
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toInt() : E_FAIL;
}

AdviseResult OPCGroup::dataAdvise(const FormatEtc &format, quint32 advf)
{
    // The sink is the same callback object that setIsSubscribed() registers, but the connection
    // number is not stored in the group: isSubscribed() does not change, and the caller must keep
    // the number for dataUnadvise().
    const QDBusMessage reply = m_server->call(m_path, OpcDBus::DataObjectInterface, QStringLiteral("DAdvise"),
        { formatArg(format), advf, QVariant::fromValue(QDBusObjectPath(m_server->sinkPath())) });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return { E_FAIL, 0 };
    const AdviseResult r { reply.arguments().at(0).toInt(), reply.arguments().at(1).toUInt() };
    m_server->check(r.result, QStringLiteral("DAdvise"));
    return r;
}

HResult OPCGroup::dataUnadvise(quint32 connection)
{
    const QDBusMessage reply
        = m_server->call(m_path, OpcDBus::DataObjectInterface, QStringLiteral("DUnadvise"), { connection });
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toInt() : E_FAIL;
}

HResult OPCGroup::enumDataAdvise(QList<Advise> *advises)
{
    const QDBusMessage reply
        = m_server->call(m_path, OpcDBus::DataObjectInterface, QStringLiteral("EnumDAdvise"), {});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return E_FAIL;
    // A null list is allowed and gives just the result code. A given list is replaced, not
    // extended, but stays untouched when the call itself fails and E_FAIL is returned above.
    if (advises) {
        advises->clear();
        for (const OpcDBus::StatData &d : qdbus_cast<QList<OpcDBus::StatData>>(reply.arguments().at(1)))
            advises->append(Advise { d.format, d.advf, d.sink.path(), d.connection });
    }
    return reply.arguments().at(0).toInt();
}

void OPCGroup::deliver(quint32 transactionId, const QList<Opc::ItemValue> &items)
{
    // Splits the items into four parallel lists, where the same index means the same item:
    // handles[2], values[2], qualities[2] and stamps[2] belong together. Each pass must therefore
    // append to all four. Items are identified by client handle, and the signal is emitted for an
    // empty report too.
    QList<quint32> handles;
    QVariantList values;
    QList<quint16> qualities;
    QList<QDateTime> stamps;
    for (const Opc::ItemValue &v : items) {
        handles.append(v.clientHandle);
        values.append(v.value);
        qualities.append(v.quality);
        stamps.append(v.timeStamp);
    }
    emit dataChange(transactionId, handles, values, qualities, stamps);
}

} // namespace OpcClient

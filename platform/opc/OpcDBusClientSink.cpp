/*
 * Receives the calls a server makes on the client's exported object and passes them on to the
 * OPCServer. handleMessage() filters by interface and sender, acknowledges the call, checks member
 * and signature, and unpacks the arguments. The result is then queued to the OPCServer's thread,
 * where it becomes a signal or a data delivery to a group.
 */
#include "OpcDBusClientSink.h"

#include "OPCServer.h"
#include "OpcDBusInterfaces.h"
#include "OpcDBusTypes.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace OpcClient
{

OpcDBusClientSink::OpcDBusClientSink(OPCServer *server)
    : m_server(server)
{
}

QString OpcDBusClientSink::introspect(const QString &) const
{
    return OpcDBusInterfaces::interfaceXml(OpcDBus::CallbackInterface)
        + OpcDBusInterfaces::interfaceXml(OpcDBus::AdviseSinkInterface)
        + OpcDBusInterfaces::interfaceXml(OpcDBus::ShutdownInterface);
}

bool OpcDBusClientSink::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    const QString interface = message.interface();
    if (message.type() != QDBusMessage::MethodCallMessage
        || (interface != OpcDBus::CallbackInterface && interface != OpcDBus::AdviseSinkInterface
            && interface != OpcDBus::ShutdownInterface))
        return false;
    QPointer<OPCServer> server = m_server;
    if (!server)
        return false;
    // Data changes are taken from the connected server only.
    if (message.service() != server->serverOwner()) {
        connection.send(
            message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("Not the connected server")));
        return true;
    }
    // The reply goes out before the work, so the server does not wait for the client's slots.
    // Every path after this must return true, as the call is already answered.
    connection.send(message.createReply());
    const QString member = message.member();
    if (interface == OpcDBus::AdviseSinkInterface) {
        // The signature check guarantees that both arguments exist with the expected types before
        // they are read by index.
        if (member != QLatin1String("OnDataChange") || message.signature() != QLatin1String("(sbuiu)ay"))
            return true;
        const Opc::FormatEtc format = qdbus_cast<Opc::FormatEtc>(message.arguments().at(0));
        const QByteArray stream = message.arguments().at(1).toByteArray();
        QMetaObject::invokeMethod(
            server.data(),
            [server, format, stream] {
                // The server object may be gone by the time the queued call runs, so the guarded
                // pointer is tested again.
                if (server)
                    emit server->streamReceived(format.format, stream);
            },
            Qt::QueuedConnection);
        return true;
    }
    if (interface == OpcDBus::ShutdownInterface) {
        if (member != QLatin1String("ShutdownRequest") || message.signature() != QLatin1String("s"))
            return true;
        const QString reason = message.arguments().at(0).toString();
        QMetaObject::invokeMethod(
            server.data(),
            [server, reason] {
                if (server)
                    emit server->serverShutDown(reason);
            },
            Qt::QueuedConnection);
        return true;
    }
    // Both members carry the same five arguments and are delivered alike. The two master values,
    // a[2] and a[3], are not passed on.
    if ((member != QLatin1String("OnDataChange") && member != QLatin1String("OnReadComplete"))
        || message.signature() != QLatin1String("uuiia(u(qv)qxi)"))
        return true;
    const QVariantList a = message.arguments();
    const quint32 transactionId = a[0].toUInt();
    const quint32 groupHandle = a[1].toUInt();
    QList<Opc::ItemValue> items;
    for (const OpcDBus::ItemValue &v : qdbus_cast<QList<OpcDBus::ItemValue>>(a[4]))
        items.append(OpcDBus::fromDBus(v));
    // Delivered on the thread that owns the client objects.
    QMetaObject::invokeMethod(
        server.data(),
        [server, transactionId, groupHandle, items] {
            if (server)
                server->deliverDataChange(transactionId, groupHandle, items);
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace OpcClient

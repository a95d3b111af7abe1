#include "OpcDBusClientSink.h"

#include "OPCServer.h"
#include "OpcDBusTypes.h"

#include <QDBusConnection>
#include <QDBusMessage>

OpcDBusClientSink::OpcDBusClientSink(OPCServer *server)
    : m_server(server)
{
}

QString OpcDBusClientSink::introspect(const QString &) const
{
    return QStringLiteral("<interface name=\"%1\"/>").arg(OpcDBus::CallbackInterface);
}

bool OpcDBusClientSink::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != OpcDBus::CallbackInterface)
        return false;
    QPointer<OPCServer> server = m_server;
    if (!server)
        return false;
    // Data changes are taken from the connected server only.
    if (message.service() != server->serverOwner()) {
        connection.send(message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("Not the connected server")));
        return true;
    }
    connection.send(message.createReply());
    const QString member = message.member();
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

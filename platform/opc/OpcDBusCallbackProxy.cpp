/*
 * Turns the data callbacks of a group into one-way D-Bus calls on a client's exported object. Each
 * callback packs its arguments in the order of the D-Bus method and hands them to send(), which
 * addresses and queues the message.
 */
#include "OpcDBusCallbackProxy.h"

#include "OpcDBusTypes.h"

#include <QDBusMessage>

using namespace Opc;

OpcDBusCallbackProxy::OpcDBusCallbackProxy(
    const QDBusConnection &connection, const QString &owner, const QString &path)
    : m_connection(connection)
    , m_owner(owner)
    , m_path(path)
{
}

// S_OK means only that the message was queued; an error on the client's side is not seen here.
HResult OpcDBusCallbackProxy::send(const QString &member, const QVariantList &arguments)
{
    QDBusMessage message
        = QDBusMessage::createMethodCall(m_owner, m_path, OpcDBus::CallbackInterface, member);
    // A callback must not make the bus start a service.
    message.setAutoStartService(false);
    message.setArguments(arguments);
    return m_connection.send(message) ? S_OK : E_FAIL;
}

namespace
{
// Converts the values to their D-Bus form and wraps the list in a QVariant, as a custom type
// needs.
QVariant items(const QList<Opc::ItemValue> &values)
{
    QList<OpcDBus::ItemValue> list;
    for (const Opc::ItemValue &v : values)
        list.append(OpcDBus::toDBus(v));
    return QVariant::fromValue(list);
}
} // namespace

HResult OpcDBusCallbackProxy::onDataChange(quint32 transactionId, quint32 groupClientHandle,
    HResult masterQuality, HResult masterError, const QList<Opc::ItemValue> &values)
{
    // OpcDBusClientSink checks for exactly this order and these types, so a change here must be
    // made there too.
    return send(QStringLiteral("OnDataChange"),
        { transactionId, groupClientHandle, masterQuality, masterError, items(values) });
}

HResult OpcDBusCallbackProxy::onReadComplete(quint32 transactionId, quint32 groupClientHandle,
    HResult masterQuality, HResult masterError, const QList<Opc::ItemValue> &values)
{
    return send(QStringLiteral("OnReadComplete"),
        { transactionId, groupClientHandle, masterQuality, masterError, items(values) });
}

HResult OpcDBusCallbackProxy::onWriteComplete(quint32 transactionId, quint32 groupClientHandle,
    HResult masterError, const QList<quint32> &clientHandles, const QList<HResult> &errors)
{
    return send(QStringLiteral("OnWriteComplete"),
        { transactionId, groupClientHandle, masterError, QVariant::fromValue(clientHandles),
            QVariant::fromValue(errors) });
}

HResult OpcDBusCallbackProxy::onCancelComplete(quint32 transactionId, quint32 groupClientHandle)
{
    return send(QStringLiteral("OnCancelComplete"), { transactionId, groupClientHandle });
}

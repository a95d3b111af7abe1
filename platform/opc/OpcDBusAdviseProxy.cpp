/*
 * Forwards each data stream as a one-way OnDataChange call to the sink object a client exported.
 */
#include "OpcDBusAdviseProxy.h"

#include "OpcDBusTypes.h"

#include <QDBusMessage>

using namespace Opc;

OpcDBusAdviseProxy::OpcDBusAdviseProxy(
    const QDBusConnection &connection, const QString &owner, const QString &path)
    : m_connection(connection)
    , m_owner(owner)
    , m_path(path)
{
}

HResult OpcDBusAdviseProxy::onDataChange(const FormatEtc &format, const QByteArray &stream)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        m_owner, m_path, OpcDBus::AdviseSinkInterface, QStringLiteral("OnDataChange"));
    // Keeps the bus from starting a service just to deliver a stream.
    message.setAutoStartService(false);
    message.setArguments({ QVariant::fromValue(format), stream });
    // S_OK means the message was queued, not that the client received it.
    return m_connection.send(message) ? S_OK : E_FAIL;
}

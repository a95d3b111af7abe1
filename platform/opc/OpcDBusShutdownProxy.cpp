/*
 * Passes a shutdown request to a client's sink as a D-Bus method call, without waiting for the
 * reply.
 */
#include "OpcDBusShutdownProxy.h"

#include "OpcDBusTypes.h"

#include <QDBusMessage>

using namespace Opc;

OpcDBusShutdownProxy::OpcDBusShutdownProxy(
    const QDBusConnection &connection, const QString &owner, const QString &path)
    : m_connection(connection)
    , m_owner(owner)
    , m_path(path)
{
}

HResult OpcDBusShutdownProxy::shutdownRequest(const QString &reason)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        m_owner, m_path, OpcDBus::ShutdownInterface, QStringLiteral("ShutdownRequest"));
    // The bus must not start a program just to deliver this.
    message.setAutoStartService(false);
    message.setArguments({ reason });
    // S_OK means the message was queued, not that the client acted on it.
    return m_connection.send(message) ? S_OK : E_FAIL;
}

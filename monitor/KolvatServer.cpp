/*
 * Builds the item ids of a port, lists the server's ports, and turns a failed server call into a
 * KorvelError that browsePorts throws and the windows format for the operator.
 */
#include "KolvatServer.h"

#include "platform/opc/OPCBrowser.h"
#include "platform/opc/OPCServer.h"

namespace KolvatServer
{

QString portItemId(const QString &port, const QString &item)
{
    return QStringLiteral("comm_ports.") + port + u'.' + item;
}

KorvelError lastFailure(const OpcClient::OPCServer *server)
{
    if (!server)
        return KorvelError::fromCode(quint32(Opc::E_FAIL), QStringLiteral("No server connection."));
    // E_FAIL stands in when the last recorded code is a success, so a failure is never reported
    // under a success number.
    const Opc::HResult code = Opc::failed(server->lastError()) ? server->lastError() : Opc::E_FAIL;
    QString text = server->lastErrorString();
    if (text.isEmpty())
        text = QStringLiteral("The server did not answer.");
    return KorvelError::fromCode(quint32(code), text);
}

QString numberAndDescription(const KorvelError &failure)
{
    return QString::number(failure.code()) + u' ' + failure.text();
}

QStringList browsePorts(OpcClient::OPCServer *server)
{
    if (!server)
        throw lastFailure(server);
    const std::unique_ptr<OpcClient::OPCBrowser> browser = server->createBrowser();
    // Each step needs the one before it, and the first that fails skips the rest.
    if (!browser || !browser->moveTo({ QStringLiteral("Comm_Ports") }) || !browser->showBranches())
        throw lastFailure(server);
    return browser->names();
}

} // namespace KolvatServer

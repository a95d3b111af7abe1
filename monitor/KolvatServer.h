#pragma once

#include "common/KorvelError.h"

#include <QString>
#include <QStringList>

namespace OpcClient
{
class OPCServer;
}

// What the monitor's windows share of their exchange with KorvelServer: the
// server's name, the item ids they write, the port browse and the form in
// which a failed call is told to the operator.
namespace KolvatServer
{

inline const QString ProgId = QStringLiteral("Orv.KorvelServer");
inline const QString ServerIdItem = QStringLiteral("comm_ports.Server_ID");
inline const QString PortSettingsItem = QStringLiteral("comm_ports.Comm_Port_Settings");

// "comm_ports." + port + "." + item.
QString portItemId(const QString &port, const QString &item);

// The server's last failure as a numbered error (its result code and text).
KorvelError lastFailure(const OpcClient::OPCServer *server);
// "<number> <description>", the number as a signed decimal.
QString numberAndDescription(const KorvelError &failure);

// The names of the server's ports in the order the server lists its port
// branches. Throws the server's failure (lastFailure) when the browser
// cannot be made, moved to "Comm_Ports" or asked for the branches.
QStringList browsePorts(OpcClient::OPCServer *server);

} // namespace KolvatServer

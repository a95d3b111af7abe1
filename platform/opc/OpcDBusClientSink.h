#pragma once

#include <QDBusVirtualObject>
#include <QPointer>

// The automation-style client of the OPC server, over D-Bus.
namespace OpcClient
{

class OPCServer;

// The callback object a client exports: its groups' data callbacks, the
// advise sink of their data objects (Data Access 1.0 streams) and the
// server's shutdown sink. Only the server it connected to may call it.
class OpcDBusClientSink : public QDBusVirtualObject
{
    Q_OBJECT

public:
    explicit OpcDBusClientSink(OPCServer *server);

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QPointer<OPCServer> m_server;
};

} // namespace OpcClient

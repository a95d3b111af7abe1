#pragma once

#include "OpcShutdownCallback.h"

#include <QDBusConnection>

// A client's IOPCShutdown sink as its server object sees it.
class OpcDBusShutdownProxy : public OpcShutdownCallback
{
public:
    OpcDBusShutdownProxy(const QDBusConnection &connection, const QString &owner, const QString &path);

    Opc::HResult shutdownRequest(const QString &reason) override;

private:
    QDBusConnection m_connection;
    QString m_owner;
    QString m_path;
};

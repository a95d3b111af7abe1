#pragma once

#include "OpcAdviseSink.h"

#include <QDBusConnection>

// A client's advise sink as a group's data object sees it: each stream is
// sent to the object the client exported, without waiting for the client.
class OpcDBusAdviseProxy : public OpcAdviseSink
{
public:
    OpcDBusAdviseProxy(const QDBusConnection &connection, const QString &owner, const QString &path);

    QString path() const { return m_path; }
    Opc::HResult onDataChange(const Opc::FormatEtc &format, const QByteArray &stream) override;

private:
    QDBusConnection m_connection;
    QString m_owner;
    QString m_path;
};

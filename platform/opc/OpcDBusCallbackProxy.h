#pragma once

#include "OpcDataCallback.h"

#include <QDBusConnection>

// A client's IOPCDataCallback sink as the server sees it: each call is sent
// to the callback object that the client exported, without waiting for the
// client, so a slow client never holds up a group's update thread.
class OpcDBusCallbackProxy : public OpcDataCallback
{
public:
    OpcDBusCallbackProxy(const QDBusConnection &connection, const QString &owner, const QString &path);

    Opc::HResult onDataChange(quint32 transactionId, quint32 groupClientHandle, Opc::HResult masterQuality,
        Opc::HResult masterError, const QList<Opc::ItemValue> &items) override;
    Opc::HResult onReadComplete(quint32 transactionId, quint32 groupClientHandle, Opc::HResult masterQuality,
        Opc::HResult masterError, const QList<Opc::ItemValue> &items) override;
    Opc::HResult onWriteComplete(quint32 transactionId, quint32 groupClientHandle, Opc::HResult masterError,
        const QList<quint32> &clientHandles, const QList<Opc::HResult> &errors) override;
    Opc::HResult onCancelComplete(quint32 transactionId, quint32 groupClientHandle) override;

private:
    Opc::HResult send(const QString &member, const QVariantList &arguments);

    QDBusConnection m_connection;
    QString m_owner;
    QString m_path;
};

#pragma once

#include "OpcTypes.h"

#include <QDateTime>
#include <QObject>

// The automation-style client of the OPC server, over D-Bus.
namespace OpcClient
{

class OPCItems;
class OPCServer;

// One group of a server connection. While it is subscribed, the server's
// change reports arrive as dataChange() on the thread that owns the group.
class OPCGroup : public QObject
{
    Q_OBJECT

public:
    OPCGroup(OPCServer *server, const QString &path, const QString &name, quint32 serverHandle,
        quint32 clientHandle, bool active, int updateRate, QObject *parent = nullptr);
    ~OPCGroup() override;

    QString name() const { return m_name; }
    QString path() const { return m_path; }
    quint32 serverHandle() const { return m_serverHandle; }
    quint32 clientHandle() const { return m_clientHandle; }

    bool isActive() const { return m_active; }
    bool setIsActive(bool active);
    int updateRate() const { return m_updateRate; }
    bool setUpdateRate(int milliseconds);
    bool isSubscribed() const { return m_cookie != 0; }
    bool setIsSubscribed(bool subscribed);

    OPCItems *opcItems() const { return m_items; }

    // Source Opc::SourceCache or Opc::SourceDevice.
    Opc::ReadResult syncRead(quint32 source, const QList<quint32> &serverHandles);
    Opc::Errors syncWrite(const QList<quint32> &serverHandles, const QVariantList &values);

    // The Data Access 1.0 requests; their completions arrive as streams
    // (OPCServer::streamReceived()) at the advise numbered `connection`.
    Opc::AsyncResult asyncRead10(quint32 connection, quint32 source, const QList<quint32> &serverHandles);
    Opc::AsyncResult asyncWrite10(
        quint32 connection, const QList<quint32> &serverHandles, const QVariantList &values);
    Opc::AsyncResult refresh10(quint32 connection, quint32 source);
    // The server cannot cancel a 1.0 request: the answer is E_NOTIMPL.
    Opc::HResult cancel10(quint32 transactionId);

    // The group's Data Access 1.0 data object; dataAdvise() registers the
    // server connection's callback object as the advise sink.
    Opc::DataResult getData(const Opc::FormatEtc &format);
    Opc::HResult queryGetData(const Opc::FormatEtc &format);
    Opc::AdviseResult dataAdvise(const Opc::FormatEtc &format, quint32 advf = 0);
    Opc::HResult dataUnadvise(quint32 connection);
    struct Advise {
        Opc::FormatEtc format;
        quint32 advf = 0;
        QString sinkPath;
        quint32 connection = 0;
    };
    Opc::HResult enumDataAdvise(QList<Advise> *advises);

    // Releases the server's group object (the collection calls it).
    void release();

signals:
    void dataChange(quint32 transactionId, const QList<quint32> &clientHandles, const QVariantList &values,
        const QList<quint16> &qualities, const QList<QDateTime> &timeStamps);

private:
    friend class OPCServer;
    void deliver(quint32 transactionId, const QList<Opc::ItemValue> &items);

    OPCServer *m_server;
    QString m_path;
    QString m_name;
    quint32 m_serverHandle;
    quint32 m_clientHandle;
    bool m_active;
    int m_updateRate;
    quint32 m_cookie = 0;
    OPCItems *m_items;
};

} // namespace OpcClient

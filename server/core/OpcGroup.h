#pragma once

#include "OKorvelServerTag.h"
#include "OpcGroupSinks.h"
#include "OpcItemTable.h"
#include "OpcRequestQueue.h"
#include "ServerLock.h"
#include "platform/opc/OpcGroupInterface.h"

#include <QMutex>
#include <atomic>
#include <memory>

class OpcServer;
class OpcUpdateThread;
class OpcWorkerPool;

// One client's group: its state (name, rate, active, handles) and the
// wiring of its four parts. The item table resolves item ids in the
// document's tree and keeps the values last sent; the update thread compares
// the items with their tags at the group's update rate; the request queue
// holds the asynchronous requests, which the document's worker pool carries
// out (each worker holds the group alive until it has finished); the sinks
// receive what changed: the client's IOPCDataCallback sinks or, without such
// sinks, the advise sinks of its Data Access 1.0 data object as streams.
class OpcGroup : public OpcGroupInterface, public std::enable_shared_from_this<OpcGroup>
{
public:
    struct Settings {
        QString name;
        bool active = true;
        quint32 updateRate = 1000;
        quint32 clientHandle = 0;
        std::optional<qint32> timeBias;
        std::optional<float> percentDeadband;
        quint32 locale = Opc::LocaleSystemDefault;
    };

    // A new group with its update thread running; the rate is raised to
    // at least MinimumRate. Its asynchronous requests run on the pool of the
    // document open at creation.
    static std::shared_ptr<OpcGroup> create(
        const std::shared_ptr<OpcServer> &server, const Settings &settings);
    ~OpcGroup() override;

    static constexpr quint32 MinimumRate = 10;

    quint32 serverHandle() const { return m_serverHandle; }
    QString name() const;
    quint32 updateRate() const { return m_updateRate.load(); }
    // RemoveGroup took the group out of its server object; the client may
    // still use it until it releases it.
    void markRemoved() { m_removed = true; }
    bool isRemoved() const { return m_removed; }

    // Sends the pending change through the IOPCDataCallback sinks, or else
    // through the data-advise sinks: S_OK when delivered, S_FALSE when there
    // was nothing to send or no sink.
    Opc::HResult sendPendingChange();

    // OpcGroupInterface
    Opc::AddItemsResult addItems(const QList<Opc::ItemDef> &items) override;
    Opc::HResult validateItems(const QList<Opc::ItemDef> &items) override;
    Opc::Errors removeItems(const QList<quint32> &serverHandles) override;
    Opc::Errors setActiveState(const QList<quint32> &serverHandles, bool active) override;
    Opc::Errors setClientHandles(
        const QList<quint32> &serverHandles, const QList<quint32> &clientHandles) override;
    Opc::Errors setDatatypes(
        const QList<quint32> &serverHandles, const QList<quint16> &requestedTypes) override;
    QList<Opc::ItemAttributes> itemAttributes() override;
    Opc::GroupState state() override;
    Opc::SetStateResult setState(std::optional<quint32> updateRate, std::optional<bool> active,
        std::optional<qint32> timeBias, std::optional<float> percentDeadband, std::optional<quint32> locale,
        std::optional<quint32> clientHandle) override;
    Opc::HResult setName(const QString &name) override;
    CloneResult cloneGroup(const QString &name) override;
    bool isPublic() override { return false; }
    Opc::HResult moveToPublic() override { return Opc::E_NOTIMPL; }
    Opc::ReadResult read(quint32 source, const QList<quint32> &serverHandles) override;
    Opc::Errors write(const QList<quint32> &serverHandles, const QVariantList &values) override;
    Opc::AsyncResult asyncRead10(
        quint32 connection, quint32 source, const QList<quint32> &serverHandles) override;
    Opc::AsyncResult asyncWrite10(
        quint32 connection, const QList<quint32> &serverHandles, const QVariantList &values) override;
    Opc::AsyncResult refresh10(quint32 connection, quint32 source) override;
    // A 1.0 request cannot be cancelled; clients use Cancel2.
    Opc::HResult cancel10(quint32) override { return Opc::E_NOTIMPL; }
    Opc::AsyncResult asyncRead(quint32 transactionId, const QList<quint32> &serverHandles) override;
    Opc::AsyncResult asyncWrite(
        quint32 transactionId, const QList<quint32> &serverHandles, const QVariantList &values) override;
    Opc::AsyncResult refresh2(quint32 source, quint32 transactionId) override;
    Opc::HResult cancel2(quint32 cancelId) override;
    Opc::HResult setEnable(bool enable) override;
    bool enable() override { return m_sinks.callbacksEnabled(); }
    Opc::AdviseResult advise(std::shared_ptr<OpcDataCallback> sink) override;
    Opc::HResult unadvise(quint32 cookie) override;
    Opc::DataResult getData(const Opc::FormatEtc &format) override;
    Opc::HResult queryGetData(const Opc::FormatEtc &format) override;
    Opc::AdviseResult dAdvise(
        const Opc::FormatEtc &format, quint32 advf, std::shared_ptr<OpcAdviseSink> sink) override;
    Opc::HResult dUnadvise(quint32 connection) override;
    EnumAdviseResult enumDAdvise() override;

    OpcGroup(const std::shared_ptr<OpcServer> &server, const Settings &settings);

private:
    using Request = OpcRequestQueue::Request;
    using RequestKind = OpcRequestQueue::Kind;

    // One period of the update thread: marks what changed and sends it.
    void scan();
    // The body of one asynchronous worker: carries out the oldest request.
    void runRequest();
    void completeWrite(const Request &request, quint32 groupHandle);
    quint32 groupHandle() const;
    quint32 nextTransactionId();
    Opc::AsyncResult queue(Request request, const QList<Opc::HResult> &errors);
    // The write of one item: conversion, store under TagValueLock, hook.
    static Opc::HResult writeItem(const TagPtr &tag, const QVariant &value, bool *accepted);

    ServerLock::Hold m_live; // first: counted until everything else is gone
    std::weak_ptr<OpcServer> m_server;
    std::shared_ptr<std::atomic<qint64>> m_serverLastUpdate;
    const quint32 m_serverHandle;
    OpcWorkerPool *const m_workers; // the document's; none without a document

    mutable QMutex m_stateLock; // the group's state below
    QString m_name;
    std::atomic<bool> m_active;
    std::atomic<quint32> m_updateRate;
    quint32 m_clientHandle;
    qint32 m_timeBias = 0;
    float m_percentDeadband = 0;
    quint32 m_locale;
    bool m_pendingChange = false;
    quint32 m_transactionCounter = 2;
    std::atomic<bool> m_removed { false };

    OpcItemTable m_items;
    OpcRequestQueue m_requests;
    OpcGroupSinks m_sinks;
    std::unique_ptr<OpcUpdateThread> m_updateThread; // last: stops first
};

#pragma once

#include "OKorvelServerTag.h"
#include "OpcDataAdviseHolder.h"

#include "platform/opc/OpcGroupInterface.h"

#include <QList>
#include <QMutex>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class ODevice;
class OpcServer;

// One client's group of items: resolves item ids in the document's tree,
// reads and writes the tags, and runs an update thread that compares the
// items with their tags at the group's update rate and sends what changed to
// the client's IOPCDataCallback sinks or, without such sinks, as Data Access
// 1.0 streams to the advise sinks of its data object. Each asynchronous
// request runs on a worker that holds the group alive until it has finished.
class OpcGroup : public OpcGroupInterface, public std::enable_shared_from_this<OpcGroup>
{
public:
    struct Settings
    {
        QString name;
        bool active = true;
        quint32 updateRate = 1000;
        quint32 clientHandle = 0;
        std::optional<qint32> timeBias;
        std::optional<float> percentDeadband;
        quint32 locale = Opc::LocaleSystemDefault;
    };

    // A new group with its update thread running; the rate is raised to
    // at least MinimumRate.
    static std::shared_ptr<OpcGroup> create(const std::shared_ptr<OpcServer> &server, const Settings &settings);
    ~OpcGroup() override;

    static constexpr quint32 MinimumRate = 10;
    // Asynchronous requests run on their own threads as a rule; the bound only
    // keeps a flood of requests from one client from exhausting the process.
    static constexpr int MaxWorkers = 64;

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

    // Waits until every asynchronous worker of every group has finished
    // (at shutdown).
    static void waitForWorkers();

    // OpcGroupInterface
    Opc::AddItemsResult addItems(const QList<Opc::ItemDef> &items) override;
    Opc::HResult validateItems(const QList<Opc::ItemDef> &items) override;
    Opc::Errors removeItems(const QList<quint32> &serverHandles) override;
    Opc::Errors setActiveState(const QList<quint32> &serverHandles, bool active) override;
    Opc::Errors setClientHandles(const QList<quint32> &serverHandles, const QList<quint32> &clientHandles) override;
    Opc::Errors setDatatypes(const QList<quint32> &serverHandles, const QList<quint16> &requestedTypes) override;
    QList<Opc::ItemAttributes> itemAttributes() override;
    Opc::GroupState state() override;
    Opc::SetStateResult setState(std::optional<quint32> updateRate, std::optional<bool> active,
                                 std::optional<qint32> timeBias, std::optional<float> percentDeadband,
                                 std::optional<quint32> locale, std::optional<quint32> clientHandle) override;
    Opc::HResult setName(const QString &name) override;
    CloneResult cloneGroup(const QString &name) override;
    bool isPublic() override { return false; }
    Opc::HResult moveToPublic() override { return Opc::E_NOTIMPL; }
    Opc::ReadResult read(quint32 source, const QList<quint32> &serverHandles) override;
    Opc::Errors write(const QList<quint32> &serverHandles, const QVariantList &values) override;
    Opc::AsyncResult asyncRead10(quint32 connection, quint32 source, const QList<quint32> &serverHandles) override;
    Opc::AsyncResult asyncWrite10(quint32 connection, const QList<quint32> &serverHandles,
                                  const QVariantList &values) override;
    Opc::AsyncResult refresh10(quint32 connection, quint32 source) override;
    Opc::AsyncResult asyncRead(quint32 transactionId, const QList<quint32> &serverHandles) override;
    Opc::AsyncResult asyncWrite(quint32 transactionId, const QList<quint32> &serverHandles,
                                const QVariantList &values) override;
    Opc::AsyncResult refresh2(quint32 source, quint32 transactionId) override;
    Opc::HResult cancel2(quint32 cancelId) override;
    Opc::HResult setEnable(bool enable) override;
    bool enable() override { return m_callbacksEnabled.load(); }
    Opc::AdviseResult advise(std::shared_ptr<OpcDataCallback> sink) override;
    Opc::HResult unadvise(quint32 cookie) override;
    Opc::DataResult getData(const Opc::FormatEtc &format) override;
    Opc::HResult queryGetData(const Opc::FormatEtc &format) override;
    Opc::AdviseResult dAdvise(const Opc::FormatEtc &format, quint32 advf, std::shared_ptr<OpcAdviseSink> sink) override;
    Opc::HResult dUnadvise(quint32 connection) override;
    EnumAdviseResult enumDAdvise() override;

    OpcGroup(const std::shared_ptr<OpcServer> &server, const Settings &settings);

private:
    struct Item
    {
        bool active = true;
        quint32 clientHandle = 0;
        quint16 requestedType = Opc::VT_EMPTY;
        QVariant cachedValue;
        quint16 cachedQuality = Opc::QualityGood;
        bool changed = false;
        TagPtr tag;
        ODevice *device = nullptr;
    };
    struct Topic
    {
        ODevice *device = nullptr;
        QList<TagPtr> tags;
    };
    enum class RequestKind { Read, Write, Refresh };
    struct Request
    {
        RequestKind kind = RequestKind::Read;
        quint32 cancelId = 0;
        bool cancelled = false;
        quint32 transactionId = 0;
        quint32 connection = 0; // the data-advise connection of a 1.0 request
        quint32 source = Opc::SourceDevice;
        QList<quint32> handles;
        QVariantList values;
    };
    enum class Delivery { DataChange, ReadComplete };

    void start();
    void updateThread();
    void asyncWorker();
    Opc::HResult deliver(Delivery delivery, quint32 transactionId);
    // Takes the marked items with their cached values; under m_groupLock.
    QList<Opc::ItemValue> collectChanged(Opc::HResult *masterQuality);
    Opc::HResult send(Delivery delivery, quint32 transactionId, quint32 groupHandle, Opc::HResult masterQuality,
                      const QList<Opc::ItemValue> &values);
    bool hasSinks() const;
    // The data stream of the marked items, which it takes; E_FAIL (and the
    // marks kept) when a value has a type the stream cannot hold.
    Opc::DataResult buildStream(bool withTime, quint32 transactionId);
    // The completion of a request without IOPCDataCallback sinks: a stream
    // to the advise of the request's connection, if there is one.
    void completeThroughDataObject(const Request &request, const QList<quint32> &clientHandles,
                                   const QList<Opc::HResult> &writeErrors);
    // Marks what a refresh or read request delivers; under m_groupLock.
    void markRead(const Request &request);
    Opc::AsyncResult queue(Request request, const QList<Opc::HResult> &errors);
    QList<Opc::HResult> checkHandles(const QList<quint32> &handles, QList<quint32> *valid) const;
    // As checkHandles, for a write: each known handle goes into the request
    // with its value; under m_groupLock.
    QList<Opc::HResult> checkWrites(const QList<quint32> &handles, const QVariantList &values,
                                    Request *request) const;
    // Calls change(index, item) for each known handle under m_groupLock, with
    // the per-handle errors the item calls report: an unknown handle is
    // OPC_E_INVALIDHANDLE and makes the result S_FALSE, a zero handle ends the
    // call with E_FAIL.
    template <typename Change>
    Opc::Errors changeItems(const QList<quint32> &handles, Change change);
    // The write of one item: conversion, store under TagValueLock, hook.
    Opc::HResult writeItem(const TagPtr &tag, const QVariant &value, bool *accepted);
    void refreshCache(); // under m_groupLock
    QList<TagPtr> topicTags() const; // under m_groupLock
    quint16 deliveredType(const TagPtr &tag, quint16 requested) const;


    std::weak_ptr<OpcServer> m_server;
    std::shared_ptr<std::atomic<qint64>> m_serverLastUpdate;
    const quint32 m_serverHandle;

    mutable QMutex m_groupLock; // items, topics, requests, cached values, marks
    QString m_name;
    std::atomic<bool> m_active;
    std::atomic<quint32> m_updateRate;
    quint32 m_clientHandle;
    qint32 m_timeBias = 0;
    float m_percentDeadband = 0;
    quint32 m_locale;
    std::map<quint32, Item> m_items; // server handle -> item
    QList<Topic> m_topics;
    QList<Request> m_requests;
    bool m_pendingChange = false;
    quint32 m_transactionCounter = 2;
    std::atomic<bool> m_callbacksEnabled{true};
    std::atomic<bool> m_removed{false};

    mutable QMutex m_objectLock; // callback sinks
    std::map<quint32, std::shared_ptr<OpcDataCallback>> m_sinks;
    quint32 m_nextCookie = 1;

    QMutex m_adviseLock; // the data-advise holder
    std::unique_ptr<OpcDataAdviseHolder> m_adviseHolder;

    std::mutex m_stopMutex;
    std::condition_variable m_stopEvent;
    bool m_running = false;
    std::thread m_thread;
};

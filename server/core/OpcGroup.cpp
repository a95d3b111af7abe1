#include "OpcGroup.h"

#include "CDoc.h"
#include "ODevice.h"
#include "OpcServer.h"
#include "ServerLock.h"
#include "TagValueLock.h"

#include "platform/opc/OpcStream.h"
#include "platform/opc/OpcVariant.h"

#include <QLoggingCategory>
#include <QThreadPool>
#include <chrono>

Q_LOGGING_CATEGORY(lcGroup, "korvel.opc")

using namespace Opc;

namespace {

std::atomic<quint32> nextServerHandle{1};
std::atomic<quint32> nextItemHandle{1};
std::atomic<quint32> nextCancelId{1};

QThreadPool *workerPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(OpcGroup::MaxWorkers);
        return p;
    }();
    return pool;
}

} // namespace

OpcGroup::OpcGroup(const std::shared_ptr<OpcServer> &server, const Settings &settings)
    : m_server(server),
      m_serverLastUpdate(server ? server->lastUpdateCell() : std::make_shared<std::atomic<qint64>>(0)),
      m_serverHandle(nextServerHandle++),
      m_name(settings.name),
      m_active(settings.active),
      m_updateRate(qMax(settings.updateRate, MinimumRate)),
      m_clientHandle(settings.clientHandle),
      m_timeBias(settings.timeBias.value_or(0)),
      m_percentDeadband(settings.percentDeadband.value_or(0)),
      m_locale(settings.locale)
{
    ServerLock::lock();
}

std::shared_ptr<OpcGroup> OpcGroup::create(const std::shared_ptr<OpcServer> &server, const Settings &settings)
{
    auto group = std::make_shared<OpcGroup>(server, settings);
    group->start();
    return group;
}

void OpcGroup::start()
{
    std::lock_guard<std::mutex> lock(m_stopMutex);
    m_running = true;
    m_thread = std::thread([this] { updateThread(); });
}

OpcGroup::~OpcGroup()
{
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_running = false;
    }
    m_stopEvent.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    {
        QMutexLocker locker(&m_groupLock);
        for (auto &[handle, item] : m_items)
            item.tag->releaseUse();
        m_items.clear();
        for (const Topic &topic : std::as_const(m_topics))
            topic.device->releaseTopic();
        m_topics.clear();
    }
    {
        QMutexLocker locker(&m_objectLock);
        m_sinks.clear();
    }
    ServerLock::unlock();
}

void OpcGroup::waitForWorkers()
{
    workerPool()->waitForDone();
}

QString OpcGroup::name() const
{
    QMutexLocker locker(&m_groupLock);
    return m_name;
}

// --- update thread --------------------------------------------------------------

QList<TagPtr> OpcGroup::topicTags() const
{
    QList<TagPtr> tags;
    for (const Topic &topic : m_topics)
        tags += topic.tags;
    return tags;
}

void OpcGroup::updateThread()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> stopLock(m_stopMutex);
    while (m_running) {
        stopLock.unlock();
        const auto started = Clock::now();
        if (m_active.load()) {
            bool anyChanged = false;
            {
                QMutexLocker locker(&m_groupLock);
                OKorvelServerTag::applyDefaults(topicTags());
                TagValueLock lock;
                for (auto &[handle, item] : m_items) {
                    const QVariant value = item.tag->value();
                    const bool differs = item.tag->canonicalType() == VT_UI2
                                             ? (OpcVariant::varType(item.cachedValue) != VT_UI2
                                                || item.cachedValue.toUInt() != value.toUInt())
                                             : !OpcVariant::sameValue(value, item.cachedValue);
                    if (differs) {
                        item.cachedValue = value;
                        item.changed = true;
                        anyChanged = true;
                    }
                    if (item.tag->quality() != item.cachedQuality) {
                        item.cachedQuality = item.tag->quality();
                        item.changed = true;
                        anyChanged = true;
                    }
                }
                if (anyChanged)
                    m_pendingChange = true;
            }
            if (anyChanged) {
                sendPendingChange();
                m_serverLastUpdate->store(QDateTime::currentMSecsSinceEpoch());
            }
        }
        const auto rate = std::chrono::milliseconds(m_updateRate.load());
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        auto wait = spent < rate ? rate - spent : rate;
        wait = std::max(wait, std::chrono::milliseconds(MinimumRate));
        stopLock.lock();
        m_stopEvent.wait_for(stopLock, wait, [this] { return !m_running; });
    }
}

bool OpcGroup::hasSinks() const
{
    QMutexLocker locker(&m_objectLock);
    return !m_sinks.empty();
}

HResult OpcGroup::sendPendingChange()
{
    const auto pending = [this] {
        QMutexLocker locker(&m_groupLock);
        return m_pendingChange;
    };
    const auto delivered = [this] {
        QMutexLocker locker(&m_groupLock);
        m_pendingChange = false;
    };
    if (hasSinks() && pending()) {
        const HResult result = deliver(Delivery::DataChange, 0);
        if (succeeded(result))
            delivered();
        return result;
    }
    QMutexLocker adviseLocker(&m_adviseLock);
    if (m_adviseHolder && pending()) {
        // Each sink's stream is built as its GetData would: the first advise
        // takes the marks.
        const HResult result = m_adviseHolder->sendOnDataChange([this](const FormatEtc &format) { return getData(format); });
        if (succeeded(result))
            delivered();
        return result;
    }
    return S_FALSE;
}

QList<ItemValue> OpcGroup::collectChanged(HResult *masterQuality)
{
    QList<ItemValue> values;
    *masterQuality = S_OK;
    for (auto &[handle, item] : m_items) {
        if (!item.changed)
            continue;
        item.changed = false;
        ItemValue v;
        v.clientHandle = item.clientHandle;
        const quint16 type = item.requestedType == VT_EMPTY ? item.tag->canonicalType() : item.requestedType;
        bool ok = true;
        v.value = item.cachedValue.isValid() ? OpcVariant::changeType(item.cachedValue, type, &ok) : QVariant();
        v.error = ok ? S_OK : OPC_E_BADTYPE;
        v.quality = item.cachedQuality;
        {
            TagValueLock lock;
            v.timeStamp = item.tag->timeStamp();
        }
        if ((v.quality & 0xFF) < QualityGood)
            *masterQuality = S_FALSE;
        values.append(v);
    }
    return values;
}

HResult OpcGroup::deliver(Delivery delivery, quint32 transactionId)
{
    QList<ItemValue> values;
    HResult masterQuality = S_OK;
    quint32 groupHandle;
    {
        QMutexLocker locker(&m_groupLock);
        groupHandle = m_clientHandle;
        values = collectChanged(&masterQuality);
    }
    return send(delivery, transactionId, groupHandle, masterQuality, values);
}

HResult OpcGroup::send(Delivery delivery, quint32 transactionId, quint32 groupHandle, HResult masterQuality,
                       const QList<ItemValue> &values)
{
    HResult result = S_OK;
    QMutexLocker locker(&m_objectLock);
    for (const auto &[cookie, sink] : m_sinks) {
        if (delivery == Delivery::ReadComplete)
            result = sink->onReadComplete(transactionId, groupHandle, masterQuality, S_OK, values);
        else if (transactionId != 0 || m_callbacksEnabled.load())
            result = sink->onDataChange(transactionId, groupHandle, masterQuality, S_OK, values);
    }
    return result;
}

// --- items ------------------------------------------------------------------------

quint16 OpcGroup::deliveredType(const TagPtr &tag, quint16 requested) const
{
    if (tag->canonicalType() == VT_BSTR)
        return VT_BSTR;
    if (tag->canonicalType() == VT_UI2)
        return tag->isAnalog() ? VT_R8 : VT_I4;
    if (requested != VT_EMPTY)
        return requested;
    return tag->isAnalog() ? quint16(VT_R8) : tag->canonicalType();
}

AddItemsResult OpcGroup::addItems(const QList<ItemDef> &defs)
{
    AddItemsResult result;
    CDoc *doc = CDoc::instance();
    QMutexLocker locker(&m_groupLock);
    for (const ItemDef &def : defs) {
        ODevice *device = nullptr;
        TagPtr tag = doc ? doc->findItem(def.itemId, &device) : TagPtr();
        if (!tag || !device) {
            result.items.append(ItemResult{});
            result.errors.append(OPC_E_UNKNOWNITEMID);
            continue;
        }
        auto topic = std::find_if(m_topics.begin(), m_topics.end(), [device](const Topic &t) { return t.device == device; });
        if (topic == m_topics.end()) {
            device->addTopic();
            m_topics.append(Topic{device, {}});
            topic = m_topics.end() - 1;
        }
        topic->tags.append(tag);
        Item item;
        item.active = def.active;
        item.clientHandle = def.clientHandle;
        item.requestedType = deliveredType(tag, def.requestedType);
        item.tag = tag;
        item.device = device;
        tag->addUse();
        const quint32 handle = nextItemHandle++;
        m_items.emplace(handle, item);
        result.items.append(ItemResult{handle, tag->canonicalType(), tag->accessRights()});
        result.errors.append(S_OK);
    }
    return result;
}

HResult OpcGroup::validateItems(const QList<ItemDef> &)
{
    return E_NOTIMPL;
}

template <typename Change>
Errors OpcGroup::changeItems(const QList<quint32> &handles, Change change)
{
    Errors result;
    QMutexLocker locker(&m_groupLock);
    for (qsizetype i = 0; i < handles.size(); ++i) {
        // A zero handle ends the call: the items before it stay changed.
        if (handles[i] == 0)
            return Errors{E_FAIL, result.errors};
        const auto found = m_items.find(handles[i]);
        if (found == m_items.end()) {
            result.errors.append(OPC_E_INVALIDHANDLE);
            result.result = S_FALSE;
            continue;
        }
        change(i, found);
        result.errors.append(S_OK);
    }
    return result;
}

Errors OpcGroup::removeItems(const QList<quint32> &handles)
{
    return changeItems(handles, [this](qsizetype, std::map<quint32, Item>::iterator found) {
        for (Topic &topic : m_topics) {
            if (topic.device == found->second.device) {
                topic.tags.removeOne(found->second.tag);
                break;
            }
        }
        found->second.tag->releaseUse();
        m_items.erase(found);
    });
}

QList<HResult> OpcGroup::checkHandles(const QList<quint32> &handles, QList<quint32> *valid) const
{
    QList<HResult> errors;
    for (quint32 handle : handles) {
        if (m_items.count(handle)) {
            errors.append(S_OK);
            if (valid)
                valid->append(handle);
        } else {
            errors.append(OPC_E_INVALIDHANDLE);
        }
    }
    return errors;
}

QList<HResult> OpcGroup::checkWrites(const QList<quint32> &handles, const QVariantList &values,
                                     Request *request) const
{
    QList<HResult> errors;
    for (qsizetype i = 0; i < handles.size(); ++i) {
        const bool known = m_items.count(handles[i]);
        errors.append(known ? S_OK : OPC_E_INVALIDHANDLE);
        if (known) {
            request->handles.append(handles[i]);
            request->values.append(values[i]);
        }
    }
    return errors;
}

Errors OpcGroup::setActiveState(const QList<quint32> &handles, bool active)
{
    return changeItems(handles, [active](qsizetype, std::map<quint32, Item>::iterator found) {
        found->second.active = active;
    });
}

Errors OpcGroup::setClientHandles(const QList<quint32> &handles, const QList<quint32> &clientHandles)
{
    if (handles.size() != clientHandles.size())
        return Errors{E_INVALIDARG, {}};
    return changeItems(handles, [&clientHandles](qsizetype i, std::map<quint32, Item>::iterator found) {
        found->second.clientHandle = clientHandles[i];
    });
}

Errors OpcGroup::setDatatypes(const QList<quint32> &handles, const QList<quint16> &types)
{
    if (handles.size() != types.size())
        return Errors{E_INVALIDARG, {}};
    return changeItems(handles, [&types](qsizetype i, std::map<quint32, Item>::iterator found) {
        found->second.requestedType = types[i] == VT_EMPTY ? found->second.tag->canonicalType() : types[i];
    });
}

QList<ItemAttributes> OpcGroup::itemAttributes()
{
    QList<ItemAttributes> list;
    QMutexLocker locker(&m_groupLock);
    for (const auto &[handle, item] : m_items) {
        ItemAttributes a;
        a.itemId = item.tag->name();
        a.active = item.active;
        a.clientHandle = item.clientHandle;
        a.serverHandle = handle;
        a.accessRights = item.tag->accessRights();
        a.requestedType = item.requestedType;
        {
            TagValueLock lock;
            a.canonicalType = OpcVariant::varType(item.tag->value());
        }
        if (item.tag->isAnalog()) {
            a.euType = 1;
            a.euInfo = QVariantList{item.tag->scaling().lowLimit(), item.tag->scaling().highLimit()};
        }
        list.append(a);
    }
    return list;
}

// --- state ------------------------------------------------------------------------

GroupState OpcGroup::state()
{
    QMutexLocker locker(&m_groupLock);
    return GroupState{m_updateRate.load(), m_active.load(), m_name, m_timeBias, m_percentDeadband,
                      m_locale,            m_clientHandle,  m_serverHandle};
}

SetStateResult OpcGroup::setState(std::optional<quint32> updateRate, std::optional<bool> active,
                                  std::optional<qint32> timeBias, std::optional<float> percentDeadband,
                                  std::optional<quint32> locale, std::optional<quint32> clientHandle)
{
    bool activated = false;
    {
        QMutexLocker locker(&m_groupLock);
        if (updateRate)
            m_updateRate = qMax(*updateRate, MinimumRate);
        if (timeBias)
            m_timeBias = *timeBias;
        if (percentDeadband)
            m_percentDeadband = *percentDeadband;
        if (locale)
            m_locale = *locale;
        if (clientHandle)
            m_clientHandle = *clientHandle;
        if (active) {
            activated = *active && !m_active.load();
            m_active = *active;
        }
    }
    SetStateResult result{S_OK, m_updateRate.load()};
    if (activated)
        result.result = sendPendingChange();
    return result;
}

HResult OpcGroup::setName(const QString &name)
{
    if (name.isNull())
        return E_FAIL;
    auto server = m_server.lock();
    if (server && server->isGroupNameInUse(name, this))
        return OPC_E_DUPLICATENAME;
    QMutexLocker locker(&m_groupLock);
    m_name = name;
    return S_OK;
}

OpcGroupInterface::CloneResult OpcGroup::cloneGroup(const QString &name)
{
    auto server = m_server.lock();
    if (!server)
        return {E_FAIL, {}};
    const GroupState s = state();
    auto added = server->addGroup(name, false, s.updateRate, s.clientHandle, s.timeBias, s.percentDeadband, s.locale);
    return {added.result, added.group};
}

// --- synchronous I/O --------------------------------------------------------------

ReadResult OpcGroup::read(quint32 source, const QList<quint32> &handles)
{
    ReadResult result;
    QMutexLocker locker(&m_groupLock);
    TagValueLock lock;
    for (quint32 handle : handles) {
        const auto found = m_items.find(handle);
        ItemValue v;
        if (found == m_items.end()) {
            v.error = OPC_E_INVALIDHANDLE;
            result.items.append(v);
            result.errors.append(v.error);
            result.result = S_FALSE;
            continue;
        }
        const Item &item = found->second;
        v.clientHandle = item.clientHandle;
        if (source == SourceDevice) {
            item.tag->applyDefaultLocked();
            v.quality = item.tag->quality();
        } else {
            v.quality = (m_active.load() && item.active) ? item.tag->quality() : quint16(QualityOutOfService);
        }
        v.timeStamp = item.tag->timeStamp();
        v.value = OpcVariant::changeType(item.tag->value(), item.tag->canonicalType());
        result.items.append(v);
        result.errors.append(S_OK);
    }
    return result;
}

HResult OpcGroup::writeItem(const TagPtr &tag, const QVariant &value, bool *accepted)
{
    *accepted = false;
    if (!tag->isWritable())
        return OPC_E_BADRIGHTS;
    bool ok = false;
    const QVariant converted = OpcVariant::changeType(value, tag->canonicalType(), &ok);
    // A value that has no meaning for the item is refused and changes nothing.
    if (!ok)
        return OPC_E_BADTYPE;
    {
        TagValueLock lock;
        tag->setValue(converted);
        tag->setTimeStamp(QDateTime::currentDateTimeUtc());
    }
    *accepted = tag->onClientWrite();
    return S_OK;
}

Errors OpcGroup::write(const QList<quint32> &handles, const QVariantList &values)
{
    if (handles.size() != values.size())
        return Errors{E_INVALIDARG, {}};
    Errors result;
    for (qsizetype i = 0; i < handles.size(); ++i) {
        TagPtr tag;
        {
            QMutexLocker locker(&m_groupLock);
            const auto found = m_items.find(handles[i]);
            if (found != m_items.end())
                tag = found->second.tag;
        }
        if (!tag) {
            result.errors.append(OPC_E_INVALIDHANDLE);
            continue;
        }
        bool accepted = false;
        const HResult error = writeItem(tag, values[i], &accepted);
        result.errors.append(error);
        if (accepted) {
            QMutexLocker locker(&m_groupLock);
            const auto found = m_items.find(handles[i]);
            if (found != m_items.end())
                found->second.changed = true;
        }
    }
    return result;
}

// --- asynchronous I/O -------------------------------------------------------------

AsyncResult OpcGroup::queue(Request request, const QList<HResult> &errors)
{
    AsyncResult result;
    result.errors = errors;
    result.cancelId = request.cancelId;
    result.transactionId = request.transactionId;
    for (HResult e : errors) {
        if (e != S_OK)
            result.result = S_FALSE;
    }
    {
        QMutexLocker locker(&m_groupLock);
        m_requests.append(std::move(request));
    }
    // The worker owns a reference, so the group outlives its requests even
    // when the client releases it meanwhile.
    std::shared_ptr<OpcGroup> self = shared_from_this();
    workerPool()->start([self] { self->asyncWorker(); });
    return result;
}

AsyncResult OpcGroup::asyncRead10(quint32 connection, quint32 source, const QList<quint32> &handles)
{
    Request r;
    r.kind = RequestKind::Read;
    r.connection = connection;
    r.source = source;
    QList<HResult> errors;
    {
        QMutexLocker locker(&m_groupLock);
        errors = checkHandles(handles, &r.handles);
        r.transactionId = m_transactionCounter++;
    }
    return queue(std::move(r), errors);
}

AsyncResult OpcGroup::asyncWrite10(quint32 connection, const QList<quint32> &handles, const QVariantList &values)
{
    if (handles.size() != values.size())
        return AsyncResult{E_INVALIDARG, 0, 0, {}};
    Request r;
    r.kind = RequestKind::Write;
    r.connection = connection;
    QList<HResult> errors;
    {
        QMutexLocker locker(&m_groupLock);
        errors = checkWrites(handles, values, &r);
        r.transactionId = m_transactionCounter++;
    }
    return queue(std::move(r), errors);
}

AsyncResult OpcGroup::refresh10(quint32 connection, quint32 source)
{
    Request r;
    r.kind = RequestKind::Refresh;
    r.connection = connection;
    r.source = source;
    {
        QMutexLocker locker(&m_groupLock);
        r.transactionId = m_transactionCounter++;
    }
    return queue(std::move(r), {});
}

AsyncResult OpcGroup::asyncRead(quint32 transactionId, const QList<quint32> &handles)
{
    Request r;
    r.kind = RequestKind::Read;
    r.source = SourceDevice;
    r.transactionId = transactionId;
    r.cancelId = nextCancelId++;
    QList<HResult> errors;
    {
        QMutexLocker locker(&m_groupLock);
        errors = checkHandles(handles, &r.handles);
    }
    return queue(std::move(r), errors);
}

AsyncResult OpcGroup::asyncWrite(quint32 transactionId, const QList<quint32> &handles, const QVariantList &values)
{
    if (handles.size() != values.size())
        return AsyncResult{E_INVALIDARG, 0, 0, {}};
    Request r;
    r.kind = RequestKind::Write;
    r.transactionId = transactionId;
    r.cancelId = nextCancelId++;
    QList<HResult> errors;
    {
        QMutexLocker locker(&m_groupLock);
        errors = checkWrites(handles, values, &r);
    }
    return queue(std::move(r), errors);
}

AsyncResult OpcGroup::refresh2(quint32 source, quint32 transactionId)
{
    Request r;
    r.kind = RequestKind::Refresh;
    r.source = source;
    r.transactionId = transactionId;
    r.cancelId = nextCancelId++;
    return queue(std::move(r), {});
}

HResult OpcGroup::cancel2(quint32 cancelId)
{
    QMutexLocker locker(&m_groupLock);
    for (Request &r : m_requests) {
        if (r.cancelId != 0 && r.cancelId == cancelId) {
            r.cancelled = true;
            return S_OK;
        }
    }
    return E_FAIL;
}

HResult OpcGroup::setEnable(bool enable)
{
    m_callbacksEnabled = enable;
    return S_OK;
}

void OpcGroup::refreshCache()
{
    if (!m_active.load())
        return;
    OKorvelServerTag::applyDefaults(topicTags());
    TagValueLock lock;
    for (auto &[handle, item] : m_items) {
        if (!item.active)
            continue;
        item.cachedValue = item.tag->value();
        item.cachedQuality = item.tag->quality();
        item.changed = true;
    }
}

void OpcGroup::markRead(const Request &request)
{
    if (request.kind == RequestKind::Refresh) {
        refreshCache();
        return;
    }
    for (quint32 handle : std::as_const(request.handles)) {
        const auto found = m_items.find(handle);
        if (found == m_items.end())
            continue;
        Item &item = found->second;
        quint16 quality;
        TagValueLock lock;
        if (request.source == SourceDevice) {
            item.tag->applyDefaultLocked();
            quality = item.tag->quality();
        } else if (m_active.load() && item.active) {
            if (item.device && item.device->value2() != 0)
                item.tag->applyDefaultLocked();
            quality = item.tag->quality();
        } else {
            quality = QualityOutOfService;
        }
        item.cachedValue = item.tag->value();
        item.cachedQuality = quality;
        item.changed = true;
    }
}

void OpcGroup::asyncWorker()
{
    Request request;
    quint32 groupHandle;
    {
        QMutexLocker locker(&m_groupLock);
        if (m_requests.isEmpty())
            return;
        request = m_requests.takeFirst();
        groupHandle = m_clientHandle;
    }
    // A cancelled request is never carried out, with or without sinks.
    if (request.cancelled) {
        QMutexLocker locker(&m_objectLock);
        for (const auto &[cookie, sink] : m_sinks)
            sink->onCancelComplete(request.transactionId, groupHandle);
        return;
    }
    if (request.kind != RequestKind::Write) {
        if (!hasSinks()) {
            {
                QMutexLocker locker(&m_groupLock);
                markRead(request);
            }
            completeThroughDataObject(request, {}, {});
            return;
        }
        // Marked and collected under one hold of the lock, so the update
        // thread cannot take the marks in between.
        QList<ItemValue> values;
        HResult masterQuality;
        {
            QMutexLocker locker(&m_groupLock);
            markRead(request);
            values = collectChanged(&masterQuality);
        }
        send(request.kind == RequestKind::Read ? Delivery::ReadComplete : Delivery::DataChange, request.transactionId,
             groupHandle, masterQuality, values);
        return;
    }
    QList<quint32> clientHandles;
    QList<HResult> errors;
    HResult masterError = S_OK;
    for (qsizetype i = 0; i < request.handles.size(); ++i) {
        TagPtr tag;
        {
            QMutexLocker locker(&m_groupLock);
            const auto found = m_items.find(request.handles[i]);
            if (found == m_items.end())
                continue;
            tag = found->second.tag;
            clientHandles.append(found->second.clientHandle);
        }
        bool accepted = false;
        const HResult error = writeItem(tag, request.values[i], &accepted);
        errors.append(error);
        if (error != S_OK)
            masterError = S_FALSE;
    }
    if (!hasSinks()) {
        completeThroughDataObject(request, clientHandles, errors);
        return;
    }
    QMutexLocker locker(&m_objectLock);
    for (const auto &[cookie, sink] : m_sinks)
        sink->onWriteComplete(request.transactionId, groupHandle, masterError, clientHandles, errors);
}

void OpcGroup::completeThroughDataObject(const Request &request, const QList<quint32> &clientHandles,
                                         const QList<HResult> &writeErrors)
{
    QMutexLocker adviseLocker(&m_adviseLock);
    // A 2.0 request has no connection (0 is never one), so nothing is sent.
    const auto advise = m_adviseHolder ? m_adviseHolder->find(request.connection) : std::nullopt;
    if (!advise)
        return;
    if (request.kind == RequestKind::Write) {
        QList<OpcStream::WriteItem> items;
        for (qsizetype i = 0; i < clientHandles.size(); ++i)
            items.append(OpcStream::WriteItem{clientHandles[i], writeErrors.value(i)});
        quint32 groupHandle;
        {
            QMutexLocker locker(&m_groupLock);
            groupHandle = m_clientHandle;
        }
        FormatEtc format = advise->format;
        format.format = FormatWriteComplete;
        advise->sink->onDataChange(format, OpcStream::writeComplete(groupHandle, request.transactionId, items));
        return;
    }
    const DataResult data = buildStream(advise->format.format != FormatData, request.transactionId);
    // A value the stream cannot hold: nothing goes out, never half a stream.
    if (succeeded(data.result))
        advise->sink->onDataChange(advise->format, data.stream);
}

AdviseResult OpcGroup::advise(std::shared_ptr<OpcDataCallback> sink)
{
    if (!sink)
        return {E_INVALIDARG, 0};
    QMutexLocker locker(&m_objectLock);
    const quint32 cookie = m_nextCookie++;
    m_sinks.emplace(cookie, std::move(sink));
    return {S_OK, cookie};
}

HResult OpcGroup::unadvise(quint32 cookie)
{
    QMutexLocker locker(&m_objectLock);
    return m_sinks.erase(cookie) ? S_OK : E_FAIL;
}

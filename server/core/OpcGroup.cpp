/*
 * Runs one client's group across three kinds of threads. Client calls change settings and items or
 * queue requests; the update thread calls scan(), which flags a change and sends it; pool workers
 * call runRequest() to carry out requests and answer through the sinks. m_stateLock covers the
 * name, the handles and the pending flag, and is released before a sink or the server is called.
 * Where no callback sinks are in use, the answers go out as 1.0 streams.
 */
#include "OpcGroup.h"

#include "CDoc.h"
#include "OpcServer.h"
#include "OpcUpdateThread.h"
#include "OpcWorkerPool.h"
#include "TagValueLock.h"
#include "platform/opc/OpcStream.h"
#include "platform/opc/OpcVariant.h"

using namespace Opc;

namespace
{
// Shared by the groups of all servers in the process; atomic, so groups created on different
// threads still get different numbers.
std::atomic<quint32> nextServerHandle { 1 };
}

// The last-update cell is held apart from the weak server reference, so scan() can store a time
// even after the server object has gone. A requested rate of 3 becomes 10, and a time bias or
// deadband left out becomes 0.
OpcGroup::OpcGroup(const std::shared_ptr<OpcServer> &server, const Settings &settings)
    : m_server(server)
    , m_serverLastUpdate(server ? server->lastUpdateCell() : std::make_shared<std::atomic<qint64>>(0))
    , m_serverHandle(nextServerHandle++)
    , m_workers(CDoc::instance() ? &CDoc::instance()->opcWorkers() : nullptr)
    , m_name(settings.name)
    , m_active(settings.active)
    , m_updateRate(qMax(settings.updateRate, MinimumRate))
    , m_clientHandle(settings.clientHandle)
    , m_timeBias(settings.timeBias.value_or(0))
    , m_percentDeadband(settings.percentDeadband.value_or(0))
    , m_locale(settings.locale)
{
}

std::shared_ptr<OpcGroup> OpcGroup::create(const std::shared_ptr<OpcServer> &server, const Settings &settings)
{
    auto group = std::make_shared<OpcGroup>(server, settings);
    // The thread holds no reference: the group stops it before it goes.
    OpcGroup *g = group.get();
    // Built after the constructor has finished, because the callbacks use the whole group. The
    // rate is passed as a function, so the thread can ask for the current one.
    group->m_updateThread
        = std::make_unique<OpcUpdateThread>([g] { g->scan(); }, [g] { return g->updateRate(); }, MinimumRate);
    group->m_updateThread->start();
    return group;
}

OpcGroup::~OpcGroup()
{
    // Waiting here makes sure that no scan() is running when the members it uses are destroyed.
    if (m_updateThread)
        m_updateThread->stopAndWait();
}

QString OpcGroup::name() const
{
    QMutexLocker locker(&m_stateLock);
    return m_name;
}

quint32 OpcGroup::groupHandle() const
{
    QMutexLocker locker(&m_stateLock);
    return m_clientHandle;
}

quint32 OpcGroup::nextTransactionId()
{
    QMutexLocker locker(&m_stateLock);
    return m_transactionCounter++;
}

// --- update -----------------------------------------------------------------------

void OpcGroup::scan()
{
    // An inactive group returns before its items are compared. When a change is found the flag is
    // set first, so the change stays pending if the send fails or finds no sink.
    if (!m_active.load() || !m_items.scan())
        return;
    {
        QMutexLocker locker(&m_stateLock);
        m_pendingChange = true;
    }
    sendPendingChange();
    m_serverLastUpdate->store(QDateTime::currentMSecsSinceEpoch());
}

// Takes m_stateLock afresh for each look at the flag instead of holding it across the send: QMutex
// is not recursive, so groupHandle() here, or a sink calling state() on the same thread, would
// deadlock. The flag is cleared only after a send that succeeded.
HResult OpcGroup::sendPendingChange()
{
    const auto pending = [this] {
        QMutexLocker locker(&m_stateLock);
        return m_pendingChange;
    };
    const auto delivered = [this] {
        QMutexLocker locker(&m_stateLock);
        m_pendingChange = false;
    };
    if (m_sinks.hasCallbacks() && pending()) {
        HResult masterQuality = S_OK;
        const quint32 handle = groupHandle();
        const QList<ItemValue> values = m_items.collectChanged(&masterQuality);
        // Transaction 0 goes with changes that no request asked for; refresh2() with transaction 7
        // leads to a DataChange that carries 7.
        const HResult result
            = m_sinks.send(OpcGroupSinks::Delivery::DataChange, 0, handle, masterQuality, values);
        if (succeeded(result))
            delivered();
        return result;
    }
    // Each sink's stream is built as its GetData would: the first advise
    // takes the marks.
    const std::optional<HResult> result
        = m_sinks.sendToAdvises(pending, [this](const FormatEtc &format) { return getData(format); });
    if (!result)
        return S_FALSE;
    if (succeeded(*result))
        delivered();
    return *result;
}

// --- items ------------------------------------------------------------------------

AddItemsResult OpcGroup::addItems(const QList<ItemDef> &defs)
{
    return m_items.add(CDoc::instance(), defs);
}

HResult OpcGroup::validateItems(const QList<ItemDef> &)
{
    return E_NOTIMPL;
}

Errors OpcGroup::removeItems(const QList<quint32> &handles)
{
    return m_items.remove(handles);
}

Errors OpcGroup::setActiveState(const QList<quint32> &handles, bool active)
{
    return m_items.setActiveState(handles, active);
}

Errors OpcGroup::setClientHandles(const QList<quint32> &handles, const QList<quint32> &clientHandles)
{
    return m_items.setClientHandles(handles, clientHandles);
}

Errors OpcGroup::setDatatypes(const QList<quint32> &handles, const QList<quint16> &types)
{
    return m_items.setDatatypes(handles, types);
}

QList<ItemAttributes> OpcGroup::itemAttributes()
{
    return m_items.attributes();
}

// --- state ------------------------------------------------------------------------

GroupState OpcGroup::state()
{
    // setState() writes the rate and the active flag under this lock too, so the snapshot does not
    // mix two calls. Both are atomic as well because scan() and updateRate() read them without the
    // lock.
    QMutexLocker locker(&m_stateLock);
    return GroupState { m_updateRate.load(), m_active.load(), m_name, m_timeBias, m_percentDeadband, m_locale,
        m_clientHandle, m_serverHandle };
}

SetStateResult OpcGroup::setState(std::optional<quint32> updateRate, std::optional<bool> active,
    std::optional<qint32> timeBias, std::optional<float> percentDeadband, std::optional<quint32> locale,
    std::optional<quint32> clientHandle)
{
    bool activated = false;
    {
        QMutexLocker locker(&m_stateLock);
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
            // True only on the step from inactive to active; activating an active group again
            // sends nothing.
            activated = *active && !m_active.load();
            m_active = *active;
        }
    }
    // Returns the rate in force: asking for 3 gives 10 back. The send has to wait until the lock
    // above is released, because sendPendingChange() takes it again.
    SetStateResult result { S_OK, m_updateRate.load() };
    if (activated)
        result.result = sendPendingChange();
    return result;
}

HResult OpcGroup::setName(const QString &name)
{
    if (name.isNull())
        return E_FAIL;
    auto server = m_server.lock();
    // Asked before m_stateLock is taken, so the lock is not held during the call into the server.
    // Once the server has gone, the name is stored without this check.
    if (server && server->isGroupNameInUse(name, this))
        return OPC_E_DUPLICATENAME;
    QMutexLocker locker(&m_stateLock);
    m_name = name;
    return S_OK;
}

OpcGroupInterface::CloneResult OpcGroup::cloneGroup(const QString &name)
{
    auto server = m_server.lock();
    if (!server)
        return { E_FAIL, {} };
    // One snapshot supplies the copied settings, so a concurrent setState() cannot split them. The
    // new group is added inactive, whatever the state of this one.
    const GroupState s = state();
    auto added = server->addGroup(
        name, false, s.updateRate, s.clientHandle, s.timeBias, s.percentDeadband, s.locale);
    return { added.result, added.group };
}

// --- synchronous I/O --------------------------------------------------------------

ReadResult OpcGroup::read(quint32 source, const QList<quint32> &handles)
{
    return m_items.read(source, handles, m_active.load());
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
        // Value and time stamp are stored under one lock, so a reader holding it sees them as a
        // pair. The block ends before onClientWrite(), so this lock is released when the hook
        // runs; the hook's answer goes into accepted and does not alter S_OK.
        TagValueLock lock;
        tag->setValue(converted);
        tag->setTimeStamp(QDateTime::currentDateTimeUtc());
    }
    *accepted = tag->onClientWrite();
    return S_OK;
}

Errors OpcGroup::write(const QList<quint32> &handles, const QVariantList &values)
{
    // Refused before the first write, because the loop pairs values[i] with handles[i].
    if (handles.size() != values.size())
        return Errors { E_INVALIDARG, {} };
    Errors result;
    for (qsizetype i = 0; i < handles.size(); ++i) {
        const TagPtr tag = m_items.tag(handles[i]);
        // An unknown handle fills its own place in the list and the loop goes on: good, unknown,
        // good gives S_OK, OPC_E_INVALIDHANDLE, S_OK when both writes succeed.
        if (!tag) {
            result.errors.append(OPC_E_INVALIDHANDLE);
            continue;
        }
        bool accepted = false;
        const HResult error = writeItem(tag, values[i], &accepted);
        result.errors.append(error);
        if (accepted)
            m_items.markChanged(handles[i]);
    }
    return result;
}

// --- asynchronous I/O -------------------------------------------------------------

AsyncResult OpcGroup::queue(Request request, const QList<HResult> &errors)
{
    AsyncResult result;
    result.errors = errors;
    // The ids are copied now because the request is moved into the queue below.
    result.cancelId = request.cancelId;
    result.transactionId = request.transactionId;
    // A refused item turns the result into S_FALSE but does not stop the request: with S_OK and
    // OPC_E_INVALIDHANDLE it is still queued.
    for (HResult e : errors) {
        if (e != S_OK)
            result.result = S_FALSE;
    }
    if (!m_workers)
        return AsyncResult { E_FAIL, 0, 0, {} };
    // Pushed before the worker starts: a worker that came first could find the queue empty and
    // return, leaving the request behind.
    m_requests.push(std::move(request));
    // The worker owns a reference, so the group outlives its requests even
    // when the client releases it meanwhile.
    std::shared_ptr<OpcGroup> self = shared_from_this();
    m_workers->start([self] { self->runRequest(); });
    return result;
}

// The 1.0 calls name an advise connection and take their transaction number from the group's
// counter, 2 for the first request and 3 for the next.
AsyncResult OpcGroup::asyncRead10(quint32 connection, quint32 source, const QList<quint32> &handles)
{
    Request r;
    r.kind = RequestKind::Read;
    r.connection = connection;
    r.source = source;
    const QList<HResult> errors = m_items.checkHandles(handles, &r.handles);
    r.transactionId = nextTransactionId();
    return queue(std::move(r), errors);
}

AsyncResult OpcGroup::asyncWrite10(
    quint32 connection, const QList<quint32> &handles, const QVariantList &values)
{
    if (handles.size() != values.size())
        return AsyncResult { E_INVALIDARG, 0, 0, {} };
    Request r;
    r.kind = RequestKind::Write;
    r.connection = connection;
    const QList<HResult> errors = m_items.checkWrites(handles, values, &r.handles, &r.values);
    r.transactionId = nextTransactionId();
    return queue(std::move(r), errors);
}

AsyncResult OpcGroup::refresh10(quint32 connection, quint32 source)
{
    Request r;
    r.kind = RequestKind::Refresh;
    r.connection = connection;
    r.source = source;
    r.transactionId = nextTransactionId();
    return queue(std::move(r), {});
}

// The 2.0 calls keep the client's transaction number and draw a cancel id, which queue() returns
// for use with cancel2(). The source is fixed here because the caller gives none.
AsyncResult OpcGroup::asyncRead(quint32 transactionId, const QList<quint32> &handles)
{
    Request r;
    r.kind = RequestKind::Read;
    r.source = SourceDevice;
    r.transactionId = transactionId;
    r.cancelId = OpcRequestQueue::nextCancelId();
    const QList<HResult> errors = m_items.checkHandles(handles, &r.handles);
    return queue(std::move(r), errors);
}

AsyncResult OpcGroup::asyncWrite(
    quint32 transactionId, const QList<quint32> &handles, const QVariantList &values)
{
    if (handles.size() != values.size())
        return AsyncResult { E_INVALIDARG, 0, 0, {} };
    Request r;
    r.kind = RequestKind::Write;
    r.transactionId = transactionId;
    r.cancelId = OpcRequestQueue::nextCancelId();
    const QList<HResult> errors = m_items.checkWrites(handles, values, &r.handles, &r.values);
    return queue(std::move(r), errors);
}

AsyncResult OpcGroup::refresh2(quint32 source, quint32 transactionId)
{
    Request r;
    r.kind = RequestKind::Refresh;
    r.source = source;
    r.transactionId = transactionId;
    r.cancelId = OpcRequestQueue::nextCancelId();
    return queue(std::move(r), {});
}

HResult OpcGroup::cancel2(quint32 cancelId)
{
    return m_requests.cancel(cancelId);
}

HResult OpcGroup::setEnable(bool enable)
{
    m_sinks.setCallbacksEnabled(enable);
    return S_OK;
}

void OpcGroup::runRequest()
{
    const std::optional<Request> taken = m_requests.take();
    if (!taken)
        return;
    const Request &request = *taken;
    const quint32 handle = groupHandle();
    // A cancelled request is never carried out, with or without sinks.
    if (request.cancelled) {
        m_sinks.sendCancelComplete(request.transactionId, handle);
        return;
    }
    if (request.kind == RequestKind::Write) {
        completeWrite(request, handle);
        return;
    }
    const OpcItemTable::ReadMark mark { request.kind == RequestKind::Refresh, request.source,
        request.handles };
    if (!m_sinks.hasCallbacks()) {
        HResult unused = S_OK;
        // Has to run before the stream is built: buildStream() is not given the requested handles,
        // so the selection reaches it only through the item table.
        m_items.markRead(mark, m_active.load(), false, &unused);
        // A value the stream cannot hold: nothing goes out, never half a stream.
        m_sinks.sendToConnection(request.connection, [&](FormatEtc *format) {
            const DataResult data
                = m_items.buildStream(handle, format->format != FormatData, request.transactionId);
            return succeeded(data.result) ? data.stream : QByteArray();
        });
        return;
    }
    HResult masterQuality = S_OK;
    const QList<ItemValue> values = m_items.markRead(mark, m_active.load(), true, &masterQuality);
    m_sinks.send(request.kind == RequestKind::Read ? OpcGroupSinks::Delivery::ReadComplete
                                                   : OpcGroupSinks::Delivery::DataChange,
        request.transactionId, handle, masterQuality, values);
}

void OpcGroup::completeWrite(const Request &request, quint32 handle)
{
    QList<quint32> clientHandles;
    QList<HResult> errors;
    HResult masterError = S_OK;
    for (qsizetype i = 0; i < request.handles.size(); ++i) {
        quint32 clientHandle = 0;
        const TagPtr tag = m_items.tag(request.handles[i], &clientHandle);
        // An item removed since the request was queued is left out of both lists, so they stay
        // paired: handles 1, 2, 3 with 2 removed give two entries in each.
        if (!tag)
            continue;
        clientHandles.append(clientHandle);
        bool accepted = false;
        const HResult error = writeItem(tag, request.values[i], &accepted);
        errors.append(error);
        if (error != S_OK)
            masterError = S_FALSE;
    }
    if (m_sinks.hasCallbacks()) {
        m_sinks.sendWriteComplete(request.transactionId, handle, masterError, clientHandles, errors);
        return;
    }
    m_sinks.sendToConnection(request.connection, [&](FormatEtc *format) {
        QList<OpcStream::WriteItem> items;
        for (qsizetype i = 0; i < clientHandles.size(); ++i)
            items.append(OpcStream::WriteItem { clientHandles[i], errors.value(i) });
        // Set through the pointer because this stream reports a finished write, not data in the
        // advised format.
        format->format = FormatWriteComplete;
        return OpcStream::writeComplete(handle, request.transactionId, items);
    });
}

AdviseResult OpcGroup::advise(std::shared_ptr<OpcDataCallback> sink)
{
    return m_sinks.advise(std::move(sink));
}

HResult OpcGroup::unadvise(quint32 cookie)
{
    return m_sinks.unadvise(cookie);
}

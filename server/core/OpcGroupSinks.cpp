/*
 * Keeps two separate sets of client sinks and passes a group's results on to them. Callback sinks
 * sit in a map by cookie, which the send calls walk in cookie order. Data-advise sinks live in a
 * holder that the first accepted dAdvise creates; until then the calls that need it report no
 * support or send nothing. Callers supply finished values, or functions that are run under the
 * advise lock.
 */
#include "OpcGroupSinks.h"

using namespace Opc;

AdviseResult OpcGroupSinks::advise(std::shared_ptr<OpcDataCallback> sink)
{
    if (!sink)
        return { E_INVALIDARG, 0 };
    QMutexLocker locker(&m_callbackLock);
    // Cookies count up from 1, so the 0 returned with an error is not mistaken for a registration.
    const quint32 cookie = m_nextCookie++;
    m_callbacks.emplace(cookie, std::move(sink));
    return { S_OK, cookie };
}

HResult OpcGroupSinks::unadvise(quint32 cookie)
{
    QMutexLocker locker(&m_callbackLock);
    return m_callbacks.erase(cookie) ? S_OK : E_FAIL;
}

bool OpcGroupSinks::hasCallbacks() const
{
    QMutexLocker locker(&m_callbackLock);
    return !m_callbacks.empty();
}

HResult OpcGroupSinks::send(Delivery delivery, quint32 transactionId, quint32 groupHandle,
    HResult masterQuality, const QList<ItemValue> &values)
{
    HResult result = S_OK;
    QMutexLocker locker(&m_callbackLock);
    for (const auto &[cookie, sink] : m_callbacks) {
        // A finished read goes out even while callbacks are disabled. If sinks 1 and 2 answer
        // E_FAIL and S_OK, the call returns S_OK, as each answer replaces the one before.
        if (delivery == Delivery::ReadComplete)
            result = sink->onReadComplete(transactionId, groupHandle, masterQuality, S_OK, values);
        else if (transactionId != 0 || m_callbacksEnabled.load())
            result = sink->onDataChange(transactionId, groupHandle, masterQuality, S_OK, values);
    }
    return result;
}

void OpcGroupSinks::sendWriteComplete(quint32 transactionId, quint32 groupHandle, HResult masterError,
    const QList<quint32> &clientHandles, const QList<HResult> &errors)
{
    QMutexLocker locker(&m_callbackLock);
    for (const auto &[cookie, sink] : m_callbacks)
        sink->onWriteComplete(transactionId, groupHandle, masterError, clientHandles, errors);
}

void OpcGroupSinks::sendCancelComplete(quint32 transactionId, quint32 groupHandle)
{
    QMutexLocker locker(&m_callbackLock);
    for (const auto &[cookie, sink] : m_callbacks)
        sink->onCancelComplete(transactionId, groupHandle);
}

AdviseResult OpcGroupSinks::dAdvise(
    const FormatEtc &format, quint32 advf, std::shared_ptr<OpcAdviseSink> sink)
{
    if (!sink)
        return { E_INVALIDARG, 0 };
    // Only the whole content (index -1), in global memory and without a target device, is
    // accepted.
    if (format.aspect != AspectContent || format.targetDevice || format.index != -1
        || format.tymed != TymedHGlobal)
        return { E_FAIL, 0 };
    QMutexLocker locker(&m_adviseLock);
    if (!m_adviseHolder)
        m_adviseHolder = std::make_unique<OpcDataAdviseHolder>();
    return { S_OK, m_adviseHolder->advise(format, advf, std::move(sink)) };
}

HResult OpcGroupSinks::dUnadvise(quint32 connection)
{
    QMutexLocker locker(&m_adviseLock);
    if (!m_adviseHolder)
        return OLE_E_ADVISENOTSUPPORTED;
    return m_adviseHolder->unadvise(connection);
}

OpcGroupInterface::EnumAdviseResult OpcGroupSinks::enumDAdvise() const
{
    QMutexLocker locker(&m_adviseLock);
    if (!m_adviseHolder)
        return { OLE_E_ADVISENOTSUPPORTED, {} };
    return { S_OK, m_adviseHolder->advises() };
}

std::optional<HResult> OpcGroupSinks::sendToAdvises(
    const std::function<bool()> &pending, const OpcDataAdviseHolder::GetData &getData)
{
    QMutexLocker locker(&m_adviseLock);
    // The order matters: pending runs only once a holder exists, so any side effect it has is kept
    // back while nobody has advised.
    if (!m_adviseHolder || !pending())
        return std::nullopt;
    return m_adviseHolder->sendOnDataChange(getData);
}

void OpcGroupSinks::sendToConnection(
    quint32 connection, const std::function<QByteArray(FormatEtc *format)> &makeStream)
{
    QMutexLocker locker(&m_adviseLock);
    // A 2.0 request has no connection (0 is never one), so nothing is sent.
    const auto advise = m_adviseHolder ? m_adviseHolder->find(connection) : std::nullopt;
    if (!advise)
        return;
    // makeStream works on a copy, and the sink is given that same copy, so a format it adjusts
    // arrives together with the stream.
    FormatEtc format = advise->format;
    const QByteArray stream = makeStream(&format);
    if (!stream.isEmpty())
        advise->sink->onDataChange(format, stream);
}

/*
 * Requests join at the back and leave from the front under one lock, and a cancel only flags a
 * request that is still waiting.
 */
#include "OpcRequestQueue.h"

#include <atomic>

using namespace Opc;

quint32 OpcRequestQueue::nextCancelId()
{
    static std::atomic<quint32> next { 1 };
    return next++;
}

void OpcRequestQueue::push(Request request)
{
    QMutexLocker locker(&m_lock);
    m_requests.append(std::move(request));
}

std::optional<OpcRequestQueue::Request> OpcRequestQueue::take()
{
    QMutexLocker locker(&m_lock);
    if (m_requests.isEmpty())
        return std::nullopt;
    return m_requests.takeFirst();
}

HResult OpcRequestQueue::cancel(quint32 cancelId)
{
    QMutexLocker locker(&m_lock);
    for (Request &r : m_requests) {
        // A cancelId of 0 means the request cannot be cancelled, so cancel(0) gives E_FAIL.
        if (r.cancelId != 0 && r.cancelId == cancelId) {
            r.cancelled = true;
            return S_OK;
        }
    }
    return E_FAIL;
}

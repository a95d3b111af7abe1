/*
 * Wraps each request in a catch-all handler and hands it to a QThreadPool, which runs at most
 * MaxWorkers at once and queues the rest; both the destructor and waitForDone() block until queued
 * and running requests have finished.
 */
#include "OpcWorkerPool.h"

#include "platform/opc/OpcLogging.h"

#include <exception>

OpcWorkerPool::OpcWorkerPool()
{
    m_pool.setObjectName(QStringLiteral("OPC workers"));
    m_pool.setMaxThreadCount(MaxWorkers);
}

OpcWorkerPool::~OpcWorkerPool()
{
    m_pool.waitForDone();
}

void OpcWorkerPool::start(std::function<void()> work)
{
    m_pool.start([work = std::move(work)] {
        // Nothing may leave a worker: an exception here would end the process.
        try {
            work();
        } catch (const std::exception &error) {
            qCCritical(lcOpc) << "an asynchronous request failed:" << error.what();
        } catch (...) {
            qCCritical(lcOpc) << "an asynchronous request failed with an unknown exception";
        }
    });
}

void OpcWorkerPool::waitForDone()
{
    m_pool.waitForDone();
}

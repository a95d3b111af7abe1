/*
 * Alternates a scan with a timed sleep on m_stopEvent, so that stopAndWait() can cut the sleep
 * short but lets a running scan finish first.
 */
#include "OpcUpdateThread.h"

#include "platform/opc/OpcLogging.h"

#include <QElapsedTimer>
#include <exception>

OpcUpdateThread::OpcUpdateThread(Scan scan, Rate rate, quint32 minimumRate)
    : m_scan(std::move(scan))
    , m_rate(std::move(rate))
    , m_minimumRate(minimumRate)
{
    setObjectName(QStringLiteral("OPC update"));
}

OpcUpdateThread::~OpcUpdateThread()
{
    stopAndWait();
}

void OpcUpdateThread::stopAndWait()
{
    {
        // The flag changes under the lock that run() holds from its check of m_stopping to its
        // wait, so the wake-up cannot fall between the two and be lost.
        QMutexLocker locker(&m_stopLock);
        m_stopping = true;
    }
    m_stopEvent.wakeAll();
    if (currentThread() != this)
        wait();
}

void OpcUpdateThread::run()
{
    QMutexLocker locker(&m_stopLock);
    while (!m_stopping) {
        locker.unlock();
        QElapsedTimer spent;
        spent.start();
        // Nothing may leave the thread: an exception here would end the process.
        try {
            m_scan();
        } catch (const std::exception &error) {
            qCCritical(lcOpc) << "a group's update failed:" << error.what();
        } catch (...) {
            qCCritical(lcOpc) << "a group's update failed with an unknown exception";
        }
        const qint64 rate = m_rate();
        const qint64 elapsed = spent.elapsed();
        // At a rate of 1000 ms, a scan of 300 ms leaves a wait of 700, while one of 1200 ms is
        // followed by a full 1000.
        const qint64 wait = qMax<qint64>(elapsed < rate ? rate - elapsed : rate, m_minimumRate);
        locker.relock();
        if (!m_stopping)
            m_stopEvent.wait(&m_stopLock, QDeadlineTimer(wait));
    }
}

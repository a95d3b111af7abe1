#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <functional>

// The update thread of one group: calls its scan once per update period
// (the time the scan took counts against the period, never below the
// minimum rate) until it is stopped. A scan that throws is logged and the
// next period scans again: the group and the server go on.
class OpcUpdateThread : public QThread
{
public:
    using Scan = std::function<void()>;
    using Rate = std::function<quint32()>; // milliseconds, read each period

    OpcUpdateThread(Scan scan, Rate rate, quint32 minimumRate);
    ~OpcUpdateThread() override; // stops and joins

    // Ends the thread and waits for it; safe to call more than once.
    void stopAndWait();

protected:
    void run() override;

private:
    const Scan m_scan;
    const Rate m_rate;
    const quint32 m_minimumRate;
    QMutex m_stopLock;
    QWaitCondition m_stopEvent;
    bool m_stopping = false;
};

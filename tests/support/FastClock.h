#pragma once

#include "server/link/LinkClock.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <algorithm>
#include <chrono>
#include <thread>

// A clock for the protocol's long waits: every pause is recorded at its full
// length but sleeps at most `cap` milliseconds, and the time it did not sleep
// is added to elapsed(), so timeouts measured on it run out as they would.
class FastClock : public LinkClock
{
public:
    explicit FastClock(int cap = 1)
        : m_cap(cap)
    {
        m_timer.start();
    }

    void sleep(int milliseconds) override
    {
        const int real = std::min(milliseconds, m_cap);
        if (real > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(real));
        QMutexLocker locker(&m_lock);
        m_pauses << milliseconds;
        m_skipped += milliseconds - real;
    }

    qint64 elapsed() const override
    {
        QMutexLocker locker(&m_lock);
        return m_timer.elapsed() + m_skipped;
    }

    // Waits on the line are cut to a tenth (at least the cap), long enough
    // for a reply to arrive on a loaded machine; a silence counts in full.
    int lineWait(int milliseconds) override
    {
        return std::min(milliseconds, std::max(m_cap, milliseconds / 10));
    }

    void lineSilence(int milliseconds) override
    {
        const int real = lineWait(milliseconds);
        QMutexLocker locker(&m_lock);
        m_silences << milliseconds;
        m_skipped += milliseconds - real;
    }

    QList<int> silences() const
    {
        QMutexLocker locker(&m_lock);
        return m_silences;
    }

    QList<int> pauses() const
    {
        QMutexLocker locker(&m_lock);
        return m_pauses;
    }
    int count(int milliseconds) const { return int(pauses().count(milliseconds)); }
    qint64 total(int milliseconds) const { return qint64(count(milliseconds)) * milliseconds; }
    void clear()
    {
        QMutexLocker locker(&m_lock);
        m_pauses.clear();
        m_silences.clear();
    }

private:
    int m_cap;
    QElapsedTimer m_timer;
    mutable QMutex m_lock;
    QList<int> m_pauses;
    QList<int> m_silences;
    qint64 m_skipped = 0;
};

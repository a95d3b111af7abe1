#pragma once

#include "server/link/PortLog.h"

#include <QMutex>
#include <QStringList>

// The port's log rows as the log writer would receive them, kept for the
// test to read.
class RecordingLog : public PortLog
{
public:
    void log(quint32, const QString &, const QString &text) override
    {
        QMutexLocker locker(&m_lock);
        m_rows << text;
    }
    QStringList rows() const
    {
        QMutexLocker locker(&m_lock);
        return m_rows;
    }
    void clear()
    {
        QMutexLocker locker(&m_lock);
        m_rows.clear();
    }

private:
    mutable QMutex m_lock;
    QStringList m_rows;
};

/*
 * Every instance locks the same function-static mutex until it is destroyed.
 */
#include "TagValueLock.h"

TagValueLock::TagValueLock()
    : m_mutex(mutex())
{
    m_mutex->lock();
}

TagValueLock::~TagValueLock()
{
    m_mutex->unlock();
}

QMutex *TagValueLock::mutex()
{
    static QMutex lock;
    return &lock;
}

#pragma once

#include <QMutex>

// The process-wide lock on tag values. Hold it only while an item's value,
// quality or time stamp is copied or changed, and take no other lock while
// holding it; a port lock or an OPC group lock may be held when it is taken.
//
//     {
//         TagValueLock lock;
//         tag->setValue(...);
//     }
class TagValueLock
{
public:
    TagValueLock();
    ~TagValueLock();
    TagValueLock(const TagValueLock &) = delete;
    TagValueLock &operator=(const TagValueLock &) = delete;

    static QMutex *mutex();

private:
    QMutex *m_mutex;
};

/*
 * Keeps one process-wide count in an atomic, so callers on different threads need no mutex.
 */
#include "ServerLock.h"

#include <atomic>

namespace
{
std::atomic<int> liveCount { 0 };
}

void ServerLock::lock()
{
    ++liveCount;
}

void ServerLock::unlock()
{
    --liveCount;
}

int ServerLock::count()
{
    return liveCount.load();
}

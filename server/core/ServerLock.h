#pragma once

// The count of live OPC objects and client locks (server objects, groups,
// enumerators, LockServer). While it is above zero, exiting asks first and
// the document refuses New and Open.
class ServerLock
{
public:
    static void lock();
    static void unlock();
    static int count();

    // Counts one live object for as long as it exists.
    class Hold
    {
    public:
        Hold() { lock(); }
        ~Hold() { unlock(); }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
    };
};

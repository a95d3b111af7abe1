#pragma once

#include <QThreadPool>
#include <functional>

// The threads that carry out the clients' asynchronous requests. The
// document owns one pool for all groups, so a flood of requests from one
// client cannot exhaust the process and shutdown can wait for every request
// before the tree goes away. A request that throws is logged and ends there:
// the other requests and the server go on.
class OpcWorkerPool
{
public:
    // Asynchronous requests run on their own threads as a rule; the bound only
    // keeps a flood of requests from exhausting the process.
    static constexpr int MaxWorkers = 64;

    OpcWorkerPool();
    ~OpcWorkerPool(); // waits for the running requests
    OpcWorkerPool(const OpcWorkerPool &) = delete;
    OpcWorkerPool &operator=(const OpcWorkerPool &) = delete;

    void start(std::function<void()> work);
    void waitForDone();

private:
    QThreadPool m_pool;
};

#pragma once

class CDoc;

// The job scheduler that the document starts once its database is open and
// stops before it changes or closes (the panel link provides it through
// CDoc::setSchedulerFactory). The scheduler opens the document's ports.
class DocumentScheduler
{
public:
    virtual ~DocumentScheduler() = default;
    // Starts the scheduler thread; returns at once.
    virtual void start(CDoc *doc) = 0;
    // Stops the thread and waits for it without a time limit.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // Deletes the server's own account lock rows (called with Server_ID
    // above 0, before the document connection closes).
    virtual void releaseLocks(CDoc *doc) = 0;
};

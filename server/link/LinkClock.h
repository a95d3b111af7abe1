#pragma once

#include <QtGlobal>

// The pauses and elapsed time of the panel link. The port uses the system
// clock; a test hands in one that compresses the long protocol waits.
class LinkClock
{
public:
    virtual ~LinkClock();
    virtual void sleep(int milliseconds);
    // Milliseconds since an arbitrary fixed start.
    virtual qint64 elapsed() const;

    static LinkClock &system();
};

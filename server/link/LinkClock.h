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
    // A wait on the line for the next byte of up to `milliseconds`: how long
    // the port really waits on its descriptor (all of it on this clock).
    virtual int lineWait(int milliseconds);
    // The line stayed silent through a whole wait of `milliseconds` (that
    // lasted lineWait(milliseconds)): a clock that shortened it counts the rest.
    virtual void lineSilence(int milliseconds);

    static LinkClock &system();
};

/*
 * Implements the link's clock on real time, with virtual methods that a test clock can replace.
 */
#include "LinkClock.h"

#include <chrono>
#include <thread>

LinkClock::~LinkClock() = default;

void LinkClock::sleep(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

qint64 LinkClock::elapsed() const
{
    using namespace std::chrono;
    // The steady clock never jumps back when the system time is changed.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int LinkClock::lineWait(int milliseconds)
{
    return milliseconds;
}

void LinkClock::lineSilence(int) { }

LinkClock &LinkClock::system()
{
    static LinkClock clock;
    return clock;
}

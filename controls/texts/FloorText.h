#pragma once

#include <QString>

// The text of a zone's floor. Floors above the sub-floor base are the
// building's sub-floors, counted from 1 ("Sub 1"); the others read as their
// number. Which base applies to a panel revision is the caller's: the zone
// grid and the zone report each keep their own.
class FloorText
{
public:
    static QString text(qint64 floor, int subFloorBase);
};

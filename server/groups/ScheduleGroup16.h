#pragma once

#include "ScheduleGroup.h"

// The schedules of panel revision 1.6, which carry a daylight schedule value
// after the nine bytes of the older layout.
class ScheduleGroup16 : public ScheduleGroup
{
public:
    ScheduleGroup16()
        : ScheduleGroup(Daylight::Present)
    {
    }
};

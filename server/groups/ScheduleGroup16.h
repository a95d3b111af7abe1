#pragma once

#include "ScheduleGroup.h"

// The schedules of panel revision 1.6, which carry a daylight schedule value
// after the nine bytes of the older layout.
class ScheduleGroup16 : public ScheduleGroup
{
protected:
    int recordLength() const override { return 10; }
};

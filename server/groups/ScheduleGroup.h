#pragma once

#include "RecordGroup.h"

// The schedules of every partition (tblSchedule): weekdays, on and off time,
// duration, schedule kinds, arming type and open/close flag. Notes survive
// an upload.
class ScheduleGroup : public RecordGroup
{
public:
    ScheduleGroup();

protected:
    // A layout whose records carry a daylight schedule value after the nine
    // bytes of the older one.
    enum class Daylight { Absent, Present };
    explicit ScheduleGroup(Daylight daylight);
};

#pragma once

#include "RecordGroup.h"

// The holiday lists of every partition (tblHoliday): a month and a day per
// holiday. Notes are the operators' and survive an upload.
class HolidayGroup : public RecordGroup
{
public:
    HolidayGroup();
};

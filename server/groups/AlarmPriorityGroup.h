#pragma once

#include "RecordGroup.h"

// How each partition reports each alarm specific type (tblEventAlarmPriority):
// priority, reporting delay and whether the report can be aborted. A
// download needs the complete table, 39 rows per partition in key order.
class AlarmPriorityGroup : public RecordGroup
{
public:
    static constexpr int kSpecificTypes = 39;

    AlarmPriorityGroup();
};

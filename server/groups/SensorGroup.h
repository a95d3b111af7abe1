#pragma once

#include "RecordGroup.h"

// The panel's zones (tblSensor): per zone its programming record (group 1)
// and its zone text (text type 1).
class SensorGroup : public RecordGroup
{
public:
    SensorGroup();

protected:
    // A layout whose zone records carry MessageNumber and ZoneBypassGroup
    // after the fifteen bytes of the older one.
    enum class Tail { Short, Long };
    explicit SensorGroup(Tail tail);
};

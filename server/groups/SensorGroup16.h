#pragma once

#include "SensorGroup.h"

// The zones of panel revision 1.6: the zone record carries MessageNumber and
// ZoneBypassGroup after the fifteen bytes of the older layout.
class SensorGroup16 : public SensorGroup
{
public:
    SensorGroup16()
        : SensorGroup(Tail::Long)
    {
    }
};

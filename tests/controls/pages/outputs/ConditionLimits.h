#pragma once

#include "controls/pages/outputs/OutputCondition.h"

namespace OutputTests
{

// An output condition's limits on the largest panel: 8 partitions, 1,000
// zones, 32 schedules and 300 outputs.
inline OutputCondition::Limits limits(int panelRevision = 6)
{
    OutputCondition::Limits l;
    l.partitionCount = 8;
    l.zoneCount = 1000;
    l.scheduleCount = 32;
    l.outputCount = 300;
    l.panelRevision = panelRevision;
    return l;
}

} // namespace OutputTests

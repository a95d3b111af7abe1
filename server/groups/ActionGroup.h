#pragma once

#include "RecordGroup.h"

// The panel's actions (tblAction): for every menu output of every partition
// and for every access code that can have one, which of the 32 schedules
// drive it. Access codes from the partition count + 1 on have actions.
class ActionGroup : public RecordGroup
{
public:
    static constexpr int kMenuOutputs = 40;

    ActionGroup();

protected:
    // A layout whose access codes have actions from the partition count +
    // `firstCodeAfterPartitions` on.
    explicit ActionGroup(int firstCodeAfterPartitions);
};

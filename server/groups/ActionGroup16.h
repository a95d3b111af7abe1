#pragma once

#include "ActionGroup.h"

// The actions of panel revision 1.6, whose access codes have actions from
// the partition count + 2 on.
class ActionGroup16 : public ActionGroup
{
public:
    ActionGroup16();
};

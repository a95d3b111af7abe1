/*
 * Passes 2, so codes start one later than in ActionGroup.
 */
#include "ActionGroup16.h"

ActionGroup16::ActionGroup16()
    : ActionGroup(2)
{
}

#include "ActionGroup16.h"

int ActionGroup16::firstAccessCode() const
{
    return limit(PanelLimits::Partitions) + 2;
}

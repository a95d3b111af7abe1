#pragma once

#include "EventMaskGroup.h"

// The event masks of panel revisions 1.3 to 1.5: more system troubles and
// system events.
class EventMaskGroup13 : public EventMaskGroup
{
public:
    EventMaskGroup13();
};

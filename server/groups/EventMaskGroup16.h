#pragma once

#include "EventMaskGroup.h"

// The event masks of panel revision 1.6: more partition events and system
// troubles.
class EventMaskGroup16 : public EventMaskGroup
{
public:
    EventMaskGroup16();
};

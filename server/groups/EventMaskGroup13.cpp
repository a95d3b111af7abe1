#include "EventMaskGroup13.h"

void EventMaskGroup13::FillSpecificTypeCounts()
{
    SpecificTypeCounts = { 0, 39, 39, 39, 20, 20, 20, 20, 4, 4, 9, 9, 10, 15, 16, 43, 43, 16, 7, 5 };
}

/*
 * Raises general types 15 and 16 to 43 and type 18 to 7.
 */
#include "EventMaskGroup13.h"

EventMaskGroup13::EventMaskGroup13()
    : EventMaskGroup({ 0, 39, 39, 39, 20, 20, 20, 20, 4, 4, 9, 9, 10, 15, 16, 43, 43, 16, 7, 5 })
{
}

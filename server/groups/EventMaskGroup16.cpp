/*
 * Beyond the 1.3 counts, type 13 grows to 17 and types 15 and 16 to 50.
 */
#include "EventMaskGroup16.h"

EventMaskGroup16::EventMaskGroup16()
    : EventMaskGroup({ 0, 39, 39, 39, 20, 20, 20, 20, 4, 4, 9, 9, 10, 17, 16, 50, 50, 16, 7, 5 })
{
}

/*
 * Gives 22 for first bytes 0x2F and 0x31, whatever the id, and otherwise 0.
 */
#include "SensorGroup16.h"

int SensorGroup16::ReplyLength(uint8_t first, uint16_t) const
{
    return (first == 0x2F || first == 0x31) ? 22 : 0;
}

/*
 * Reads the panel's count words from its memory and scrambles seeds repeatably.
 */
#include "SimShared.h"

namespace SimShared
{

int count(const PanelMemory &memory, int n)
{
    const QByteArray v = memory.value({ PanelMemory::kCountItems, uint16_t(n), {} }).value_or(QByteArray());
    if (v.isEmpty())
        return 0;
    // A lone byte is the low byte; 0x2C 0x01 gives 300.
    return uint8_t(v[0]) | (v.size() > 1 ? uint8_t(v[1]) << 8 : 0);
}

quint32 mix(quint32 x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
} // namespace SimShared

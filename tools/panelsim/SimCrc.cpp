/*
 * Folds each byte into the low end of the CRC and shifts it out bit by bit, then appends the
 * result low byte first.
 */
#include "SimCrc.h"

namespace SimCrc
{
uint16_t of(const QByteArray &bytes)
{
    uint16_t crc = 0;
    for (char c : bytes) {
        crc ^= uint8_t(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

QByteArray sealed(const QByteArray &bytes)
{
    const uint16_t crc = of(bytes);
    return bytes + char(crc & 0xFF) + char(crc >> 8);
}
} // namespace SimCrc

/*
 * Computes the checksum one byte at a time from a 256-entry table built at compile time.
 */
#include "Crc16.h"

#include <array>

namespace
{
constexpr std::array<uint16_t, 256> makeTable()
{
    std::array<uint16_t, 256> table {};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = uint16_t(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
        table[i] = crc;
    }
    return table;
}
constexpr std::array<uint16_t, 256> kTable = makeTable();
} // namespace

uint16_t Crc16::compute(const uint8_t *data, std::size_t size)
{
    uint16_t crc = 0;
    // For the single byte 0x01 the index is 1 and the result is kTable[1], 0xC0C1.
    for (std::size_t i = 0; i < size; ++i)
        crc = uint16_t((crc >> 8) ^ kTable[(crc ^ data[i]) & 0xFF]);
    return crc;
}

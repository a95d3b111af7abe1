#pragma once

#include <cstddef>
#include <cstdint>

// CRC-16/ARC as the panels compute it: reflected polynomial 0x8005 (0xA001 in
// the table), initial value 0, no final XOR. The CRC of nothing is 0.
class Crc16
{
public:
    static uint16_t compute(const uint8_t *data, std::size_t size);
};

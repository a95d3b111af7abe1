#pragma once

#include <QByteArray>
#include <cstdint>

// The panel's frame check: CRC-16/ARC (polynomial 0x8005 reflected, start 0),
// computed bit by bit so that it shares nothing with the server's table.
namespace SimCrc
{
uint16_t of(const QByteArray &bytes);
// The bytes followed by their CRC, low byte first.
QByteArray sealed(const QByteArray &bytes);
} // namespace SimCrc

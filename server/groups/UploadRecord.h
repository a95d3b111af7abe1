#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

// One reply element of the panel as the groups read it: the id's low byte,
// the element's first byte, its index bytes and its data.
struct UploadRecord {
    static constexpr int kMaxIndex = 4;
    static constexpr int kMaxData = 100;

    uint8_t id = 0;
    uint8_t first = 0;
    std::array<uint8_t, kMaxIndex> index {};
    std::array<uint8_t, kMaxData> data {};
    int length = 0; // data bytes, 0 to kMaxData

    // Index bytes i and i + 1 as a 16-bit number, low byte first.
    uint16_t index16() const { return uint16_t(index[0] | (index[1] << 8)); }
    uint8_t byte(int i) const { return i >= 0 && i < kMaxData ? data[size_t(i)] : 0; }
    QByteArray bytes() const { return QByteArray(reinterpret_cast<const char *>(data.data()), length); }
};

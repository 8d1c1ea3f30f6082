/*
 * Works out a CRC one byte at a time from a 256-entry table built at compile time; crc_Block is
 * crc_Continue started from all ones.
 */
#include "foundation/text/crc.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int b = 0; b < 8; ++b)
            c = c & 0x80000000u ? c << 1 ^ 0x04C11DB7u : c << 1;
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

} // namespace

uint32_t crc_Continue(uint32_t crc, const void* data, uint32_t length)
{
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p)
        return crc;
    // With crc 0xFFFFFFFF and data byte 0x31 the index is 0xFF ^ 0x31 = 0xCE.
    for (uint32_t i = 0; i < length; ++i)
        crc = crc << 8 ^ kTable[(crc >> 24 ^ p[i]) & 0xFF];
    return crc;
}

uint32_t crc_Block(const void* data, uint32_t length) { return crc_Continue(0xFFFFFFFFu, data, length); }

#pragma once
// CRC-32/MPEG-2: polynomial 0x04C11DB7, most significant bit first, initial
// 0xFFFFFFFF, no reflection, no final XOR. "123456789" gives 0x0376E6E7.
#include <cstdint>

// CRC of length bytes; 0xFFFFFFFF for length 0 (and a null pointer).
uint32_t crc_Block(const void* data, uint32_t length);
// Continues a CRC over further bytes: crc_Block(a+b) = crc_Continue(crc_Block(a), b).
uint32_t crc_Continue(uint32_t crc, const void* data, uint32_t length);

#pragma once
// Little-endian fields of the file formats, read byte by byte so that neither
// alignment nor the host's byte order matters.
#include <cstdint>

inline uint32_t bytes_GetU16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

inline uint32_t bytes_GetU32(const uint8_t* p) { return bytes_GetU16(p) | bytes_GetU16(p + 2) << 16; }

#pragma once
// Writer of DDS fixtures: a 128-byte header and a mip chain, uncompressed
// (A8R8G8B8, X8R8G8B8, R5G6B5) or block-compressed (DXT1, DXT3, DXT5) with a
// simple endpoint encoder (colours exact in 5:6:5 survive unchanged).
#include <cstdint>
#include <vector>

enum : uint32_t {
    DKDDS_A8R8G8B8 = 21,
    DKDDS_X8R8G8B8 = 22,
    DKDDS_R5G6B5 = 23,
    DKDDS_DXT1 = 0x31545844,
    DKDDS_DXT3 = 0x33545844,
    DKDDS_DXT5 = 0x35545844,
};

// The header alone; mipCount 0 or 1 writes no mip-count flag.
std::vector<uint8_t> dkdds_Header(uint32_t width, uint32_t height, uint32_t format, uint32_t mipCount);
// pixels: width x height 0xAARRGGBB, top row first. Lower levels are box-filtered.
std::vector<uint8_t> dkdds_Build(uint32_t width, uint32_t height, uint32_t format, const std::vector<uint32_t>& pixels,
                                 uint32_t mipCount = 1);
// One 4x4 block (16 pixels row by row) as DXT1 (8 bytes), DXT3 or DXT5 (16 bytes).
std::vector<uint8_t> dkdds_EncodeBlock(uint32_t format, const uint32_t px[16]);

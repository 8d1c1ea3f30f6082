#pragma once
// Writer of TGA fixtures: true colour (24/32 bits), greyscale, colour-mapped
// (24-bit map, 8-bit indices), raw or run-length, stored bottom-up unless
// topDown is set (descriptor bit 5).
#include <cstdint>
#include <vector>

struct DkTgaOptions {
    uint32_t type = 2;  // 1 colour-mapped, 2 true colour, 3 grey; +8 run-length
    uint32_t bits = 32; // 24 or 32 for true colour; 8 for grey and mapped
    bool topDown = false;
    uint32_t idLength = 0; // bytes of id field written (filled with 'i')
};

// pixels: width x height 0xAARRGGBB, top row first. For grey the blue channel
// is stored; for colour-mapped, `map` gives the 24-bit entries (0x00RRGGBB) and
// `indices` the width x height indices.
std::vector<uint8_t> dktga_Build(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels,
                                 const DkTgaOptions& opt = {}, const std::vector<uint32_t>& map = {},
                                 const std::vector<uint8_t>& indices = {});

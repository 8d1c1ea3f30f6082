#pragma once
// Writers of the pictures the game's loader reads: PCX version 5 (RLE, 8 bits,
// one plane, palette at the end) and uncompressed bottom-up BMP.
#include <cstdint>
#include <vector>

// pixels: width x height indices, top row first; palette: 768 bytes (RGB).
// Rows are padded to an even byte count as PCX does (the pad byte is 0).
std::vector<uint8_t> dkpcx_Build(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels,
                                 const std::vector<uint8_t>& palette);
// Run-length data of one row as PCX stores it (runs of at most 63).
std::vector<uint8_t> dkpcx_EncodeRow(const uint8_t* row, uint32_t count);

// bits 1, 2, 4 or 8; rows hold width * bits / 8 bytes, top row first, stored
// unpadded (as the game reads them: use widths whose rows fill 4-byte multiples
// for files other programs read too). palette: colourCount RGB triples;
// colourCount 256 is written as 0 when zeroCount is set.
std::vector<uint8_t> dkbmp_Build(uint32_t width, uint32_t height, uint32_t bits, const std::vector<uint8_t>& rows,
                                 const std::vector<uint8_t>& palette, uint32_t colourCount, bool zeroCount = false);

#pragma once
// PNG through libpng, behind our own names. Pixels are 32-bit 0xAARRGGBB,
// top row first, tightly packed. Any thread; no global state.
#include <cstddef>
#include <cstdint>
#include <vector>

enum : int32_t { PLATPNG_OK = 0, PLATPNG_ERR_FORMAT = -1, PLATPNG_ERR_SIZE = -2 };

// Decodes a whole PNG image held in memory. Images wider or taller than
// maxSide are refused with PLATPNG_ERR_SIZE before any pixel memory is taken.
int32_t platpng_Decode(const uint8_t* data, size_t size, uint32_t maxSide, uint32_t* width, uint32_t* height,
                       std::vector<uint32_t>* pixels);
// True when the bytes start with the PNG signature.
bool platpng_IsPng(const uint8_t* data, size_t size);
// True when the picture the header names could come out of a file this long
// (deflate packs at most 1032 bytes into one). A header promising far more is
// damage, refused by platpng_Decode before pixel memory is taken.
bool platpng_FitsFile(const uint8_t* data, size_t size);
// Encodes 8-bit RGBA (alpha kept) into a PNG file image; empty on failure.
std::vector<uint8_t> platpng_Encode(const uint32_t* pixels, uint32_t width, uint32_t height);

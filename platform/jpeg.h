#pragma once
// JPEG through libjpeg, behind our own names. Pixels are 32-bit 0xAARRGGBB
// (alpha 255), top row first, tightly packed. Any thread; no global state.
#include <cstddef>
#include <cstdint>
#include <vector>

enum : int32_t { PLATJPEG_OK = 0, PLATJPEG_ERR_FORMAT = -1, PLATJPEG_ERR_SIZE = -2 };

// Decodes a baseline or progressive JPEG held in memory (grey or colour).
// Images wider or taller than maxSide are refused before pixel memory is taken.
int32_t platjpeg_Decode(const uint8_t* data, size_t size, uint32_t maxSide, uint32_t* width, uint32_t* height,
                        std::vector<uint32_t>* pixels);
// True when the bytes start with the JPEG start-of-image marker.
bool platjpeg_IsJpeg(const uint8_t* data, size_t size);
// Encodes the colour of 32-bit pixels at the given quality (1-100); empty on failure.
std::vector<uint8_t> platjpeg_Encode(const uint32_t* pixels, uint32_t width, uint32_t height, int quality);

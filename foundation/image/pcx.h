#pragma once
// PCX (version 5, RLE, 8 bits, one plane, 256-colour palette at the end) and
// uncompressed BMP (8 bits or fewer, bottom-up, unpadded rows) into one block of
// palette indices, top row first. Every size is checked against the file's
// length: a short or damaged file is refused, never over-read. Main thread only.
#include <cstdint>

struct PcxImageInfo {
    uint32_t width; // PCX: bytes per line; BMP: info-header width
    uint32_t height;
    uint32_t byteSize;    // width * height * depth / 8
    uint32_t colourCount; // BMP only (0 in the file = 256); PCX leaves it
    uint32_t sourceBits;
    uint32_t depth;          // 8, or the BMP bit count below 8 (rows stay packed)
    uint8_t palette[256][3]; // red, green, blue
};

// The record the last load wrote (also after a failed one, partly).
const PcxImageInfo* pcx_GetImageInfo();
// Pixel block "PCX Image" (main heap, alignment 4, byteSize bytes) or null for
// a missing, unknown, empty or damaged file; no memory shows "No Mem". The
// caller frees it with mem_FreeMem and reads the record before the next load.
void* pcx_LoadImage(const char* name);

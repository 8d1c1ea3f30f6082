#pragma once
// DirectDraw Surface files: the header, the mip chain as stored, and DXT1/3/5
// and uncompressed levels decoded into 32-bit 0xAARRGGBB pixels, top row first.
// Every level is checked against the file's length before anything is read.
#include <cstddef>
#include <cstdint>
#include <vector>

enum : int32_t { DDS_OK = 0, DDS_ERR_FORMAT = -1, DDS_ERR_SHORT = -2, DDS_ERR_UNSUPPORTED = -3 };
enum : uint32_t { DDS_MAX_LEVELS = 15, DDS_MAX_SIDE = 16384, DDS_HEADER_SIZE = 128 };

struct DdsLevel {
    uint32_t width, height;
    uint32_t offset, size; // within the file image
};

struct DdsImage {
    uint32_t width, height;
    uint32_t format;   // device format code: DXT1/DXT3/DXT5 four-cc, or A8R8G8B8 for the rest
    uint32_t stored;   // the file's own format code (DXT2/DXT4 included), for callers that keep it
    uint32_t bitCount; // uncompressed: bits per pixel; compressed: 0
    uint32_t masks[4]; // uncompressed: red, green, blue, alpha masks
    uint32_t levelCount;
    DdsLevel levels[DDS_MAX_LEVELS];
    const uint8_t* data; // the file image the levels point into (not owned)
};

// Reads the header and lays out the first surface's mip chain (a cube's +x face,
// a volume's first slice are not special: only 2D files are taken).
int32_t dds_Parse(const uint8_t* data, size_t size, DdsImage* out);
// True when the bytes start with "DDS ".
bool dds_IsDds(const uint8_t* data, size_t size);
// Decodes one level of a parsed image.
int32_t dds_DecodeLevel(const DdsImage* img, uint32_t level, std::vector<uint32_t>* pixels);
// One 4x4 block into 16 pixels (row by row); kind 1, 3 or 5.
void dds_DecodeBlock(int kind, const uint8_t* block, uint32_t out[16]);
// True for the block-compressed formats.
bool dds_IsCompressed(uint32_t format);
// Bytes of one level of a block-compressed format.
uint32_t dds_CompressedSize(uint32_t format, uint32_t width, uint32_t height);

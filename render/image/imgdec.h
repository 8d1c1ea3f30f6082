#pragma once
// Our image-file decoders (in place of the platform image library): TGA, PCX,
// BMP, PNG, JPEG and DDS into 32-bit 0xAARRGGBB pixels, top row first. Each
// decoder reads only inside the bytes it is given and inside its own header's
// counts: a short or damaged file gives an error, never an over-read. No state.
#include <cstddef>
#include <cstdint>
#include <vector>

enum : int32_t {
    IMGDEC_OK = 0,
    IMGDEC_ERR_FORMAT = -1,      // not this format, or a header that contradicts itself
    IMGDEC_ERR_SHORT = -2,       // the data end before the header's counts are met
    IMGDEC_ERR_UNSUPPORTED = -3, // a valid variant we do not take
    IMGDEC_ERR_SIZE = -4,        // wider or taller than the caller's limit
    IMGDEC_ERR_DAMAGED = -5,     // bad run, colour-map index or marker
};

enum ImgKind : int32_t { IMG_UNKNOWN = 0, IMG_DDS, IMG_TGA, IMG_PCX, IMG_BMP, IMG_PNG, IMG_JPEG };

// Default limit on either side (the largest texture a device of the time made).
enum : uint32_t { IMGDEC_MAX_SIDE = 16384 };

struct ImgPixels {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// TGA rules: the full format (origin bit honoured, RLE colour-mapped and grey
// taken, 15/16-bit pixels), or the game's image-record rules (types 1 with
// 24-bit map, 2 and 10 with 24/32 bits, 3 with 8 bits; any other type gives a
// picture of zeros; always stored bottom-up).
enum TgaRules : int32_t { TGA_FULL = 0, TGA_GAME = 1 };

// The format by its signature; TGA, which has none, when its header is plausible.
ImgKind imgdec_Detect(const uint8_t* data, size_t size);
// Decodes any supported file image (DDS: its first mip level).
int32_t imgdec_Decode(const uint8_t* data, size_t size, ImgPixels* out, uint32_t maxSide = IMGDEC_MAX_SIDE);

int32_t imgdec_DecodeTga(const uint8_t* data, size_t size, TgaRules rules, ImgPixels* out,
                         uint32_t maxSide = IMGDEC_MAX_SIDE);
// 8-bit one-plane PCX with its 256-colour palette, or 24-bit in three planes.
// Scan-line padding beyond the width is dropped.
int32_t imgdec_DecodePcx(const uint8_t* data, size_t size, ImgPixels* out, uint32_t maxSide = IMGDEC_MAX_SIDE);
// 8-bit one-plane PCX as indices (width x height) and its palette (768 RGB bytes).
// depthError: set when the file is a PCX of another depth (the caller's code 3).
int32_t imgdec_DecodePcxIndexed(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height,
                                std::vector<uint8_t>* indices, uint8_t palette[768],
                                uint32_t maxSide = IMGDEC_MAX_SIDE);
// PCX header: bits per pixel, or -1 when the bytes are no PCX header.
int32_t imgdec_PcxBits(const uint8_t* data, size_t size);
// Uncompressed BMP of 1, 4, 8, 16, 24 or 32 bits (bit fields for 16 and 32), either row order.
int32_t imgdec_DecodeBmp(const uint8_t* data, size_t size, ImgPixels* out, uint32_t maxSide = IMGDEC_MAX_SIDE);
int32_t imgdec_DecodePng(const uint8_t* data, size_t size, ImgPixels* out, uint32_t maxSide = IMGDEC_MAX_SIDE);
int32_t imgdec_DecodeJpeg(const uint8_t* data, size_t size, ImgPixels* out, uint32_t maxSide = IMGDEC_MAX_SIDE);
int32_t imgdec_DecodeDds(const uint8_t* data, size_t size, ImgPixels* out, uint32_t maxSide = IMGDEC_MAX_SIDE);

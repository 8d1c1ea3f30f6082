// libpng's simplified interface: no setjmp reaches our code.
#include "platform/png.h"

#include <png.h>

#include <cstring>

bool platpng_IsPng(const uint8_t* data, size_t size)
{
    static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return data && size >= 8 && std::memcmp(data, kSig, 8) == 0;
}

// The 33 bytes asked for are the 8-byte signature and the whole IHDR chunk: 4 of length, 4 of
// name, 13 of data and 4 of checksum.
bool platpng_FitsFile(const uint8_t* data, size_t size)
{
    // The signature, then the IHDR chunk: length, "IHDR", width, height, depth, colour type.
    if (!platpng_IsPng(data, size) || size < 33)
        return false;
    // PNG numbers are big-endian. The casts come before the shifts because a top byte of 0x80 or
    // more would not fit a signed int.
    auto be32 = [data](size_t at) {
        return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3];
    };
    if (be32(12) != 0x49484452u)
        return false;
    uint64_t w = be32(16), h = be32(20), depth = data[24], type = data[25];
    // For 1000 x 1000 RGBA at depth 8 a row is 4001 bytes, 4001000 in all, so a file below 3876
    // bytes is refused.
    uint64_t channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
    // Each row: a filter byte and its packed samples (interlacing only adds bytes).
    uint64_t rowBytes = (w * channels * depth + 7) / 8 + 1;
    // Sides of at most 24 bits keep the product below inside 64 bits whatever the depth byte
    // holds.
    if (w > 0xFFFFFFu || h > 0xFFFFFFu)
        return false;
    return h * rowBytes <= (uint64_t(size) + 1) * 1032u;
}

int32_t platpng_Decode(const uint8_t* data, size_t size, uint32_t maxSide, uint32_t* width, uint32_t* height,
                       std::vector<uint32_t>* pixels)
{
    if (!platpng_IsPng(data, size) || !width || !height || !pixels)
        return PLATPNG_ERR_FORMAT;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size))
        return PLATPNG_ERR_FORMAT;
    // From here on img holds libpng's read state, so each early return frees it first.
    if (img.width == 0 || img.height == 0 || img.width > maxSide || img.height > maxSide) {
        png_image_free(&img);
        return PLATPNG_ERR_SIZE;
    }
    if (!platpng_FitsFile(data, size)) {
        png_image_free(&img);
        return PLATPNG_ERR_FORMAT;
    }
    // BGRA bytes in memory are 0xAARRGGBB words on a little-endian machine.
    img.format = PNG_FORMAT_BGRA;
    // Only now, with both size checks passed, is pixel memory taken.
    pixels->assign(size_t(img.width) * img.height, 0);
    if (!png_image_finish_read(&img, nullptr, pixels->data(), int32_t(img.width * 4), nullptr)) {
        png_image_free(&img);
        pixels->clear();
        return PLATPNG_ERR_FORMAT;
    }
    *width = img.width;
    *height = img.height;
    png_image_free(&img);
    return PLATPNG_OK;
}

std::vector<uint8_t> platpng_Encode(const uint32_t* pixels, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> out;
    if (!pixels || !width || !height)
        return out;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = width;
    img.height = height;
    img.format = PNG_FORMAT_BGRA;
    png_alloc_size_t bytes = 0;
    // With no output buffer this call only measures: it puts the needed length in bytes.
    if (!png_image_write_to_memory(&img, nullptr, &bytes, 0, pixels, int32_t(width * 4), nullptr))
        return out;
    out.resize(bytes);
    // The second call writes the file and sets bytes to the length used, to which out is then
    // trimmed.
    if (!png_image_write_to_memory(&img, out.data(), &bytes, 0, pixels, int32_t(width * 4), nullptr))
        out.clear();
    else
        out.resize(bytes);
    return out;
}

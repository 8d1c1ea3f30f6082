/*
 * Loads a TGA file into a block of four bytes per pixel. The header is checked first, then the
 * whole file is read, decoded into a zeroed block and flipped, and the members are set once
 * nothing more can fail. A path that does not open goes through the image loader instead, which
 * supplies finished pixels. tga_Decode works on plain memory and keeps no state, so it relies on
 * its caller for the output size and the zero fill.
 */
#include "terrain_fx/particles/tgaimage.h"

#include <cstring>
#include <vector>

#include "platform/files.h"
#include "render/image/image.h"

namespace {

constexpr size_t kHeader = 18;

// Low byte first, whatever the host order: 0x2C, 0x01 reads as 300.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Cuts the name at 255 characters, so dst needs 256 bytes to hold the terminator as well.
void copyName(char* dst, const char* src)
{
    size_t n = std::strlen(src);
    if (n > 255)
        n = 255;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

void flipRows(uint8_t* px, int32_t width, int32_t height)
{
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Stopping at half the height swaps each pair once; going on would swap them back. With three
    // rows, 0 and 2 change places and row 1 stays.
    for (int32_t y = 0; y < height / 2; ++y) {
        uint8_t* a = px + size_t(y) * row;
        uint8_t* b = px + size_t(height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

} // namespace

void tga_Decode(const uint8_t* file, size_t size, int32_t width, int32_t height, uint8_t* out)
{
    if (size < kHeader)
        return;
    const size_t count = size_t(width) * size_t(height);
    const uint32_t type = file[2], bits = file[16];
    // The optional id field, whose length is the first header byte, sits between the header and
    // the data.
    size_t at = kHeader + file[0];
    // The position is compared first because size - at is unsigned and would wrap to a huge number
    // once at passes the end.
    auto left = [&](size_t n) { return at <= size && size - at >= n; };

    if (type == 1) {
        if (file[7] != 24)
            return;
        const size_t entries = le16(file + 5);
        // The colour map has to be there in full; otherwise no pixel is decoded and the output
        // stays zero.
        if (!left(entries * 3))
            return;
        const uint8_t* map = file + at;
        at += entries * 3;
        for (size_t i = 0; i < count && left(1); ++i, ++at) {
            const size_t k = file[at];
            if (k >= entries)
                continue; // an index past the map stays zero
            std::memcpy(out + i * 4, map + k * 3, 3);
            out[i * 4 + 3] = 255;
        }
    } else if (type == 2 && (bits == 24 || bits == 32)) {
        const size_t bpp = bits / 8;
        for (size_t i = 0; i < count && left(bpp); ++i, at += bpp) {
            std::memcpy(out + i * 4, file + at, bpp);
            if (bpp == 3)
                out[i * 4 + 3] = 255;
        }
    } else if (type == 3 && bits == 8) {
        for (size_t i = 0; i < count && left(1); ++i, ++at) {
            out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2] = file[at];
            out[i * 4 + 3] = 255;
        }
    } else if (type == 10 && (bits == 24 || bits == 32)) {
        const size_t bpp = bits / 8;
        size_t i = 0;
        while (i < count && left(1)) {
            const uint8_t h = file[at++];
            // The low seven bits hold the count less one and the top bit marks a repeat: 0x82
            // repeats one pixel three times, 0x02 is followed by three separate pixels.
            size_t run = size_t(h & 127) + 1;
            if (run > count - i)
                run = count - i; // a packet past the last pixel is cut there
            if (h & 128) {
                if (!left(bpp))
                    break;
                for (size_t r = 0; r < run; ++r, ++i) {
                    std::memcpy(out + i * 4, file + at, bpp);
                    if (bpp == 3)
                        out[i * 4 + 3] = 255;
                }
                // A repeat packet stores its pixel once, so the position moves once however long
                // the run is.
                at += bpp;
            } else {
                for (size_t r = 0; r < run && left(bpp); ++r, ++i, at += bpp) {
                    std::memcpy(out + i * 4, file + at, bpp);
                    if (bpp == 3)
                        out[i * 4 + 3] = 255;
                }
                // The file ended inside the packet. Without this stop, the leftover bytes of a
                // partial pixel would be taken for the next packet header.
                if (!left(bpp) && i < count)
                    break;
            }
        }
    }
}

TgaImage::TgaImage()
    : locked(false)
    , state(0)
    , width(0)
    , height(0)
{
    name[0] = 0;
}

// The image keeps ownership of the returned block; the pointer is null until pixels are loaded,
// and a later load that replaces them leaves it dangling.
uint8_t* TgaImage::Lock()
{
    locked = true;
    return pixels.get();
}

// Fills info even for an empty image, so the return value is what tells whether the numbers mean
// anything.
int TgaImage::GetInfo(TgaImageInfo* info) const
{
    info->state = state;
    info->width = width;
    info->height = height;
    std::memcpy(info->name, name, sizeof name);
    return state != 0;
}

int TgaImage::Load(const char* path, int headerOnly)
{
    const int fh = plat_FileOpen(path, PLAT_OF_READ);
    if (fh < 0) {
        const char* cut = std::strrchr(path, '\\');
        // The later of the two separators wins, so a path mixing both still gives the bare name:
        // "a\b/c.tga" becomes "c.tga".
        if (const char* slash = std::strrchr(path, '/'); slash && (!cut || slash > cut))
            cut = slash;
        if (!cut)
            return 0;
        ImageRecord rec{};
        if (image_LoadTGA(&rec, cut + 1) != IMAGE_OK)
            return 0;
        const int32_t w = rec.width, h = rec.height;
        if (w < 0 || h < 0 || w > kMaxSide || h > kMaxSide || !rec.pixels) {
            image_Free(&rec);
            return 0;
        }
        pixels = std::make_unique<uint8_t[]>(size_t(w) * size_t(h) * 4);
        // The pixels are copied because the record's own block is freed on the next line.
        std::memcpy(pixels.get(), rec.pixels, size_t(w) * size_t(h) * 4);
        image_Free(&rec);
        width = w;
        height = h;
        state = 2;
        return 1;
    }
    const int64_t size = plat_FileSize(fh);
    uint8_t head[kHeader];
    // The upper limit keeps the size within the 32-bit count that the read call takes and returns.
    if (size < int64_t(kHeader) || size > INT32_MAX || plat_FileReadAt(fh, head, kHeader, 0) != int32_t(kHeader)) {
        plat_FileClose(fh);
        return 0;
    }
    const int32_t w = le16(head + 12), h = le16(head + 14);
    // At the largest size the pixel block takes 4096 * 4096 * 4 bytes, 64 MiB. A zero side passes
    // and gives an empty image.
    if (w > kMaxSide || h > kMaxSide) {
        plat_FileClose(fh);
        return 0;
    }
    if (headerOnly) {
        plat_FileClose(fh);
        width = w;
        height = h;
        copyName(name, path);
        state = 1;
        return 1;
    }
    std::vector<uint8_t> file(static_cast<size_t>(size));
    const bool read = plat_FileReadAt(fh, file.data(), uint32_t(size), 0) == int32_t(size);
    plat_FileClose(fh);
    if (!read)
        return 0;
    auto block = std::make_unique<uint8_t[]>(size_t(w) * size_t(h) * 4); // zero-filled
    tga_Decode(file.data(), file.size(), w, h, block.get());
    flipRows(block.get(), w, h);
    pixels = std::move(block);
    width = w;
    height = h;
    copyName(name, path);
    state = 2;
    return 1;
}

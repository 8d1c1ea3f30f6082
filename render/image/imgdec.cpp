// Image-file decoders. Every read goes through a bounds check against the
// bytes given; header counts are checked before memory is taken.
#include "render/image/imgdec.h"

#include "platform/jpeg.h"
#include "platform/png.h"
#include "render/image/dds.h"

#include <cstring>

namespace {

// Decodes TGA, PCX, BMP and DDS bytes held in memory, and passes PNG and JPEG to the platform
// decoders; the result is rows of 0xAARRGGBB pixels. imgdec_Decode picks a decoder through
// imgdec_Detect, while callers who know the format can call one directly. The TGA, PCX and BMP
// decoders check the header, the sides and the data length in that order before allocating the
// picture, then unpack it through small readers that keep their own position. Width and height are
// set to nonzero values only for a finished picture.
uint32_t u16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
// Builds the value byte by byte, low byte first, so neither the host's byte order nor the
// alignment of p matters. The caller checks that four bytes are there.
uint32_t u32(const uint8_t* p) { return u16(p) | u16(p + 2) << 16; }

// Compares with what is left instead of adding at and count, which could wrap. The first test must
// come first, since size - at would wrap for a position past the end.
bool fits(size_t at, uint64_t count, size_t size) { return at <= size && count <= size - at; }

// Repeats the top bits in the low ones so that the full range is reached: 31 gives 248 | 7 = 255,
// 16 gives 128 | 4 = 132, and 0 stays 0.
uint32_t widen5(uint32_t v) { return (v << 3 | v >> 2) & 255; }

// ---- TGA ----

struct TgaHeader {
    uint32_t idLen, cmapType, type, cmapFirst, cmapLen, cmapBits, width, height, bits, desc;
};

// Needs 18 readable bytes. Bytes 8 to 11, the picture's origin on screen, are skipped.
TgaHeader tgaHeader(const uint8_t* p)
{
    return {p[0], p[1], p[2], u16(p + 3), u16(p + 5), p[7], u16(p + 12), u16(p + 14), p[16], p[17]};
}

// One stored pixel (or map entry) of 15/16/24/32 bits as 0xAARRGGBB.
uint32_t tgaColour(const uint8_t* p, uint32_t bits)
{
    switch (bits) {
    case 15:
    case 16: {
        uint32_t v = u16(p);
        // Only the 16-bit form takes alpha from the top bit; 15-bit pixels are opaque. At 16 bits
        // 0x7C00 gives 0x00FF0000, and at 15 bits 0xFFFF0000.
        uint32_t a = bits == 16 ? ((v & 0x8000) ? 255u : 0u) : 255u;
        return a << 24 | widen5((v >> 10) & 31) << 16 | widen5((v >> 5) & 31) << 8 | widen5(v & 31);
    }
    case 24:
        return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    case 32:
        // The bytes lie as blue, green, red, alpha, so a little-endian read is already in
        // 0xAARRGGBB order.
        return u32(p);
    default:
        return 0;
    }
}

// Reads count pixels, raw or run-length packets; false when the data end or an
// index lies outside the colour map.
struct TgaReader {
    // One reader serves one picture: at moves forward with each packet byte and pixel read. map
    // and data are borrowed and must outlive it. damaged separates a bad colour index from data
    // that merely ran out, as both make the methods return false.
    const uint8_t* data;
    size_t size, at;
    uint32_t bytesPer, bits;
    const uint32_t* map; // colour-mapped: the map, already converted
    uint32_t mapLen, mapFirst;
    bool grey;
    bool damaged = false;

    bool pixel(uint32_t* out)
    {
        if (!fits(at, bytesPer, size))
            return false;
        const uint8_t* p = data + at;
        at += bytesPer;
        if (map) {
            uint32_t idx = bytesPer == 1 ? p[0] : u16(p);
            // The lower bound is tested first so that the unsigned subtraction cannot wrap. With
            // mapFirst 16 and mapLen 4, only indices 16 to 19 are accepted.
            if (idx < mapFirst || idx - mapFirst >= mapLen) {
                damaged = true;
                return false;
            }
            *out = map[idx - mapFirst];
        } else if (grey) {
            // A second byte, when present, is alpha. The product copies the grey value into three
            // channels: 0x80 becomes 0x808080.
            uint32_t a = bytesPer == 2 ? p[1] : 255u;
            *out = a << 24 | uint32_t(p[0]) * 0x010101u;
        } else {
            *out = tgaColour(p, bits);
        }
        return true;
    }

    // Fills dst with exactly count pixels. The whole picture is one stretch here, so a packet may
    // go on from one row into the next.
    bool run(uint32_t* dst, size_t count, bool rle)
    {
        size_t done = 0;
        while (done < count) {
            if (!rle) {
                if (!pixel(dst + done))
                    return false;
                done++;
                continue;
            }
            if (at >= size)
                return false;
            uint32_t h = data[at++];
            // The low seven bits hold the length less one: 0x83 is a repeated run of 4 pixels,
            // 0x03 is 4 separate pixels.
            size_t n = (h & 0x7F) + 1;
            if (n > count - done)
                n = count - done; // the image is full: stop there
            if (h & 0x80) {
                uint32_t v;
                // A repeated run stores its pixel once, so it is read once, even when n was cut
                // short.
                if (!pixel(&v))
                    return false;
                for (size_t i = 0; i < n; i++)
                    dst[done + i] = v;
                done += n;
            } else {
                for (size_t i = 0; i < n; i++)
                    if (!pixel(dst + done + i))
                        return false;
                done += n;
            }
        }
        return true;
    }
};

void flipRows(std::vector<uint32_t>& px, uint32_t w, uint32_t h)
{
    // Going only halfway swaps each pair once; going on would swap them back. With 5 rows, 0 and 4
    // then 1 and 3 change places, and row 2 stays.
    for (uint32_t y = 0; y < h / 2; y++) {
        uint32_t* a = px.data() + size_t(y) * w;
        uint32_t* b = px.data() + size_t(h - 1 - y) * w;
        for (uint32_t x = 0; x < w; x++) {
            uint32_t t = a[x];
            a[x] = b[x];
            b[x] = t;
        }
    }
}

// ---- PCX ----

struct PcxHeader {
    uint32_t bits, width, height, planes, bytesPerLine;
};

bool pcxHeader(const uint8_t* d, size_t size, PcxHeader* h)
{
    // The fixed header is 128 bytes long, so this one length test covers each field read below.
    if (size < 128 || d[0] != 0x0A || d[2] > 1)
        return false;
    // The corners are read as signed 16-bit values, so a picture may start at a negative position.
    int32_t xmin = int16_t(u16(d + 4)), ymin = int16_t(u16(d + 6));
    int32_t xmax = int16_t(u16(d + 8)), ymax = int16_t(u16(d + 10));
    h->bits = d[3];
    h->planes = d[65];
    h->bytesPerLine = u16(d + 66);
    if (xmax < xmin || ymax < ymin)
        return false;
    // Both corners are part of the picture: 0 to 319 is 320 pixels. The order test above keeps the
    // result at 1 or more.
    h->width = uint32_t(xmax - xmin + 1);
    h->height = uint32_t(ymax - ymin + 1);
    return true;
}

// Run-length bytes; a run may go on over the end of a line.
struct PcxRle {
    // left and value hold the unfinished part of a run between calls of line, so the same reader
    // must be used for all rows, from top to bottom.
    const uint8_t* data;
    size_t end, at;
    uint32_t left = 0;
    uint8_t value = 0;

    bool line(uint8_t* dst, uint32_t count)
    {
        uint32_t done = 0;
        while (done < count) {
            if (left) {
                // Writes only what the line still has room for. A run of 63 with 40 bytes to go
                // writes 40 and leaves 23 for the next line.
                uint32_t n = left < count - done ? left : count - done;
                std::memset(dst + done, value, n);
                done += n;
                left -= n;
                continue;
            }
            if (at >= end)
                return false;
            uint8_t b = data[at++];
            // A byte with its top two bits not both set is a pixel value. Values from 0xC0 up
            // therefore have to be stored as a run, such as 0xC1 0xFF for a single 0xFF.
            if ((b & 0xC0) != 0xC0) {
                dst[done++] = b;
                continue;
            }
            if (at >= end)
                return false;
            value = data[at++];
            // 0xC5 means five copies. 0xC0 gives a count of 0: its value byte is used up, nothing
            // is written, and the loop reads on.
            left = b & 0x3Fu;
        }
        return true;
    }
};

// Separates an empty picture, a format error, from one that is larger than the caller allows.
int32_t checkSides(uint32_t w, uint32_t h, uint32_t maxSide)
{
    if (w == 0 || h == 0)
        return IMGDEC_ERR_FORMAT;
    if (w > maxSide || h > maxSide)
        return IMGDEC_ERR_SIZE;
    return IMGDEC_OK;
}

} // namespace

// Formats with a clear signature are tried first. PCX and TGA come last because their tests rest
// on a few plausible header values, which other files could match by chance.
ImgKind imgdec_Detect(const uint8_t* data, size_t size)
{
    if (!data)
        return IMG_UNKNOWN;
    if (dds_IsDds(data, size))
        return IMG_DDS;
    if (platpng_IsPng(data, size))
        return IMG_PNG;
    if (platjpeg_IsJpeg(data, size))
        return IMG_JPEG;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return IMG_BMP;
    // Accepts 1 bit per plane as well, which imgdec_DecodePcx then answers with
    // IMGDEC_ERR_UNSUPPORTED.
    if (size >= 128 && data[0] == 0x0A && data[2] <= 1 && (data[3] == 1 || data[3] == 8))
        return IMG_PCX;
    // TGA has no signature at its start, so type, map flag and depth must all be plausible
    // together.
    if (size >= 18) {
        uint32_t type = data[2], cmap = data[1], bits = data[16];
        bool typeOk = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
        bool bitsOk = bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
        if (typeOk && cmap <= 1 && bitsOk)
            return IMG_TGA;
    }
    return IMG_UNKNOWN;
}

// TGA_GAME takes a few variants, counts map indices from 0, ignores the orientation bits and
// returns zeros for other variants. TGA_FULL takes more depths and packed types, honours the map's
// first index and both orientation bits, and reports what it cannot read.
int32_t imgdec_DecodeTga(const uint8_t* data, size_t size, TgaRules rules, ImgPixels* out, uint32_t maxSide)
{
    if (!data || !out)
        return IMGDEC_ERR_FORMAT;
    out->width = out->height = 0;
    out->pixels.clear();
    if (size < 18)
        return IMGDEC_ERR_SHORT;
    TgaHeader h = tgaHeader(data);
    if (int32_t e = checkSides(h.width, h.height, maxSide))
        return e;
    size_t at = 18 + h.idLen;
    if (at > size)
        return IMGDEC_ERR_SHORT;
    // Rounds up to whole bytes, so a 15-bit entry takes 2.
    uint32_t mapEntryBytes = (h.cmapBits + 7) / 8;
    size_t mapAt = at;
    if (h.cmapType) {
        // The map is stepped over whenever the header announces one, even for true-colour pictures
        // that do not use it, because the pixels start behind it.
        if (!fits(at, uint64_t(h.cmapLen) * mapEntryBytes, size))
            return IMGDEC_ERR_SHORT;
        at += size_t(h.cmapLen) * mapEntryBytes;
    }
    size_t count = size_t(h.width) * h.height;

    // Bit 3 marks the packed form of the same kind: type 10 is 8 + 2, so base is 2 and rle is
    // true.
    uint32_t base = h.type & 7;
    bool rle = (h.type & 8) != 0;
    bool ok;
    if (rules == TGA_GAME)
        ok = (h.type == 1 && h.cmapType && h.cmapBits == 24 && h.bits == 8) ||
            ((h.type == 2 || h.type == 10) && (h.bits == 24 || h.bits == 32)) || (h.type == 3 && h.bits == 8);
    else
        ok = (base == 1 && h.cmapType && h.bits == 8 &&
              (h.cmapBits == 15 || h.cmapBits == 16 || h.cmapBits == 24 || h.cmapBits == 32)) ||
            (base == 2 && (h.bits == 15 || h.bits == 16 || h.bits == 24 || h.bits == 32)) ||
            (base == 3 && (h.bits == 8 || h.bits == 16));
    // The masks above drop higher bits: type 17 would pass as base 1. Only the six listed types
    // may go on.
    if (h.type != 1 && h.type != 2 && h.type != 3 && h.type != 9 && h.type != 10 && h.type != 11)
        ok = false;
    if (!ok) {
        if (rules == TGA_FULL)
            return IMGDEC_ERR_UNSUPPORTED;
        // the game's loader gives a picture of zeros of the header's size
        out->pixels.assign(count, 0);
        out->width = h.width;
        out->height = h.height;
        return IMGDEC_OK;
    }
    // A run packet holds at most 128 pixels: refuse a size the data cannot fill
    // before taking the memory.
    uint32_t bytesPer = (h.bits + 7) / 8;
    size_t avail = size - at;
    if (!rle && uint64_t(count) * bytesPer > avail)
        return IMGDEC_ERR_SHORT;
    // This is only a generous upper limit; the reader still finds data that ends early.
    if (rle && uint64_t(count) > uint64_t(avail) * 128)
        return IMGDEC_ERR_SHORT;

    std::vector<uint32_t> map;
    if (base == 1) {
        map.resize(h.cmapLen);
        for (uint32_t i = 0; i < h.cmapLen; i++)
            map[i] = tgaColour(data + mapAt + size_t(i) * mapEntryBytes, h.cmapBits);
    }
    // The values are matched to the fields by position, so their order must follow the struct.
    // damaged is left out and starts false.
    TgaReader rd{data,      size,
                 at,        bytesPer,
                 h.bits,    base == 1 ? map.data() : nullptr,
                 h.cmapLen, rules == TGA_GAME ? 0u : h.cmapFirst,
                 base == 3};
    // An empty vector may give a null data pointer, and the reader takes a null map to mean that
    // there is no colour map. Stopping here keeps indices from being read as colours.
    if (base == 1 && h.cmapLen == 0)
        return IMGDEC_ERR_DAMAGED;
    out->pixels.assign(count, 0);
    if (!rd.run(out->pixels.data(), count, rle)) {
        out->pixels.clear();
        return rd.damaged ? IMGDEC_ERR_DAMAGED : IMGDEC_ERR_SHORT;
    }
    bool topDown = rules == TGA_FULL && (h.desc & 0x20);
    // Rows are stored bottom first unless the header says otherwise, while the output is top
    // first.
    if (!topDown)
        flipRows(out->pixels, h.width, h.height);
    if (rules == TGA_FULL && (h.desc & 0x10)) // stored right to left
        for (uint32_t y = 0; y < h.height; y++) {
            uint32_t* r = out->pixels.data() + size_t(y) * h.width;
            for (uint32_t x = 0; x < h.width / 2; x++) {
                uint32_t t = r[x];
                r[x] = r[h.width - 1 - x];
                r[h.width - 1 - x] = t;
            }
        }
    out->width = h.width;
    out->height = h.height;
    return IMGDEC_OK;
}

int32_t imgdec_PcxBits(const uint8_t* data, size_t size)
{
    PcxHeader h;
    if (!data || !pcxHeader(data, size, &h))
        return -1;
    // Gives the depth per plane, so a 24-bit file in three planes gives 8. A header that does not
    // pass gives -1.
    return int32_t(h.bits);
}

int32_t imgdec_DecodePcxIndexed(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height,
                                std::vector<uint8_t>* indices, uint8_t palette[768], uint32_t maxSide)
{
    PcxHeader h;
    if (!data || !indices || !width || !height)
        return IMGDEC_ERR_FORMAT;
    indices->clear();
    if (size < 128)
        return IMGDEC_ERR_SHORT;
    if (!pcxHeader(data, size, &h))
        return IMGDEC_ERR_FORMAT;
    if (h.bits != 8 || h.planes != 1)
        return IMGDEC_ERR_UNSUPPORTED;
    if (int32_t e = checkSides(h.width, h.height, maxSide))
        return e;
    // Each decoded line must hold at least width bytes, as the copy below takes that many from it.
    if (h.bytesPerLine < h.width)
        return IMGDEC_ERR_DAMAGED;
    if (size < 128 + 769)
        return IMGDEC_ERR_SHORT;
    size_t dataEnd = size - 769; // the marker byte and the palette follow the data
    // a run gives at most 63 bytes for two
    if (uint64_t(h.bytesPerLine) * h.height > uint64_t(dataEnd - 128) * 32 + 63)
        return IMGDEC_ERR_SHORT;
    // Ends at dataEnd, so a broken run cannot take palette bytes for picture data.
    PcxRle rle{data, dataEnd, 128};
    std::vector<uint8_t> line(h.bytesPerLine);
    indices->assign(size_t(h.width) * h.height, 0);
    for (uint32_t y = 0; y < h.height; y++) {
        if (!rle.line(line.data(), h.bytesPerLine)) {
            indices->clear();
            return IMGDEC_ERR_SHORT;
        }
        // Drops the padding at the end of the line: with 322 stored bytes and width 321, the last
        // one is left out.
        std::memcpy(indices->data() + size_t(y) * h.width, line.data(), h.width);
    }
    // The palette is found from the end of the file, in red, green, blue order. A caller that
    // needs only the indices may pass null.
    if (palette)
        std::memcpy(palette, data + size - 768, 768);
    *width = h.width;
    *height = h.height;
    return IMGDEC_OK;
}

// One plane goes through the indexed decoder and its palette; three planes are put together here.
// Both give opaque pixels.
int32_t imgdec_DecodePcx(const uint8_t* data, size_t size, ImgPixels* out, uint32_t maxSide)
{
    PcxHeader h;
    if (!data || !out)
        return IMGDEC_ERR_FORMAT;
    out->width = out->height = 0;
    out->pixels.clear();
    if (size < 128)
        return IMGDEC_ERR_SHORT;
    if (!pcxHeader(data, size, &h))
        return IMGDEC_ERR_FORMAT;
    if (h.bits != 8 || (h.planes != 1 && h.planes != 3))
        return IMGDEC_ERR_UNSUPPORTED;
    if (h.planes == 1) {
        std::vector<uint8_t> idx;
        uint8_t pal[768];
        uint32_t w = 0, hh = 0;
        int32_t e = imgdec_DecodePcxIndexed(data, size, &w, &hh, &idx, pal, maxSide);
        if (e)
            return e;
        // The palette is converted once into whole pixels, so each index then costs a single
        // lookup.
        uint32_t colours[256];
        for (int i = 0; i < 256; i++)
            colours[i] = 0xFF000000u | uint32_t(pal[i * 3]) << 16 | uint32_t(pal[i * 3 + 1]) << 8 | pal[i * 3 + 2];
        out->pixels.resize(idx.size());
        for (size_t i = 0; i < idx.size(); i++)
            out->pixels[i] = colours[idx[i]];
        out->width = w;
        out->height = hh;
        return IMGDEC_OK;
    }
    if (int32_t e = checkSides(h.width, h.height, maxSide))
        return e;
    if (h.bytesPerLine < h.width)
        return IMGDEC_ERR_DAMAGED;
    uint64_t lineBytes = uint64_t(h.bytesPerLine) * 3;
    if (lineBytes * h.height > uint64_t(size - 128) * 32 + 63)
        return IMGDEC_ERR_SHORT;
    PcxRle rle{data, size, 128};
    std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
    out->pixels.assign(size_t(h.width) * h.height, 0);
    for (uint32_t y = 0; y < h.height; y++) {
        // All three planes of a row are unpacked as one line, so a run may cross from one plane
        // into the next.
        if (!rle.line(line.data(), uint32_t(lineBytes))) {
            out->pixels.clear();
            return IMGDEC_ERR_SHORT;
        }
        uint32_t* dst = out->pixels.data() + size_t(y) * h.width;
        const uint8_t* r = line.data();
        // The planes follow each other at bytesPerLine, not width, so padding lies between them.
        // With 322 bytes per line, green starts at 322 and blue at 644.
        const uint8_t* g = r + h.bytesPerLine;
        const uint8_t* b = g + h.bytesPerLine;
        for (uint32_t x = 0; x < h.width; x++)
            dst[x] = 0xFF000000u | uint32_t(r[x]) << 16 | uint32_t(g[x]) << 8 | b[x];
    }
    out->width = h.width;
    out->height = h.height;
    return IMGDEC_OK;
}

int32_t imgdec_DecodeBmp(const uint8_t* data, size_t size, ImgPixels* out, uint32_t maxSide)
{
    if (!data || !out)
        return IMGDEC_ERR_FORMAT;
    out->width = out->height = 0;
    out->pixels.clear();
    if (size < 2 || data[0] != 'B' || data[1] != 'M')
        return IMGDEC_ERR_FORMAT;
    // 54 is the 14-byte file header plus the smallest info header taken, 40 bytes.
    if (size < 54)
        return IMGDEC_ERR_SHORT;
    uint32_t offBits = u32(data + 10), infoSize = u32(data + 14);
    if (infoSize < 40 || !fits(14, infoSize, size))
        return IMGDEC_ERR_SHORT;
    int32_t w = int32_t(u32(data + 18)), hs = int32_t(u32(data + 22));
    uint32_t bits = u16(data + 28), comp = u32(data + 30), used = u32(data + 46);
    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (w <= 0 || hs == 0 || hs == INT32_MIN)
        return IMGDEC_ERR_FORMAT;
    // A negative height marks rows stored top first; its absolute value is the real height.
    bool topDown = hs < 0;
    uint32_t width = uint32_t(w), height = uint32_t(topDown ? -hs : hs);
    if (int32_t e = checkSides(width, height, maxSide))
        return e;
    uint32_t masks[4] = {0, 0, 0, 0};
    if (comp == 3 && (bits == 16 || bits == 32)) {
        // The three colour masks may lie behind a 40-byte header, outside the range already
        // checked, so they need their own test.
        if (!fits(54, 12, size))
            return IMGDEC_ERR_SHORT;
        masks[0] = u32(data + 54);
        masks[1] = u32(data + 58);
        masks[2] = u32(data + 62);
        // A header of 56 bytes or more includes the alpha mask. It ends at 14 + 56 = 70, which the
        // infoSize check has covered.
        if (infoSize >= 56)
            masks[3] = u32(data + 66);
    } else if (comp != 0) {
        return IMGDEC_ERR_UNSUPPORTED;
    } else if (bits == 16) {
        // Without masks in the file, 16-bit pixels have five bits per colour. Alpha keeps mask 0
        // and so comes out as 255.
        masks[0] = 0x7C00;
        masks[1] = 0x3E0;
        masks[2] = 0x1F;
    } else if (bits == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return IMGDEC_ERR_UNSUPPORTED;
    uint32_t palette[256] = {};
    uint32_t colours = 0;
    if (bits <= 8) {
        // A count of 0 stands for the full palette: 16 entries at 4 bits. The limit below also
        // keeps the count within the 256-entry array.
        colours = used ? used : (1u << bits);
        if (colours > (1u << bits))
            return IMGDEC_ERR_DAMAGED;
        size_t palAt = 14 + size_t(infoSize);
        if (!fits(palAt, uint64_t(colours) * 4, size))
            return IMGDEC_ERR_SHORT;
        // The fourth byte of an entry is not alpha, so it is replaced by 255.
        for (uint32_t i = 0; i < colours; i++)
            palette[i] = 0xFF000000u | (u32(data + palAt + i * 4) & 0xFFFFFF);
    }
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes.
    uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
    if (!fits(offBits, stride * height, size))
        return IMGDEC_ERR_SHORT;
    out->pixels.assign(size_t(width) * height, 0);
    for (uint32_t y = 0; y < height; y++) {
        const uint8_t* row = data + offBits + size_t(stride) * y;
        // Bottom-up files write their first stored row to the last output row, so no flip is
        // needed afterwards.
        uint32_t dy = topDown ? y : height - 1 - y;
        uint32_t* dst = out->pixels.data() + size_t(dy) * width;
        for (uint32_t x = 0; x < width; x++) {
            uint32_t v;
            if (bits <= 8) {
                uint32_t bitPos = x * bits;
                // The leftmost pixel is in the highest bits. At 4 bits, x = 0 shifts by 4 for the
                // high half and x = 1 by 0 for the low half.
                uint32_t idx = (row[bitPos / 8] >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
                // A palette may be shorter than the depth allows, so an index can fit its bits and
                // still have no colour.
                if (idx >= colours) {
                    out->pixels.clear();
                    return IMGDEC_ERR_DAMAGED;
                }
                v = palette[idx];
            } else if (bits == 24) {
                const uint8_t* p = row + size_t(x) * 3;
                v = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            } else {
                uint32_t raw = bits == 16 ? u16(row + size_t(x) * 2) : u32(row + size_t(x) * 4);
                // Extracts one channel and scales it to 0-255. s is the mask's lowest set bit and
                // n the number of set bits from there. Mask 0x7E0 gives s = 5 and n = 6, and a
                // value of 32 becomes (32 * 255 + 31) / 63 = 130.
                auto ch = [&](uint32_t m, uint32_t dflt) -> uint32_t {
                    // An empty mask must leave here, because the search for its lowest set bit
                    // would never end.
                    if (!m)
                        return dflt;
                    uint32_t s = 0, n = 0;
                    while (!((m >> s) & 1))
                        s++;
                    while (s + n < 32 && ((m >> (s + n)) & 1))
                        n++;
                    uint32_t c = (raw & m) >> s;
                    // Wider channels keep their top 8 bits: a 10-bit 1023 becomes 255.
                    if (n >= 8)
                        return c >> (n - 8);
                    return n == 0 ? 0 : (c * 255 + ((1u << n) - 1) / 2) / ((1u << n) - 1);
                };
                v = ch(masks[3], 255) << 24 | ch(masks[0], 0) << 16 | ch(masks[1], 0) << 8 | ch(masks[2], 0);
            }
            dst[x] = v;
        }
    }
    out->width = width;
    out->height = height;
    return IMGDEC_OK;
}

int32_t imgdec_DecodePng(const uint8_t* data, size_t size, ImgPixels* out, uint32_t maxSide)
{
    if (!out)
        return IMGDEC_ERR_FORMAT;
    out->width = out->height = 0;
    int32_t r = platpng_Decode(data, size, maxSide, &out->width, &out->height, &out->pixels);
    if (r == PLATPNG_OK)
        return IMGDEC_OK;
    // The decoder was given pointers to these fields, so they are zeroed again in case it wrote to
    // them before failing. Only a size error keeps its own code; the others become
    // IMGDEC_ERR_DAMAGED.
    out->width = out->height = 0;
    return r == PLATPNG_ERR_SIZE ? IMGDEC_ERR_SIZE : IMGDEC_ERR_DAMAGED;
}

int32_t imgdec_DecodeJpeg(const uint8_t* data, size_t size, ImgPixels* out, uint32_t maxSide)
{
    if (!out)
        return IMGDEC_ERR_FORMAT;
    out->width = out->height = 0;
    // Follows the same pattern as PNG: maxSide is passed on, and the sizes are zeroed again on
    // failure.
    int32_t r = platjpeg_Decode(data, size, maxSide, &out->width, &out->height, &out->pixels);
    if (r == PLATJPEG_OK)
        return IMGDEC_OK;
    out->width = out->height = 0;
    return r == PLATJPEG_ERR_SIZE ? IMGDEC_ERR_SIZE : IMGDEC_ERR_DAMAGED;
}

int32_t imgdec_DecodeDds(const uint8_t* data, size_t size, ImgPixels* out, uint32_t maxSide)
{
    if (!out)
        return IMGDEC_ERR_FORMAT;
    out->width = out->height = 0;
    out->pixels.clear();
    // The parsed image borrows data, so it is used only within this call.
    DdsImage img;
    int32_t r = dds_Parse(data, size, &img);
    if (r == DDS_ERR_SHORT)
        return IMGDEC_ERR_SHORT;
    if (r == DDS_ERR_UNSUPPORTED)
        return IMGDEC_ERR_UNSUPPORTED;
    if (r)
        return IMGDEC_ERR_FORMAT;
    // Checked between parsing and decoding, so an oversized picture is refused before its pixels
    // are unpacked.
    if (img.width > maxSide || img.height > maxSide)
        return IMGDEC_ERR_SIZE;
    // Level 0 is the full-size picture; smaller mip levels are not decoded.
    if (dds_DecodeLevel(&img, 0, &out->pixels))
        return IMGDEC_ERR_FORMAT;
    out->width = img.width;
    out->height = img.height;
    return IMGDEC_OK;
}

int32_t imgdec_Decode(const uint8_t* data, size_t size, ImgPixels* out, uint32_t maxSide)
{
    switch (imgdec_Detect(data, size)) {
    case IMG_DDS:
        return imgdec_DecodeDds(data, size, out, maxSide);
    case IMG_TGA:
        // Detected files are read with the full rules, so an odd variant gives an error instead of
        // a picture of zeros.
        return imgdec_DecodeTga(data, size, TGA_FULL, out, maxSide);
    case IMG_PCX:
        return imgdec_DecodePcx(data, size, out, maxSide);
    case IMG_BMP:
        return imgdec_DecodeBmp(data, size, out, maxSide);
    case IMG_PNG:
        return imgdec_DecodePng(data, size, out, maxSide);
    case IMG_JPEG:
        return imgdec_DecodeJpeg(data, size, out, maxSide);
    default:
        break;
    }
    // No decoder ran, so the output is emptied here to keep an earlier picture from passing as the
    // result.
    if (out) {
        out->width = out->height = 0;
        out->pixels.clear();
    }
    return IMGDEC_ERR_FORMAT;
}

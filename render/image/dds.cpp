// DDS reading: header fields one by one, levels bounded by the file.
#include "render/image/dds.h"

#include "platform/gpu/gpu.h"

#include <cstring>

namespace {

// Reads DDS images held in memory: dds_Parse checks the header and notes the format and the byte
// range of each mip level, and dds_DecodeLevel turns one level into 32-bit ARGB pixels. Parsing
// copies no pixels; the DdsImage keeps the caller's data pointer, so that buffer must outlive
// every decode. Decoding does not check offsets again but relies on the ranges dds_Parse compared
// with the file size. Numbers are put together byte by byte, lowest first, so neither alignment
// nor the host's byte order matters.
uint32_t u32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint32_t u16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

enum : uint32_t {
    DDSD_MIPMAPCOUNT = 0x20000,
    DDPF_ALPHAPIXELS = 0x1,
    DDPF_ALPHA = 0x2,
    DDPF_FOURCC = 0x4,
    DDPF_RGB = 0x40,
    DDPF_LUMINANCE = 0x20000,
    DDSCAPS2_VOLUME = 0x200000,
};

// The top bits are repeated in the low ones so that full scale stays full: 31 becomes 255, where a
// plain shift would give 248, and 16 becomes 128 + 4 = 132.
uint32_t expand565(uint32_t c)
{
    uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    r = r << 3 | r >> 2;
    g = g << 2 | g >> 4;
    b = b << 3 | b >> 2;
    return r << 16 | g << 8 | b;
}

// Channel value of a masked field, widened to 8 bits.
uint32_t channel(uint32_t v, uint32_t mask, uint32_t dflt)
{
    // Also keeps the loop below from running forever, as it waits for a set bit.
    if (!mask)
        return dflt;
    uint32_t shift = 0;
    while (!((mask >> shift) & 1))
        shift++;
    // Counts the unbroken run of set bits: mask 0x7E0 gives shift 5 and 6 bits. The limit of 32
    // prevents a shift by the full width when the run reaches the top bit.
    uint32_t bits = 0;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1))
        bits++;
    uint32_t x = (v & mask) >> shift;
    if (bits >= 8)
        return x >> (bits - 8);
    // repeat the top bits into the low ones
    uint32_t out = 0;
    // A 5-bit 16 is first placed as 16 << 3 = 128, then 16 >> 2 = 4 fills the rest: 132, as in
    // expand565. A single set bit is repeated eight times and gives 255.
    int filled = 0;
    while (filled < 8) {
        int s = 8 - filled - int(bits);
        out |= s >= 0 ? x << s : x >> -s;
        filled += int(bits);
    }
    return out & 255;
}

} // namespace

bool dds_IsDds(const uint8_t* data, size_t size) { return data && size >= 4 && std::memcmp(data, "DDS ", 4) == 0; }

// DXT2 and DXT4 are absent because dds_Parse files them under DXT3 and DXT5.
bool dds_IsCompressed(uint32_t f) { return f == GPU_FMT_DXT1 || f == GPU_FMT_DXT3 || f == GPU_FMT_DXT5; }

uint32_t dds_CompressedSize(uint32_t format, uint32_t width, uint32_t height)
{
    // Part blocks count as whole ones: 5 x 5 pixels take 2 x 2 blocks, 32 bytes in DXT1, and a 1 x
    // 1 level still takes one block.
    uint32_t bw = width ? (width + 3) / 4 : 1, bh = height ? (height + 3) / 4 : 1;
    return bw * bh * (format == GPU_FMT_DXT1 ? 8u : 16u);
}

int32_t dds_Parse(const uint8_t* data, size_t size, DdsImage* out)
{
    if (!out)
        return DDS_ERR_FORMAT;
    // data and levelCount are set only on success, so after any error dds_DecodeLevel refuses this
    // image.
    std::memset(out, 0, sizeof *out);
    if (!dds_IsDds(data, size))
        return DDS_ERR_FORMAT;
    if (size < DDS_HEADER_SIZE)
        return DDS_ERR_SHORT;
    // Offsets from here on are counted after the 4-byte magic; the pixel format block starts at
    // 72.
    const uint8_t* h = data + 4;
    if (u32(h) != 124 || u32(h + 72) != 32)
        return DDS_ERR_FORMAT;
    uint32_t flags = u32(h + 4), height = u32(h + 8), width = u32(h + 12);
    uint32_t mips = (flags & DDSD_MIPMAPCOUNT) ? u32(h + 24) : 1;
    const uint8_t* pf = h + 72;
    uint32_t pfFlags = u32(pf + 4), fourcc = u32(pf + 8), bits = u32(pf + 12);
    uint32_t caps2 = u32(h + 108);
    if (width == 0 || height == 0 || width > DDS_MAX_SIDE || height > DDS_MAX_SIDE)
        return DDS_ERR_FORMAT;
    if (caps2 & DDSCAPS2_VOLUME)
        return DDS_ERR_UNSUPPORTED;
    // A header that announces mip levels but counts 0 is read as having one.
    if (mips == 0)
        mips = 1;
    // Length of the full chain down to one pixel: a longest side of 256 allows 9 levels. More than
    // that is refused, which bounds the loop that fills levels.
    uint32_t longest = width > height ? width : height, chain = 1;
    while (longest > 1) {
        longest >>= 1;
        chain++;
    }
    if (mips > chain)
        return DDS_ERR_FORMAT;

    if (pfFlags & DDPF_FOURCC) {
        switch (fourcc) {
        case GPU_FMT_DXT1:
            out->format = GPU_FMT_DXT1;
            break;
        // DXT2 has the block layout of DXT3 and differs only in its colours being premultiplied by
        // alpha. They are not divided back; stored keeps the code found in the file.
        case GPU_FMT_DXT2:
        case GPU_FMT_DXT3:
            out->format = GPU_FMT_DXT3;
            break;
        case GPU_FMT_DXT4:
        case GPU_FMT_DXT5:
            out->format = GPU_FMT_DXT5;
            break;
        default:
            return DDS_ERR_UNSUPPORTED;
        }
        out->stored = fourcc;
    } else if (pfFlags & (DDPF_RGB | DDPF_LUMINANCE | DDPF_ALPHA)) {
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return DDS_ERR_UNSUPPORTED;
        out->format = GPU_FMT_A8R8G8B8;
        out->bitCount = bits;
        out->masks[0] = u32(pf + 16);
        out->masks[1] = u32(pf + 20);
        out->masks[2] = u32(pf + 24);
        out->masks[3] = (pfFlags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) ? u32(pf + 28) : 0;
        // An alpha-only image has no colour, so its pixels decode to black with the alpha read.
        if (pfFlags & DDPF_ALPHA)
            out->masks[0] = out->masks[1] = out->masks[2] = 0;
        // One mask serves all three channels, so luminance decodes to grey.
        if (pfFlags & DDPF_LUMINANCE)
            out->masks[1] = out->masks[2] = out->masks[0];
        if (bits == 32 && out->masks[0] == 0xFF0000 && out->masks[1] == 0xFF00 && out->masks[2] == 0xFF)
            out->stored = out->masks[3] == 0xFF000000u ? GPU_FMT_A8R8G8B8 : GPU_FMT_X8R8G8B8;
        else if (bits == 16 && out->masks[0] == 0xF800 && out->masks[1] == 0x7E0 && out->masks[2] == 0x1F)
            out->stored = GPU_FMT_R5G6B5;
        else if (bits == 24)
            out->stored = GPU_FMT_R8G8B8;
        else
            out->stored = GPU_FMT_A8R8G8B8; // converted on decode
    } else {
        return DDS_ERR_UNSUPPORTED;
    }

    // Levels follow each other without gaps, largest first. The sum is 64-bit, so it is compared
    // with the file size before being narrowed.
    uint64_t at = DDS_HEADER_SIZE;
    uint32_t w = width, hh = height;
    for (uint32_t l = 0; l < mips; l++) {
        uint64_t bytes = dds_IsCompressed(out->format) ? dds_CompressedSize(out->format, w, hh)
                                                       : uint64_t(w) * hh * (out->bitCount / 8);
        if (at + bytes > size)
            return DDS_ERR_SHORT;
        out->levels[l] = {w, hh, uint32_t(at), uint32_t(bytes)};
        at += bytes;
        // Each side halves but stops at 1: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
        w = w > 1 ? w / 2 : 1;
        hh = hh > 1 ? hh / 2 : 1;
    }
    out->width = width;
    out->height = height;
    out->levelCount = mips;
    out->data = data;
    return DDS_OK;
}

// Decodes one 4 x 4 block. b must have 8 readable bytes for kind 1 and 16 for kinds 3 and 5, which
// keep alpha in the first 8 and colour in the last 8.
void dds_DecodeBlock(int kind, const uint8_t* b, uint32_t out[16])
{
    const uint8_t* colour = kind == 1 ? b : b + 8;
    uint32_t c0 = u16(colour), c1 = u16(colour + 2);
    uint32_t p[4];
    p[0] = expand565(c0) | 0xFF000000u;
    p[1] = expand565(c1) | 0xFF000000u;
    uint32_t e0 = p[0], e1 = p[1];
    // Blends each colour byte separately so nothing carries into its neighbour. Alpha is left 0
    // for the caller to set.
    auto mix = [](uint32_t a, uint32_t bb, uint32_t wa, uint32_t wb, uint32_t div) {
        uint32_t r = 0;
        for (int s = 0; s < 24; s += 8)
            r |= ((((a >> s) & 255) * wa + ((bb >> s) & 255) * wb) / div) << s;
        return r;
    };
    // Only kind 1 uses the order of the two end colours as a switch: c0 <= c1 selects one midpoint
    // and a transparent entry. The other kinds always get four colours.
    if (kind != 1 || c0 > c1) {
        p[2] = mix(e0, e1, 2, 1, 3) | 0xFF000000u;
        p[3] = mix(e0, e1, 1, 2, 3) | 0xFF000000u;
    } else {
        p[2] = mix(e0, e1, 1, 1, 2) | 0xFF000000u;
        p[3] = 0; // transparent black
    }
    // Two bits per pixel, row by row from the lowest: pixel 5 uses bits 10 and 11.
    uint32_t idx = u32(colour + 4);
    for (int i = 0; i < 16; i++)
        out[i] = p[(idx >> (2 * i)) & 3];
    if (kind == 3) {
        for (int i = 0; i < 16; i++) {
            // Even pixels take the low half of the byte. Repeating the 4 bits spreads 0-15 over
            // 0-255: 9 becomes 0x99, 153.
            uint32_t a = (b[i / 2] >> ((i & 1) * 4)) & 15;
            out[i] = (out[i] & 0xFFFFFFu) | (a << 4 | a) << 24;
        }
    } else if (kind == 5) {
        uint32_t a[8];
        a[0] = b[0];
        a[1] = b[1];
        // The order of the ends chooses the table. 255 and 0 give six steps between, from 1530 / 7
        // = 218 down to 36; otherwise there are four steps plus exact 0 and 255.
        if (a[0] > a[1]) {
            for (int i = 1; i < 7; i++)
                a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
        } else {
            for (int i = 1; i < 5; i++)
                a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
            a[6] = 0;
            a[7] = 255;
        }
        // The 3-bit indices cross byte borders (pixel 2 uses bits 6 to 8), so all 48 bits are
        // gathered first.
        uint64_t bits = 0;
        for (int i = 0; i < 6; i++)
            bits |= uint64_t(b[2 + i]) << (8 * i);
        for (int i = 0; i < 16; i++)
            out[i] = (out[i] & 0xFFFFFFu) | a[(bits >> (3 * i)) & 7] << 24;
    }
}

int32_t dds_DecodeLevel(const DdsImage* img, uint32_t level, std::vector<uint32_t>* pixels)
{
    if (!img || !pixels || !img->data || level >= img->levelCount)
        return DDS_ERR_FORMAT;
    const DdsLevel& L = img->levels[level];
    const uint8_t* src = img->data + L.offset;
    pixels->assign(size_t(L.width) * L.height, 0);
    uint32_t* dst = pixels->data();
    if (dds_IsCompressed(img->format)) {
        int kind = img->format == GPU_FMT_DXT1 ? 1 : img->format == GPU_FMT_DXT3 ? 3 : 5;
        // Rounded up as in dds_CompressedSize; a different count would read blocks from the wrong
        // offsets.
        uint32_t step = kind == 1 ? 8 : 16, bw = (L.width + 3) / 4, bh = (L.height + 3) / 4;
        uint32_t block[16];
        for (uint32_t by = 0; by < bh; by++)
            for (uint32_t bx = 0; bx < bw; bx++) {
                dds_DecodeBlock(kind, src + (size_t(by) * bw + bx) * step, block);
                for (uint32_t y = 0; y < 4; y++) {
                    uint32_t py = by * 4 + y;
                    // Blocks at the right and bottom may reach past the level: at width 5, the
                    // second block gives only its first column.
                    if (py >= L.height)
                        break;
                    for (uint32_t x = 0; x < 4; x++) {
                        uint32_t px = bx * 4 + x;
                        if (px < L.width)
                            dst[size_t(py) * L.width + px] = block[y * 4 + x];
                    }
                }
            }
        return DDS_OK;
    }
    uint32_t bpp = img->bitCount / 8;
    size_t n = size_t(L.width) * L.height;
    // Rows are read without padding between them, as dds_Parse assumed when it sized the level.
    for (size_t i = 0; i < n; i++) {
        const uint8_t* p = src + i * bpp;
        uint32_t v = 0;
        for (uint32_t k = 0; k < bpp; k++)
            v |= uint32_t(p[k]) << (8 * k);
        // A channel without a mask reads as 0, but a missing alpha as 255, which makes the pixel
        // opaque.
        uint32_t r = channel(v, img->masks[0], 0), g = channel(v, img->masks[1], 0);
        uint32_t b = channel(v, img->masks[2], 0), a = channel(v, img->masks[3], 255);
        dst[i] = a << 24 | r << 16 | g << 8 | b;
    }
    return DDS_OK;
}

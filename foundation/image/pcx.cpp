#include "foundation/image/pcx.h"

#include "foundation/files/bytes.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/msgbox.h"
#include "foundation/platform/sysblock.h"

#include <cstring>
#include <span>

namespace {

PcxImageInfo g_info;

constexpr uint32_t kPcxHeader = 128;
constexpr uint32_t kPcxPalette = 768;
constexpr uint32_t kBmpHeaders = 54; // file header 14, info header 40

// Reads exactly count bytes at offset of the current file.
bool readAt(uint32_t offset, void* buffer, uint32_t count)
{
    if (file_Seek(static_cast<int32_t>(offset), 0) != static_cast<int32_t>(offset))
        return false;
    return count == 0 || file_Read(buffer, count) == static_cast<int32_t>(count);
}

void* failed()
{
    file_Close();
    return nullptr;
}

void* takePixelBlock(uint32_t size)
{
    void* block = mem_GetMemEx(size, 4, 0, "PCX Image");
    if (!block)
        sys_MessageBox(sys_Block.window, "No Mem", "Pcx loadimage", PLAT_MB_OK);
    return block;
}

// Run-length decoding; false when the data end before the picture is full.
bool decodePcx(std::span<const uint8_t> src, std::span<uint8_t> dst)
{
    size_t in = 0, out = 0;
    while (out < dst.size()) {
        if (in >= src.size())
            return false;
        uint8_t b = src[in++];
        if (b < 0xC0) {
            dst[out++] = b;
            continue;
        }
        if (in >= src.size())
            return false;
        uint8_t v = src[in++];
        size_t count = b - 0xC0u;
        if (count == 0)
            count = 1;
        if (count > dst.size() - out)
            count = dst.size() - out;
        std::memset(dst.data() + out, v, count);
        out += count;
    }
    return true;
}

void* loadPcx(uint32_t fileSize)
{
    uint8_t h[kPcxHeader];
    if (fileSize < kPcxHeader + kPcxPalette || !readAt(0, h, sizeof h))
        return failed();
    uint32_t ymin = bytes_GetU16(h + 6), ymax = bytes_GetU16(h + 10);
    g_info.width = bytes_GetU16(h + 66);
    g_info.height = ymax >= ymin ? ymax - ymin + 1 : 0;
    g_info.byteSize = g_info.width * g_info.height; // at most 65535 * 65536
    g_info.sourceBits = 8;
    if (g_info.byteSize == 0 || ymax < ymin)
        return failed();
    uint32_t packed = fileSize - kPcxHeader - kPcxPalette;
    // Each two bytes of run data give at most 63 pixels: more is a damaged file.
    if (static_cast<uint64_t>(g_info.byteSize) > static_cast<uint64_t>(packed / 2) * 63 + packed % 2)
        return failed();
    MemBlock<uint8_t> pixels(static_cast<uint8_t*>(takePixelBlock(g_info.byteSize)));
    if (!pixels)
        return failed();
    MemBlock<uint8_t> work(static_cast<uint8_t*>(mem_GetMem(packed, 4, 0)));
    bool ok = work && readAt(kPcxHeader, work.get(), packed) &&
        decodePcx({work.get(), packed}, {pixels.get(), g_info.byteSize});
    work.reset();
    uint8_t pal[kPcxPalette];
    if (!ok || !readAt(fileSize - kPcxPalette, pal, sizeof pal))
        return failed();
    std::memcpy(g_info.palette, pal, sizeof pal);
    file_Close();
    return pixels.release();
}

void* loadBmp(uint32_t fileSize)
{
    uint8_t h[kBmpHeaders];
    if (fileSize < kBmpHeaders || !readAt(0, h, sizeof h))
        return failed();
    g_info.width = bytes_GetU32(h + 18);
    g_info.height = bytes_GetU32(h + 22);
    uint32_t bits = bytes_GetU16(h + 28);
    uint32_t compression = bytes_GetU32(h + 30);
    g_info.colourCount = bytes_GetU32(h + 46);
    g_info.sourceBits = bits;
    g_info.depth = bits < 8 ? bits : 8;
    uint64_t size = static_cast<uint64_t>(g_info.depth) * g_info.width * g_info.height / 8;
    g_info.byteSize = static_cast<uint32_t>(size);
    if (g_info.colourCount == 0)
        g_info.colourCount = 256;
    // Only what this loader converts: bottom-up, uncompressed, 1 to 8 bits.
    if (size == 0 || bits > 8 || compression != 0 || (g_info.height & 0x80000000u) || (g_info.width & 0x80000000u) ||
        g_info.colourCount > 256)
        return failed();
    uint32_t pixelOffset = kBmpHeaders + 4 * g_info.colourCount;
    if (pixelOffset > fileSize || size > fileSize - pixelOffset)
        return failed();
    MemBlock<uint8_t> pixels(static_cast<uint8_t*>(takePixelBlock(g_info.byteSize)));
    if (!pixels)
        return failed();
    uint8_t pal[1024];
    if (!readAt(pixelOffset, pixels.get(), g_info.byteSize) || !readAt(kBmpHeaders, pal, 4 * g_info.colourCount))
        return failed();
    uint32_t row = static_cast<uint32_t>(static_cast<uint64_t>(g_info.width) * g_info.depth / 8);
    if (row > 0 && g_info.height > 1) {
        MemBlock<uint8_t> tmp(static_cast<uint8_t*>(mem_GetMem(row, 4, 0)));
        if (!tmp)
            return failed();
        for (uint32_t top = 0, bottom = g_info.height - 1; top < bottom; ++top, --bottom) {
            uint8_t* a = pixels.get() + static_cast<size_t>(top) * row;
            uint8_t* b = pixels.get() + static_cast<size_t>(bottom) * row;
            std::memcpy(tmp.get(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, tmp.get(), row);
        }
    }
    for (uint32_t i = 0; i < g_info.colourCount; ++i) {
        g_info.palette[i][0] = pal[4 * i + 2];
        g_info.palette[i][1] = pal[4 * i + 1];
        g_info.palette[i][2] = pal[4 * i];
    }
    file_Close();
    return pixels.release();
}

} // namespace

const PcxImageInfo* pcx_GetImageInfo() { return &g_info; }

void* pcx_LoadImage(const char* name)
{
    g_info.depth = 8;
    if (!name || file_OpenEx(name) == -1)
        return nullptr;
    int32_t size = file_Seek(0, 2);
    uint8_t kind[4];
    if (size < 4 || !readAt(0, kind, sizeof kind))
        return failed();
    if (bytes_GetU32(kind) == 0x0801050Au)
        return loadPcx(static_cast<uint32_t>(size));
    if (bytes_GetU16(kind) == 0x4D42u)
        return loadBmp(static_cast<uint32_t>(size));
    return failed();
}

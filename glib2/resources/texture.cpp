// Textures: the list found by name, the creation paths and the byte counts.
#include "glib2/resources/texture.h"

#include "glib2/device/ghw_internal.h"
#include "platform/files.h"
#include "render/image/dds.h"
#include "render/image/imgdec.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// Head of the singly linked list that owns every GTexture; newTexture puts entries in at the front
// and ghw_ReleaseTexture takes them out. The paths that create from pixels, indices or files look
// the name up here first, then reduce or decode the image, make the device texture, fill its
// levels and record the size. Without a device they still record the size, so callers can ask for
// dimensions. Nothing here locks, so the list and the sums below rely on one thread.
GTexture* g_textures = nullptr;
// g_totalBytes rises in setSize and falls by the same byteSize on release, so a size must not be
// recorded twice for one texture. g_frameBytes is gathered by CountUse until it is reset.
uint32_t g_totalBytes = 0, g_frameBytes = 0;
// One limit serves both sides: widths and heights alike are compared with it.
uint32_t g_maxWidth = 256;

// Level count for decoded image files; GTEX_ONE_MIP is tested first and so beats GTEX_THREE_MIPS.
int32_t mipCountFrom4(uint32_t flags)
{
    if (flags & GTEX_ONE_MIP)
        return 1;
    return (flags & GTEX_THREE_MIPS) ? 3 : 4;
}

// The 16-bit flags matter only under the textures16Bit quirk. If both are set, A4R4G4B4 wins over
// keeping 32 bits, since it is tested first.
uint32_t pixelFormat(uint32_t flags)
{
    if (!g_ghwDevice.quirks.textures16Bit)
        return GPU_FMT_A8R8G8B8;
    if (flags & GTEX_16BIT_4444)
        return GPU_FMT_A4R4G4B4;
    if (flags & GTEX_16BIT_KEEP32)
        return GPU_FMT_A8R8G8B8;
    return GPU_FMT_R5G6B5;
}

// Registers and links the object before any image work, so a caller that gives up afterwards must
// go through ghw_ReleaseTexture rather than a plain delete. The name is cut to 63 characters and
// always terminated, as strncpy alone would leave a long one open.
GTexture* newTexture(const char* name, uint32_t flags)
{
    GTexture* t = new (std::nothrow) GTexture;
    if (!t)
        return nullptr;
    ghw_RegisterObject(&t->res, GHW_TYPE_TEXTURE);
    if (name) {
        std::strncpy(t->name, name, sizeof t->name - 1);
        t->name[sizeof t->name - 1] = 0;
    }
    t->SetFlags(flags);
    t->next = g_textures;
    g_textures = t;
    return t;
}

// Call once per texture, with the final size after any reduction: the bytes are added to the total
// without taking an earlier byteSize off. A 256 x 128 texture counts 131072 bytes whatever its
// device format or mip levels.
void setSize(GTexture* t, int32_t w, int32_t h)
{
    t->width = w;
    t->height = h;
    t->byteSize = uint32_t(w) * uint32_t(h) * 4;
    g_totalBytes += t->byteSize;
}

// Uploads level 0 and box-filters the levels below it.
void uploadWithMips(GpuTexture* tex, const uint32_t* pixels, int32_t w, int32_t h)
{
    if (!tex || !pixels)
        return;
    tex->UploadLevelARGB(0, pixels, uint32_t(w) * 4);
    if (tex->levelCount() <= 1)
        return;
    // Each level is filtered from the one just made, not from level 0, so a working copy is needed
    // and the caller's pixels stay untouched.
    std::vector<uint32_t> cur(pixels, pixels + size_t(w) * size_t(h)), half;
    for (uint32_t l = 1; l < tex->levelCount(); l++) {
        int32_t hw = w > 1 ? w / 2 : 1, hh = h > 1 ? h / 2 : 1;
        half.resize(size_t(hw) * size_t(hh));
        ghw_HalvePixels(cur.data(), w, h, half.data());
        // After the swap, cur holds the new level; w and h may change only now, because
        // ghw_HalvePixels needs the size of its source.
        cur.swap(half);
        w = hw;
        h = hh;
        tex->UploadLevelARGB(l, cur.data(), uint32_t(w) * 4);
    }
}

// Halves while asked to, then while either side exceeds the device's limit.
// False when a reduced copy cannot be had (the caller makes no texture).
bool scaleToLimits(std::vector<uint32_t>* px, int32_t* w, int32_t* h, int32_t halvings)
{
    // One halving serves both the request and the limit. With a limit of 256, a 1024 x 256 image
    // and no halvings asked for, the sides go to 512 x 128 and then 256 x 64. The last test ends
    // the loop at 1 x 1, even if halvings remain.
    while ((halvings > 0 || uint32_t(*w) > g_maxWidth || uint32_t(*h) > g_maxWidth) && (*w > 1 || *h > 1)) {
        int32_t hw = *w > 1 ? *w / 2 : 1, hh = *h > 1 ? *h / 2 : 1;
        std::vector<uint32_t> half;
        try {
            half.resize(size_t(hw) * size_t(hh));
        } catch (const std::bad_alloc&) {
            return false;
        }
        ghw_HalvePixels(px->data(), *w, *h, half.data());
        px->swap(half);
        *w = hw;
        *h = hh;
        // May go below zero while the limit alone drives the loop; only a positive count asks for
        // more.
        halvings--;
    }
    return true;
}

int32_t skipCount(uint32_t flags) { return (flags & GTEX_HALVE_TWICE) ? 2 : (flags & GTEX_HALVE) ? 1 : 0; }

// A file image into a device texture; the texture's size is recorded.
// Without GTEX_STORED: A8R8G8B8 with mipCount levels, halved skip times and to
// the limit. With it: the file's levels (a DDS keeps its chain and, where the
// device takes them, its compressed blocks), the first skip levels dropped
// when the chain has them.
bool makeFromFile(GTexture* t, const uint8_t* data, size_t size, uint32_t flags, int32_t skip, uint32_t pool,
                  bool fromMemory)
{
    GpuDevice* dev = ghw_GetDevice();
    bool stored = (flags & GTEX_STORED) != 0;
    // 0 asks the device for a complete chain.
    int32_t mips = stored ? 0 : mipCountFrom4(flags);
    t->mipLevels = mips;
    if (stored && dds_IsDds(data, size)) {
        DdsImage img;
        if (dds_Parse(data, size, &img) != DDS_OK)
            return false;
        uint32_t first = 0;
        // A chain too short for the whole skip drops nothing here; the limit below may still drop
        // levels.
        if (skip > 0 && img.levelCount > uint32_t(skip))
            first = uint32_t(skip);
        // Moves down the stored chain instead of filtering. With a limit of 256, a chain from 1024
        // x 1024 and skip 1, first starts at 1 (512) and ends at 2 (256). When no smaller level is
        // stored, the last one is used although it exceeds the limit.
        while (img.levels[first].width > g_maxWidth || img.levels[first].height > g_maxWidth) {
            if (first + 1 >= img.levelCount)
                break;
            first++;
        }
        uint32_t levels = img.levelCount - first;
        int32_t w = int32_t(img.levels[first].width), h = int32_t(img.levels[first].height);
        if (!dev) {
            setSize(t, w, h);
            return true;
        }
        // From memory, blocks stay compressed only on devices with the dxt3Textures
        // quirk; otherwise they are re-packed in the pixel-upload format.
        bool compressed = dds_IsCompressed(img.format) && dev->SupportsCompressedTextures() &&
            (!fromMemory || pool == GPU_POOL_SYSTEMMEM || g_ghwDevice.quirks.dxt3Textures);
        // Compressed blocks keep the file's own format. Decoded levels follow the 16-bit flags
        // only when they come from memory; loose files become A8R8G8B8.
        uint32_t format = compressed ? img.format : fromMemory ? pixelFormat(flags) : GPU_FMT_A8R8G8B8;
        GpuTexture* tex = nullptr;
        if (dev->CreateTexture(uint32_t(w), uint32_t(h), levels, 0, format, pool, &tex) != GPU_OK)
            return false;
        // Reused by the decoded levels, so that each one need not allocate its own block.
        std::vector<uint32_t> px;
        for (uint32_t l = 0; l < levels && l < tex->levelCount(); l++) {
            const DdsLevel& L = img.levels[first + l];
            if (compressed) {
                // Blocks are copied straight out of the file image at the level's own offset and
                // size. On failure the half-filled texture is released here, since t does not hold
                // it yet.
                if (tex->UploadLevelCompressed(l, data + L.offset, L.size) != GPU_OK) {
                    tex->Release();
                    return false;
                }
            } else {
                dds_DecodeLevel(&img, first + l, &px);
                tex->UploadLevelARGB(l, px.data(), L.width * 4);
            }
        }
        // levels the file lacks are filtered from the last one it has
        if (!compressed && tex->levelCount() > levels) {
            std::vector<uint32_t> last;
            dds_DecodeLevel(&img, img.levelCount - 1, &last);
            int32_t lw = int32_t(img.levels[img.levelCount - 1].width),
                    lh = int32_t(img.levels[img.levelCount - 1].height);
            for (uint32_t l = levels; l < tex->levelCount(); l++) {
                int32_t hw = lw > 1 ? lw / 2 : 1, hh = lh > 1 ? lh / 2 : 1;
                std::vector<uint32_t> half(size_t(hw) * size_t(hh));
                ghw_HalvePixels(last.data(), lw, lh, half.data());
                last.swap(half);
                lw = hw;
                lh = hh;
                tex->UploadLevelARGB(l, last.data(), uint32_t(lw) * 4);
            }
        }
        // Stored only after the levels are in, so each failing return above leaves t without a
        // texture and with no bytes counted.
        t->texture = tex;
        setSize(t, w, h);
        return true;
    }
    // Also the way for GTEX_STORED images that are not DDS: mips is 0 then, and uploadWithMips
    // fills however many levels the device made.
    ImgPixels img;
    if (imgdec_Decode(data, size, &img) != IMGDEC_OK)
        return false;
    int32_t w = int32_t(img.width), h = int32_t(img.height);
    // Reduction comes before the device is asked for, so the size recorded is the same with and
    // without one.
    if (!scaleToLimits(&img.pixels, &w, &h, skip))
        return false;
    if (!dev) {
        setSize(t, w, h);
        return true;
    }
    GpuTexture* tex = nullptr;
    if (dev->CreateTexture(uint32_t(w), uint32_t(h), uint32_t(mips), 0, GPU_FMT_A8R8G8B8, pool, &tex) != GPU_OK)
        return false;
    uploadWithMips(tex, img.pixels.data(), w, h);
    t->texture = tex;
    setSize(t, w, h);
    return true;
}

// A loose file whole (textures from files are read from the disk, not the archives).
bool readLooseFile(const char* name, std::vector<uint8_t>* out)
{
    int h = plat_FileOpen(name, PLAT_OF_READ);
    if (h < 0)
        return false;
    int64_t size = plat_FileSize(h);
    // Staying below 1 GiB keeps the size exact in both the uint32_t request and the int32_t result
    // compared next.
    bool ok = size >= 0 && size < (int64_t(1) << 30);
    if (ok) {
        out->resize(size_t(size));
        ok = size == 0 || plat_FileReadAt(h, out->data(), uint32_t(size), 0) == int32_t(size);
    }
    // Reached on good and bad paths alike, so the handle is closed either way.
    plat_FileClose(h);
    return ok;
}

} // namespace

// Counts how often the shorter side can be halved while above 2, up to four times. A 256 x 8 image
// gives 8, 4, 2 and so 2 levels; 256 x 256 stops at 4. A shorter side of 2 or less gives 0, a
// complete chain, unless a flag sets the count.
int32_t ghw_TextureMipCountForPixels(int32_t w, int32_t h, uint32_t flags)
{
    int32_t shorter = w < h ? w : h, n = 0;
    while (shorter > 2 && n < 4) {
        shorter >>= 1;
        n++;
    }
    if (flags & GTEX_ONE_MIP)
        n = 1;
    else if ((flags & GTEX_THREE_MIPS) && (n == 0 || n > 3))
        n = 3;
    return n;
}

void ghw_HalvePixels(const uint32_t* src, int32_t w, int32_t h, uint32_t* out)
{
    int32_t ow = w / 2 > 0 ? w / 2 : 1, oh = h / 2 > 0 ? h / 2 : 1;
    for (int32_t y = 0; y < oh; y++)
        for (int32_t x = 0; x < ow; x++) {
            // An odd side loses its last row or column: width 3 gives one texel made from columns
            // 0 and 1. A side of 1 has no second sample, so the first counts twice and the divisor
            // stays 4.
            int32_t x0 = x * 2 < w ? x * 2 : w - 1, y0 = y * 2 < h ? y * 2 : h - 1;
            int32_t x1 = x0 + 1 < w ? x0 + 1 : x0, y1 = y0 + 1 < h ? y0 + 1 : y0;
            uint32_t p[4] = {src[size_t(y0) * w + x0], src[size_t(y0) * w + x1], src[size_t(y1) * w + x0],
                             src[size_t(y1) * w + x1]};
            uint32_t r = 0;
            // Channels are summed apart so that no carry crosses into the next: 10, 20, 30 and 41
            // give 101 / 4 = 25.
            for (int c = 0; c < 32; c += 8) {
                uint32_t s = 0;
                for (uint32_t v : p)
                    s += (v >> c) & 255;
                r |= (s / 4) << c;
            }
            out[size_t(y) * ow + x] = r;
        }
}

GTexture* ghw_FindTexture(const char* name)
{
    if (!name)
        return nullptr;
    // Compares 63 characters, as many as newTexture keeps, so a longer name still finds its own
    // cut entry. Names that differ only after that count as the same texture.
    for (GTexture* t = g_textures; t; t = t->next)
        if (!std::strncmp(t->name, name, sizeof t->name - 1))
            return t;
    return nullptr;
}

GTexture* ghw_FindTextureByName(const char* name) { return ghw_FindTexture(name); }

// Compares addresses and never reads through tex, so the functions below can ask before they touch
// its fields.
int32_t ghw_IsTexture(const GTexture* tex)
{
    for (GTexture* t = g_textures; t; t = t->next)
        if (t == tex)
            return 1;
    return 0;
}

// An existing name wins before the arguments are looked at, so the new pixels are ignored then.
// Otherwise a failure after newTexture still returns the listed object with a null device texture;
// NULL means that the object itself could not be allocated.
GTexture* ghw_CreateTextureFromPixels(const char* name, const uint32_t* pixels, int32_t width, int32_t height, uint32_t,
                                      uint32_t flags)
{
    if (GTexture* found = ghw_FindTexture(name))
        return found;
    GTexture* t = newTexture(name, flags);
    if (!t)
        return nullptr;
    if (!pixels || width <= 0 || height <= 0)
        return t;
    std::vector<uint32_t> block;
    try {
        // Reduction replaces the block it works on, so it needs a copy of the caller's pixels.
        block.assign(pixels, pixels + size_t(width) * size_t(height));
    } catch (const std::bad_alloc&) {
        return t;
    }
    if (!scaleToLimits(&block, &width, &height, skipCount(flags)))
        return t; // no texture from a block of another size
    setSize(t, width, height);
    // Counted from the reduced size, since those are the sides the device texture gets.
    t->mipLevels = ghw_TextureMipCountForPixels(width, height, flags);
    GpuDevice* dev = ghw_GetDevice();
    if (!dev)
        return t;
    if (dev->CreateTexture(uint32_t(width), uint32_t(height), uint32_t(t->mipLevels), 0, pixelFormat(flags),
                           GPU_POOL_MANAGED, &t->texture) != GPU_OK) {
        t->texture = nullptr;
        return t;
    }
    uploadWithMips(t->texture, block.data(), width, height);
    return t;
}

GTexture* ghw_CreateTextureFromMipLevels(const char* name, const uint8_t* indices, const uint32_t* palette,
                                         int32_t width, int32_t height, uint32_t, uint32_t flags)
{
    if (GTexture* found = ghw_FindTexture(name))
        return found;
    GTexture* t = newTexture(name, flags);
    if (!t)
        return nullptr;
    if (!indices || width <= 0 || height <= 0)
        return t;
    // The entries' bytes (blue, green, red, alpha) go to the device as red,
    // green, blue and alpha; no palette gives a grey ramp.
    uint32_t colours[256];
    for (uint32_t i = 0; i < 256; i++) {
        if (!palette) {
            // Repeats the index in all four bytes, alpha too: index 128 becomes 0x80808080.
            colours[i] = i * 0x01010101u;
            continue;
        }
        uint32_t e = palette[i];
        uint32_t b0 = e & 255, b1 = (e >> 8) & 255, b2 = (e >> 16) & 255, b3 = e >> 24;
        // Swaps the lowest and third bytes and keeps the others: 0x40302010 becomes 0x40102030.
        colours[i] = b3 << 24 | b0 << 16 | b1 << 8 | b2;
    }
    std::vector<uint32_t> px(size_t(width) * size_t(height));
    for (size_t i = 0; i < px.size(); i++)
        px[i] = colours[indices[i]];
    setSize(t, width, height);
    t->mipLevels = ghw_TextureMipCountForPixels(width, height, flags);
    GpuDevice* dev = ghw_GetDevice();
    if (!dev)
        return t;
    if (dev->CreateTexture(uint32_t(width), uint32_t(height), uint32_t(t->mipLevels), 0, GPU_FMT_A8R8G8B8,
                           GPU_POOL_MANAGED, &t->texture) != GPU_OK) {
        t->texture = nullptr;
        return t;
    }
    uploadWithMips(t->texture, px.data(), width, height);
    return t;
}

GTexture* ghw_CreateTextureFromFile(const char* name, uint32_t, uint32_t flags)
{
    if (GTexture* found = ghw_FindTexture(name))
        return found;
    GTexture* t = newTexture(name, flags);
    if (!t)
        return nullptr;
    std::vector<uint8_t> file;
    if (name && readLooseFile(name, &file))
        makeFromFile(t, file.data(), file.size(), flags, 0, GPU_POOL_MANAGED, false);
    return t; // returned also when loading failed
}

GTexture* ghw_CreateTextureFromFileInMemory(const char* name, const void* data, uint32_t size, uint32_t, uint32_t flags)
{
    if (GTexture* found = ghw_FindTexture(name))
        return found;
    GTexture* t = newTexture(name, flags);
    if (!t)
        return nullptr;
    // A system-memory copy only serves reading back; every other texture is drawable.
    bool readBack = (flags & GTEX_STORED) && (flags & GTEX_SYSTEM_COPY);
    uint32_t pool = readBack ? GPU_POOL_SYSTEMMEM : GPU_POOL_MANAGED;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // A copy for reading back passes skip 0, so the halving flags do not shrink it.
    bool ok = bytes && size && makeFromFile(t, bytes, size, flags, readBack ? 0 : skipCount(flags), pool, true);
    // Without a device a null texture is expected and the object is kept; with one it counts as
    // failure. Releasing takes the entry off the list, so the name can be tried again.
    if (!ok || (ghw_GetDevice() && !t->texture)) {
        ghw_Logf("GTexture::InitFromMemory failed during D3DX call (%08x) line %ld\n", 0x8876086Cu, 612L);
        ghw_ReleaseTexture(t);
        return nullptr;
    }
    return t;
}

// The pixels must cover tex->width x tex->height, the size after any reduction at creation, not
// that of the original image.
int32_t ghw_UpdateTexture(GTexture* tex, const uint32_t* pixels)
{
    if (!tex)
        return GHW_ERR_BADHANDLE;
    if (tex->texture && pixels)
        uploadWithMips(tex->texture, pixels, tex->width, tex->height);
    return 0;
}

int32_t ghw_GetTextureSize(const GTexture* tex, int32_t* width, int32_t* height)
{
    if (!tex || !ghw_IsTexture(tex))
        return GHW_ERR_BADHANDLE;
    if (width)
        *width = tex->width;
    if (height)
        *height = tex->height;
    return 0;
}

int32_t ghw_ReadTexturePixels(const GTexture* tex, uint32_t* dest, int32_t level)
{
    if (!tex || !ghw_IsTexture(tex))
        return GHW_ERR_BADHANDLE;
    if (!tex->texture || !dest || level < 0 || uint32_t(level) >= tex->texture->levelCount())
        return 0;
    // Sizes come from the device texture, with each side held at 1 or more: level 7 of 256 x 64 is
    // 2 x 1. The caller's dest must have room for that many texels.
    uint32_t w = tex->texture->width() >> level, h = tex->texture->height() >> level;
    if (!w)
        w = 1;
    if (!h)
        h = 1;
    // Read into a block of our own first, so dest stays as it was when the read fails; the result
    // is 0 even then.
    std::vector<uint32_t> px(size_t(w) * h);
    if (tex->texture->ReadLevelARGB(uint32_t(level), px.data()) == GPU_OK)
        std::memcpy(dest, px.data(), px.size() * 4);
    return 0;
}

// The list check turns away a pointer already released, before any field is read. The entry is
// unlinked before the delete, so that the list never leads to freed memory.
int32_t ghw_ReleaseTexture(GTexture* tex)
{
    if (!tex || !ghw_IsTexture(tex))
        return GHW_ERR_BADHANDLE;
    g_totalBytes -= tex->byteSize;
    if (tex->texture)
        tex->texture->Release();
    // Walks the links themselves, so removing the head needs no case of its own.
    for (GTexture** p = &g_textures; *p; p = &(*p)->next)
        if (*p == tex) {
            *p = tex->next;
            break;
        }
    ghw_UnregisterObject(&tex->res);
    delete tex;
    return 0;
}

// Does not look the name up: it always makes a new entry, and lookups find the newest first.
GTexture* ghw_CreateTextureFromDevice(const char* name, GpuTexture* texture, uint32_t flags)
{
    GTexture* t = newTexture(name, flags);
    if (t)
        ghw_SetTextureDevice(t, texture);
    return t;
}

int32_t ghw_SetTextureDevice(GTexture* tex, GpuTexture* texture)
{
    if (!tex || !ghw_IsTexture(tex))
        return GHW_ERR_BADHANDLE;
    // Referenced before the old one is released, so putting the same texture back cannot drop its
    // last reference. byteSize is not touched; owners report such bytes through
    // ghw_AddTextureBytes.
    if (texture)
        texture->AddRef();
    if (tex->texture)
        tex->texture->Release();
    tex->texture = texture;
    tex->width = texture ? int32_t(texture->width()) : 0;
    tex->height = texture ? int32_t(texture->height()) : 0;
    return 0;
}

void ghw_DestroyAllTextures()
{
    // Each release unlinks the head, so the loop reads a fresh head every time and ends at the
    // empty list.
    while (g_textures)
        ghw_ReleaseTexture(g_textures);
    g_totalBytes = 0;
    g_frameBytes = 0; // what was counted belonged to textures now gone
}

void ghw_ResetTextureFrameStats() { g_frameBytes = 0; }

uint32_t ghw_GetTextureBytes(int32_t which) { return which == 1 ? g_totalBytes : which == 2 ? g_frameBytes : 0; }

// Summed in 64 signed bits so that a negative delta takes bytes off again.
void ghw_AddTextureBytes(int64_t delta) { g_totalBytes = uint32_t(int64_t(g_totalBytes) + delta); }

void ghw_SetTextureLimits(uint32_t maxWidth, uint32_t) { g_maxWidth = maxWidth ? maxWidth : 256; }

// Counts a texture once per frame however often it is bound. lastFrame starts at 0xFFFFFFFF, so a
// first use in frame 0 is counted.
void GTexture::CountUse(uint32_t frame)
{
    if (lastFrame == frame)
        return;
    lastFrame = frame;
    g_frameBytes += byteSize;
}

void GTexture::Bind(int32_t stage)
{
    if (stage < 0 || stage > 3)
        return;
    CountUse(ghw_GetFrameCounter());
    if (GpuDevice* d = ghw_GetDevice())
        d->SetTexture(uint32_t(stage), texture);
    // These only note the wanted filter and addressing for the stage; ghw_ApplyRenderStates,
    // called last, acts on them.
    ghw_SetWanted(GHW_RS_FILTER0 + stage, (flags & GTEX_POINT) ? 0 : 1);
    ghw_SetWanted(GHW_RS_CLAMP0 + stage, (flags & GTEX_CLAMP) ? 1 : 0);
    ghw_ApplyRenderStates();
}

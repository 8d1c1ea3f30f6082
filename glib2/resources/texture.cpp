// Textures: the list found by name, pixel uploads and the byte counts.
#include "glib2/resources/texture.h"

#include "glib2/device/ghw_internal.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

GTexture* g_textures = nullptr;
uint32_t g_totalBytes = 0, g_frameBytes = 0;
uint32_t g_maxWidth = 256, g_maxHeight = 256;

int32_t mipCountForPixels(int32_t w, int32_t h, uint32_t flags)
{
    int32_t shorter = w < h ? w : h, n = 0;
    while (shorter > 2 && n < 4) { shorter >>= 1; n++; }
    if (flags & 0x40000) n = 1;
    else if ((flags & 0x80000) && (n == 0 || n > 3)) n = 3;
    return n;
}

// Each output texel is the truncated mean of the 2x2 block above it, per channel.
std::vector<uint32_t> halve(const uint32_t* src, int32_t w, int32_t h)
{
    int32_t ow = w / 2 > 0 ? w / 2 : 1, oh = h / 2 > 0 ? h / 2 : 1;
    std::vector<uint32_t> out(size_t(ow) * size_t(oh));
    for (int32_t y = 0; y < oh; y++)
        for (int32_t x = 0; x < ow; x++) {
            int32_t x0 = x * 2 < w ? x * 2 : w - 1, y0 = y * 2 < h ? y * 2 : h - 1;
            int32_t x1 = x0 + 1 < w ? x0 + 1 : x0, y1 = y0 + 1 < h ? y0 + 1 : y0;
            uint32_t p[4] = {src[size_t(y0) * w + x0], src[size_t(y0) * w + x1], src[size_t(y1) * w + x0],
                             src[size_t(y1) * w + x1]};
            uint32_t r = 0;
            for (int c = 0; c < 32; c += 8) {
                uint32_t s = 0;
                for (uint32_t v : p) s += (v >> c) & 255;
                r |= (s / 4) << c;
            }
            out[size_t(y) * ow + x] = r;
        }
    return out;
}

GTexture* newTexture(const char* name, uint32_t flags)
{
    GTexture* t = new (std::nothrow) GTexture;
    if (!t) return nullptr;
    ghw_RegisterObject(&t->res, GHW_TYPE_TEXTURE);
    if (name) {
        std::strncpy(t->name, name, sizeof t->name - 1);
        t->name[sizeof t->name - 1] = 0;
    }
    t->flags = flags;
    t->next = g_textures;
    g_textures = t;
    return t;
}

// Uploads level 0 and box-filters the rest.
void upload(GTexture* t, const uint32_t* pixels)
{
    if (!t->texture || !pixels) return;
    int32_t w = t->width, h = t->height;
    t->texture->UploadLevelARGB(0, pixels, uint32_t(w) * 4);
    std::vector<uint32_t> cur(pixels, pixels + size_t(w) * size_t(h));
    for (uint32_t l = 1; l < t->texture->levelCount(); l++) {
        cur = halve(cur.data(), w, h);
        w = w / 2 > 0 ? w / 2 : 1;
        h = h / 2 > 0 ? h / 2 : 1;
        t->texture->UploadLevelARGB(l, cur.data(), uint32_t(w) * 4);
    }
}

} // namespace

GTexture* ghw_FindTexture(const char* name)
{
    if (!name) return nullptr;
    for (GTexture* t = g_textures; t; t = t->next)
        if (!std::strncmp(t->name, name, sizeof t->name - 1)) return t;
    return nullptr;
}

int32_t ghw_IsTexture(const GTexture* tex)
{
    for (GTexture* t = g_textures; t; t = t->next)
        if (t == tex) return 1;
    return 0;
}

GTexture* ghw_CreateTextureFromPixels(const char* name, const uint32_t* pixels, int32_t width, int32_t height,
                                      uint32_t, uint32_t flags)
{
    if (GTexture* found = ghw_FindTexture(name)) return found;
    GTexture* t = newTexture(name, flags);
    if (!t) return nullptr;
    if (!pixels || width <= 0 || height <= 0) return t;
    std::vector<uint32_t> block(pixels, pixels + size_t(width) * size_t(height));
    int32_t halvings = (flags & 0x20000) ? 2 : (flags & 0x10000) ? 1 : 0;
    while (halvings > 0 || uint32_t(width) > g_maxWidth || uint32_t(height) > g_maxWidth) {
        if (width <= 1 && height <= 1) break;
        block = halve(block.data(), width, height);
        width = width / 2 > 0 ? width / 2 : 1;
        height = height / 2 > 0 ? height / 2 : 1;
        halvings--;
    }
    t->width = width;
    t->height = height;
    t->byteSize = uint32_t(width) * uint32_t(height) * 4;
    g_totalBytes += t->byteSize;
    t->mipLevels = mipCountForPixels(width, height, flags);
    GpuDevice* dev = ghw_GetDevice();
    if (!dev) return t;
    if (dev->CreateTexture(uint32_t(width), uint32_t(height), uint32_t(t->mipLevels), 0, GPU_FMT_A8R8G8B8,
                           GPU_POOL_MANAGED, &t->texture) != GPU_OK) {
        t->texture = nullptr;
        return t;
    }
    upload(t, block.data());
    return t;
}

GTexture* ghw_CreateTextureFromMipLevels(const char* name, const uint8_t* indices, const uint32_t* palette,
                                         int32_t width, int32_t height, uint32_t unused, uint32_t flags)
{
    if (GTexture* found = ghw_FindTexture(name)) return found;
    if (!indices || width <= 0 || height <= 0) return ghw_CreateTextureFromPixels(name, nullptr, 0, 0, unused, flags);
    std::vector<uint32_t> px(size_t(width) * size_t(height));
    for (size_t i = 0; i < px.size(); i++) {
        uint8_t k = indices[i];
        // Palette entries are B, G, R, A bytes; none gives a grey ramp.
        px[i] = palette ? palette[k] : (uint32_t(k) << 24 | uint32_t(k) << 16 | uint32_t(k) << 8 | k);
    }
    uint32_t saveW = g_maxWidth, saveH = g_maxHeight;
    g_maxWidth = g_maxHeight = 0x7FFFFFFF; // indexed uploads are not reduced
    GTexture* t = ghw_CreateTextureFromPixels(name, px.data(), width, height, unused, flags & ~0x30000u);
    g_maxWidth = saveW;
    g_maxHeight = saveH;
    return t;
}

GTexture* ghw_CreateTextureFromFile(const char* name, uint32_t, uint32_t flags)
{
    if (GTexture* found = ghw_FindTexture(name)) return found;
    return newTexture(name, flags); // least form: no decoder yet, the texture stays empty
}

GTexture* ghw_CreateTextureFromFileInMemory(const char* name, const void*, uint32_t, uint32_t, uint32_t)
{
    if (GTexture* found = ghw_FindTexture(name)) return found;
    return nullptr; // least form: no decoder yet
}

int32_t ghw_UpdateTexture(GTexture* tex, const uint32_t* pixels)
{
    if (!tex) return GHW_ERR_BADHANDLE;
    upload(tex, pixels);
    return 0;
}

int32_t ghw_ReleaseTexture(GTexture* tex)
{
    if (!tex || !ghw_IsTexture(tex)) return GHW_ERR_BADHANDLE;
    g_totalBytes -= tex->byteSize;
    if (tex->texture) tex->texture->Release();
    for (GTexture** p = &g_textures; *p; p = &(*p)->next)
        if (*p == tex) { *p = tex->next; break; }
    ghw_UnregisterObject(&tex->res);
    delete tex;
    return 0;
}

void ghw_DestroyAllTextures()
{
    while (g_textures) ghw_ReleaseTexture(g_textures);
    g_totalBytes = 0;
}

void ghw_ResetTextureFrameStats() { g_frameBytes = 0; }

uint32_t ghw_GetTextureBytes(int32_t which) { return which == 1 ? g_totalBytes : which == 2 ? g_frameBytes : 0; }

void ghw_AddTextureBytes(int64_t delta) { g_totalBytes = uint32_t(int64_t(g_totalBytes) + delta); }

void ghw_SetTextureLimits(uint32_t maxWidth, uint32_t maxHeight)
{
    g_maxWidth = maxWidth ? maxWidth : 256;
    g_maxHeight = maxHeight ? maxHeight : 256;
}

void GTexture::CountUse(uint32_t frame)
{
    if (lastFrame == frame) return;
    lastFrame = frame;
    g_frameBytes += byteSize;
}

void GTexture::Bind(int32_t stage)
{
    if (stage < 0 || stage > 3) return;
    CountUse(ghw_GetFrameCounter());
    if (GpuDevice* d = ghw_GetDevice()) d->SetTexture(uint32_t(stage), texture);
    ghw_SetWanted(GHW_RS_FILTER0 + stage, (flags & 0x2) ? 0 : 1);
    ghw_SetWanted(GHW_RS_CLAMP0 + stage, (flags & 0x1) ? 1 : 0);
    ghw_ApplyRenderStates();
}

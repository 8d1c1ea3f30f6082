// The named-texture loaders and their TextureKeys.
#include "render/gsys/gsys_texture.h"

#include "foundation/files/file.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/texture.h"
#include "render/image/image.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Loads textures by file name and registers each under a key made of the name, a loader tag and
// the variant, so that a repeated request gets the same texture back. A loader first asks fresh()
// for the key and an existing texture, then reads a DDS or a plain image, reworks the pixels and
// hands them to the device layer through Ghw. Image memory belongs to the loader until makeFrom or
// normalMapFrom takes it; those free it whether or not a texture results. A null result means no
// name, an overlong key, or a file or texture that failed.
constexpr size_t kBuf = 256;   // key and path buffers
constexpr size_t kKeyMax = 63; // what a library texture name holds

// The first step of every loader: the request's key, and the texture already
// under it. True when the loader goes on; false with the answer in *out (the
// registered texture, or null for no name or a key too long).
bool fresh(GTexture** out, char* key, const char* name, const char* fmt, ...) __attribute__((format(printf, 4, 5)));
bool fresh(GTexture** out, char* key, const char* name, const char* fmt, ...)
{
    *out = nullptr;
    // Checked before formatting, because the callers also pass the name as a %s argument.
    if (!name || !name[0])
        return false;
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(key, kBuf, fmt, ap);
    va_end(ap);
    // vsnprintf returns the length the full text would have had, so a key that is too long is
    // refused here and is not registered in a cut form that could match another texture.
    if (n <= 0 || size_t(n) > kKeyMax)
        return false;
    *out = ghw_FindTexture(key);
    return *out == nullptr;
}

// Variant 0 gives '1', so the first variant of wall.tga has the key wall.tga:1.
char variantChar(int32_t variant) { return char('1' + variant); }

// The text sought must be in capitals, since only the name is raised. It may stand anywhere in the
// name, not just at the end.
bool containsUpper(const char* name, const char* what)
{
    char up[kBuf];
    size_t i = 0;
    for (; name[i] && i + 1 < kBuf; i++)
        up[i] = name[i] >= 'a' && name[i] <= 'z' ? char(name[i] - 32) : name[i];
    up[i] = 0;
    return std::strstr(up, what) != nullptr;
}

// The name with everything from its last '.' replaced (appended without one).
bool withExtension(const char* name, const char* ext, char* out)
{
    const char* dot = std::strrchr(name, '.');
    size_t stem = dot ? size_t(dot - name) : std::strlen(name);
    // The 1 is for the terminator. The test comes before any copying because out is taken to hold
    // kBuf bytes.
    if (stem + std::strlen(ext) + 1 > kBuf)
        return false;
    std::memcpy(out, name, stem);
    std::strcpy(out + stem, ext);
    return true;
}

bool looseFirst()
{
    // The setting is read through its setter, which hands back the old value; the second call puts
    // it back.
    uint32_t v = file_SetLooseFirst(0);
    file_SetLooseFirst(v);
    return v != 0;
}

// The DDS beside a name is taken unless loose files come first and the name itself is loose.
bool ddsPath(const char* name, char* path)
{
    if (looseFirst() && file_RawExists(name))
        return false;
    // The path is meant for use only when this returns true; on false it may hold the name of a
    // file that does not exist, or nothing at all.
    return withExtension(name, ".dds", path) && file_Exists(path);
}

// A DDS that exists is the answer, read or not: no fall-back to the plain image.
GTexture* fromDds(const char* key, const char* path, int32_t variant, uint32_t flags)
{
    ImageRecord raw{};
    if (image_LoadRaw(&raw, path) != IMAGE_OK)
        return nullptr;
    // The DDS goes to the device layer as raw file content, not as decoded pixels, which
    // GSYS_TEX_FILEIMAGE marks. The creation function may be unset; the raw block is freed in
    // either case.
    GTexture* t = Ghw.CreateTextureFromFileInMemory
        ? Ghw.CreateTextureFromFileInMemory(key, raw.pixels, uint32_t(raw.pixelCount), uint32_t(variant),
                                            flags | GSYS_TEX_FILEIMAGE | GSYS_TEX_ALPHA)
        : nullptr;
    image_Free(&raw);
    return t;
}

// A ".TGA" or ".PCX" file by its name; false for any other name or a read error.
bool plainImage(const char* name, ImageRecord* img)
{
    image_Clear(img);
    if (containsUpper(name, ".TGA"))
        return image_LoadTGA(img, name) == IMAGE_OK;
    if (containsUpper(name, ".PCX"))
        return image_LoadPCX(img, name) == IMAGE_OK;
    return false;
}

uint32_t* pixelsOf(ImageRecord* img) { return static_cast<uint32_t*>(img->pixels); }
int32_t countOf(const ImageRecord* img) { return int32_t(img->width) * img->height; }

GTexture* make(const char* key, const uint32_t* px, int32_t w, int32_t h, int32_t variant, uint32_t flags)
{
    if (!Ghw.CreateTextureFromPixels)
        return nullptr;
    return Ghw.CreateTextureFromPixels(key, px, w, h, uint32_t(variant), flags);
}

// Takes over the image: it is freed even when no texture was made, so callers must not use img
// afterwards.
GTexture* makeFrom(const char* key, ImageRecord* img, int32_t variant, uint32_t flags)
{
    GTexture* t = make(key, pixelsOf(img), img->width, img->height, variant, flags);
    image_Free(img);
    return t;
}

// The grey of each palette entry of an indexed ".PCX" alpha map.
bool greyMap(const char* alpha, IndexedImageRecord* map, uint8_t grey[256])
{
    // On true the caller owns the map and must call image_FreeIndexed; on false there is nothing
    // for it to free.
    image_ClearIndexed(map);
    if (!alpha || !containsUpper(alpha, ".PCX") || !file_Exists(alpha))
        return false;
    if (image_LoadPCXIndexed(map, alpha) != IMAGE_OK)
        return false;
    for (int i = 0; i < 256; i++) {
        const uint8_t* e = map->palette + 4 * i;
        // Multiplying by 85 and shifting by 8 stands for a division by 3. It rounds down slightly:
        // white, 3 x 255, gives 254.
        grey[i] = uint8_t(((e[0] + e[1] + e[2]) * 85) >> 8);
    }
    return true;
}

// The map's grey at pixel (x, y) of a w x h image; a map of another size is
// stretched over it, so no index leaves the map's own block.
uint8_t greyAt(const IndexedImageRecord& map, const uint8_t grey[256], int32_t x, int32_t y, int32_t w, int32_t h)
{
    int32_t mw = map.image.width, mh = map.image.height;
    // The product is taken in 64 bits so that large sizes do not overflow. With a map 64 wide over
    // an image 256 wide, x = 255 gives 63, the map's last column.
    int32_t mx = int32_t(int64_t(x) * mw / w), my = int32_t(int64_t(y) * mh / h);
    return grey[static_cast<const uint8_t*>(map.image.pixels)[size_t(my) * mw + mx]];
}

// An opaque grey image of the map's own size.
bool greyImage(const IndexedImageRecord& map, const uint8_t grey[256], ImageRecord* out)
{
    if (image_Alloc(out, map.image.width, map.image.height) != IMAGE_OK)
        return false;
    const uint8_t* idx = static_cast<const uint8_t*>(map.image.pixels);
    uint32_t* px = pixelsOf(out);
    // The multiplication repeats the grey in all three colour bytes: 0x80 becomes 0xFF808080.
    for (int32_t k = 0; k < countOf(out); k++)
        px[k] = (uint32_t(grey[idx[k]]) * 0x010101u) | 0xFF000000u;
    return true;
}

GTexture* normalMapFrom(const char* key, ImageRecord* img, float scale, int32_t variant, uint32_t flags)
{
    // The result needs its own buffer: each normal is made from neighbouring heights, which
    // writing in place would already have replaced.
    std::vector<uint32_t> out(size_t(countOf(img)));
    gsys_MakeNormalMap(pixelsOf(img), img->width, img->height, scale, out.data());
    GTexture* t = make(key, out.data(), img->width, img->height, variant, flags);
    image_Free(img);
    return t;
}

} // namespace

void gsys_MakeNormalMap(const uint32_t* px, int32_t w, int32_t h, float s, uint32_t* out)
{
    // Powers of two wrap with a mask; the remainder gives the same and stays inside any size.
    auto ht = [&](int32_t x, int32_t y) {
        // The second remainder handles negative positions: for w = 64, x = -1 becomes 63, so the
        // map tiles without a seam at its edges.
        x = ((x % w) + w) % w;
        y = ((y % h) + h) % h;
        return float(px[size_t(y) * w + x] & 0xFF);
    };
    // Maps -1..1 to a byte: -1 gives 0, 0 gives 127 and 1 gives 255.
    auto channel = [](float v) {
        int32_t c = int32_t((v + 1.0f) * 127.5f);
        return uint32_t(c < 0 ? 0 : c > 255 ? 255 : c);
    };
    for (int32_t y = 0; y < h; y++) {
        for (int32_t x = 0; x < w; x++) {
            // The slope comes from the two neighbours on each axis, and the fixed nz of 2 keeps
            // the length above zero. Flat ground gives 0x7F7FFF. With s = 1, heights 10 on the
            // left and 8 on the right give nx = 2, which is stored as red 217, green 127 and blue
            // 217.
            float nx = (ht(x - 1, y) - ht(x + 1, y)) * s, ny = (ht(x, y + 1) - ht(x, y - 1)) * s, nz = 2.0f;
            float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= len;
            ny /= len;
            nz /= len;
            // The source's alpha passes through unchanged, so a caller can carry a second map in
            // it.
            uint32_t a = px[size_t(y) * w + x] & 0xFF000000u;
            out[size_t(y) * w + x] = a | (channel(nx) << 16) | (channel(ny) << 8) | channel(nz);
        }
    }
}

GTexture* gsys_LoadTexture(const char* name, int32_t variant, uint32_t flags)
{
    char key[kBuf], path[kBuf];
    GTexture* t = nullptr;
    // When fresh() returns false, t already holds the answer: the registered texture or null.
    if (!fresh(&t, key, name, "%s:%c", name, variantChar(variant)))
        return t;
    if (ddsPath(name, path))
        return fromDds(key, path, variant, flags);
    ImageRecord img;
    if (!plainImage(name, &img))
        return nullptr;
    // Only a TGA is marked as having alpha; for a PCX the caller's flags stand as given.
    if (containsUpper(name, ".TGA"))
        flags |= GSYS_TEX_ALPHA;
    return makeFrom(key, &img, variant, flags);
}

GTexture* gsys_LoadTextureNoDDS(const char* name, int32_t variant, uint32_t flags)
{
    char key[kBuf];
    GTexture* t = nullptr;
    // The key has the same form as in gsys_LoadTexture and gsys_LoadTextureAlphaPCX, so for one
    // name and variant the first of these loaders to run decides which pixels all three return.
    if (!fresh(&t, key, name, "%s:%c", name, variantChar(variant)))
        return t;
    ImageRecord img;
    if (!plainImage(name, &img))
        return nullptr;
    uint32_t* px = pixelsOf(&img);
    for (int32_t k = 0; k < countOf(&img); k++) {
        uint32_t p = px[k], out = p & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            // Colours are doubled and held at 255 while alpha is kept: 0x50 becomes 0xA0, and 0x90
            // becomes 0xFF.
            uint32_t c = ((p >> shift) & 0xFF) * 2;
            out |= (c > 255 ? 255 : c) << shift;
        }
        px[k] = out;
    }
    if (containsUpper(name, ".TGA"))
        flags |= GSYS_TEX_ALPHA;
    return makeFrom(key, &img, variant, flags);
}

GTexture* gsys_LoadTextureAlphaPCX(const char* name, int32_t variant, uint32_t flags)
{
    char key[kBuf];
    GTexture* t = nullptr;
    if (!fresh(&t, key, name, "%s:%c", name, variantChar(variant)))
        return t;
    ImageRecord img;
    if (!plainImage(name, &img))
        return nullptr;
    // The name as given: a PCX named in small letters keeps its colours.
    if (std::strstr(name, ".PCX")) {
        uint32_t* px = pixelsOf(&img);
        // The low colour byte becomes the alpha and the colour turns white: 0xFF303030 becomes
        // 0x30FFFFFF.
        for (int32_t k = 0; k < countOf(&img); k++)
            px[k] = (px[k] << 24) | 0xFFFFFFu;
    }
    return makeFrom(key, &img, variant, flags);
}

GTexture* gsys_LoadAlphaTexture(const char* name, int32_t variant, uint32_t flags)
{
    char key[kBuf];
    GTexture* t = nullptr;
    if (!fresh(&t, key, name, "%s:CA:%c", name, variantChar(variant)))
        return t;
    ImageRecord img;
    if (!plainImage(name, &img))
        return nullptr;
    uint32_t* px = pixelsOf(&img);
    bool invert = flags & GSYS_TEX_INVERTALPHA;
    // The inversion flips the shifted alpha, and the OR then sets the colour bits to white in both
    // cases. A low byte of 0x30 gives alpha 0x30, or 0xCF when inverted.
    for (int32_t k = 0; k < countOf(&img); k++)
        px[k] = invert ? (~(px[k] << 24)) | 0xFFFFFFu : (px[k] << 24) | 0xFFFFFFu;
    return makeFrom(key, &img, variant, flags | GSYS_TEX_ALPHA);
}

GTexture* gsys_LoadTextureAlphaMap(const char* name, const char* alpha, int32_t variant, uint32_t flags)
{
    char key[kBuf], path[kBuf];
    GTexture* t = nullptr;
    // Both names are in the key, so one picture used with two alpha maps makes two textures.
    if (!fresh(&t, key, name, "%s/%s:%c", name, alpha ? alpha : "", variantChar(variant)))
        return t;
    if (ddsPath(name, path))
        return fromDds(key, path, variant, flags);
    ImageRecord img;
    if (!plainImage(name, &img))
        return nullptr;
    if (containsUpper(name, ".TGA"))
        return makeFrom(key, &img, variant, flags | GSYS_TEX_ALPHA); // its own alpha
    IndexedImageRecord map;
    uint8_t grey[256];
    // A missing or unreadable map is no failure here: the image is used with the alpha it was
    // loaded with.
    if (greyMap(alpha, &map, grey)) {
        uint32_t* px = pixelsOf(&img);
        for (int32_t y = 0; y < img.height; y++)
            for (int32_t x = 0; x < img.width; x++) {
                uint32_t& p = px[size_t(y) * img.width + x];
                p = (p & 0xFFFFFFu) | (uint32_t(greyAt(map, grey, x, y, img.width, img.height)) << 24);
            }
        image_FreeIndexed(&map);
    }
    return makeFrom(key, &img, variant, flags);
}

GTexture* gsys_LoadTextureAlphaColor(const char* name, const char* alpha, int32_t variant, uint32_t flags)
{
    char key[kBuf], path[kBuf];
    GTexture* t = nullptr;
    if (!fresh(&t, key, name, "%s/%s:AC:%c", name, alpha ? alpha : "", variantChar(variant)))
        return t;
    if (ddsPath(name, path))
        return fromDds(key, path, variant, flags);
    // The named file must exist even when it is not a TGA, although in that case only the alpha
    // map is read.
    if (!file_Exists(name))
        return nullptr;
    ImageRecord img;
    if (containsUpper(name, ".TGA")) {
        image_Clear(&img);
        if (image_LoadTGA(&img, name) != IMAGE_OK)
            return nullptr;
        uint32_t* px = pixelsOf(&img);
        // Shows the alpha as an opaque grey: 0x40123456 becomes 0xFF404040.
        for (int32_t k = 0; k < countOf(&img); k++)
            px[k] = ((px[k] >> 24) * 0x010101u) | 0xFF000000u;
        return makeFrom(key, &img, variant, flags);
    }
    IndexedImageRecord map;
    uint8_t grey[256];
    // Without the map there is no picture at all, so this fails where gsys_LoadTextureAlphaMap
    // would go on.
    if (!greyMap(alpha, &map, grey))
        return nullptr;
    image_Clear(&img);
    bool ok = greyImage(map, grey, &img);
    // The map is released before ok is looked at, so a failed allocation does not leak it.
    image_FreeIndexed(&map);
    return ok ? makeFrom(key, &img, variant, flags) : nullptr;
}

GTexture* gsys_LoadBumpTexture(const char* name, int32_t variant, uint32_t flags, float scale)
{
    char key[kBuf], file[kBuf];
    GTexture* t = nullptr;
    if (!fresh(&t, key, name, "%s:B:%c", name, variantChar(variant)))
        return t;
    // The file name ends at the first ':', but the key above used the whole name. So rock.tga:2
    // reads rock.tga and is registered apart from plain rock.tga.
    std::snprintf(file, sizeof file, "%s", name);
    if (char* colon = std::strchr(file, ':'))
        *colon = 0;
    ImageRecord img;
    if (!plainImage(file, &img))
        return nullptr;
    if (containsUpper(file, ".TGA"))
        flags |= GSYS_TEX_ALPHA;
    return normalMapFrom(key, &img, scale, variant, flags | GSYS_TEX_NORMALMAP);
}

GTexture* gsys_LoadBumpAlphaTexture(const char* name, const char* alpha, int32_t variant, uint32_t flags, float scale)
{
    char key[kBuf], path[kBuf];
    GTexture* t = nullptr;
    if (!fresh(&t, key, name, "%s:BA:%c", name, variantChar(variant)))
        return t;
    ImageRecord img;
    image_Clear(&img);
    if (containsUpper(name, ".TGA")) {
        // A finished normal map beside it is taken as it is.
        if (withExtension(name, ".mdt", path) && file_Exists(path)) {
            if (image_LoadTGA(&img, path) != IMAGE_OK)
                return nullptr;
            // Skips normalMapFrom, because these pixels are normals already and scale has no part
            // in them.
            return makeFrom(key, &img, variant, flags | GSYS_TEX_ALPHA | GSYS_TEX_NORMALMAP);
        }
        // A DDS is decoded here, not passed on raw as in fromDds, because the heights have to be
        // read from its pixels.
        int32_t r = ddsPath(name, path) ? image_LoadDDS(&img, path) : image_LoadTGA(&img, name);
        if (r != IMAGE_OK)
            return nullptr;
        uint32_t* px = pixelsOf(&img);
        // The old low colour byte moves into the alpha at the same time: 0x40123456 becomes
        // 0x56404040. gsys_MakeNormalMap then reads 0x40 as the height and keeps 0x56 as the
        // alpha.
        for (int32_t k = 0; k < countOf(&img); k++)
            px[k] = ((px[k] >> 24) * 0x010101u) | (px[k] << 24); // the stored alpha becomes the height
        return normalMapFrom(key, &img, scale, variant, flags | GSYS_TEX_ALPHA | GSYS_TEX_NORMALMAP);
    }
    IndexedImageRecord map;
    uint8_t grey[256];
    // For a name that is not a TGA the heights come from the alpha map alone and the named file is
    // not opened. The grey image is opaque, so GSYS_TEX_ALPHA is not added.
    if (!greyMap(alpha, &map, grey))
        return nullptr;
    bool ok = greyImage(map, grey, &img);
    image_FreeIndexed(&map);
    if (!ok)
        return nullptr;
    return normalMapFrom(key, &img, scale, variant, flags | GSYS_TEX_NORMALMAP);
}

// The terrain's maps: height array, min/max pyramid, shadow heights, surface
// and foliage maps, colour block, and the tile record file of the map.
#include <cstring>
#include <initializer_list>

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/errqueue.h"
#include "foundation/text/def.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "glib2/device/ghw.h"
#include "render/image/image.h"
#include "terrain_fx/terrain/lod.h"
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/terrain/polytrn_data.h"
#include "terrain_fx/terrain/polytrn_draw.h"

// Loads the terrain's maps into polytrn_data and derives from them what the other terrain code
// reads. polytrn_LoadMaps copies the definition first, then builds the height array, which the
// level-of-detail stream, the min/max pyramid and the shadow heights all depend on. The colour
// block is filled separately by polytrn_FillColorBlock, from texels its caller supplies.
// polytrn_Free releases the blocks and clears their pointers, and has to run before another height
// map can be loaded.
PolytrnData polytrn_data = [] {
    PolytrnData d{};
    d.terrainColor = 0x808080;
    // Until a definition is loaded, both axes clamp.
    d.maskX = d.maskY = -16;
    d.stripColumns = d.stripRows = 1;
    return d;
}();

namespace {

PolytrnData& T = polytrn_data;

void releaseBlock(void* p)
{
    if (p)
        mem_FreeMem(p);
}

void allocFailed(const char* item) { err_Queue(ERR_MEMORY, "Polytrn", item); }

// Has no lower bound, so callers must pass values of 0 or more.
inline uint8_t satByte(int32_t v) { return v > 255 ? 255 : (uint8_t)v; }
inline uint16_t satSample(int64_t v) { return v < 0 ? 0 : v > 65535 ? 65535 : (uint16_t)v; }

// An 8-bit PCX map: square, side a power of two up to 1024; else absent.
void loadByteMap(const char* name, const char* blockName, uint8_t** map, int32_t* pitch, int32_t* shift)
{
    if (!name[0])
        return;
    IndexedImageRecord img{};
    if (image_LoadPCXIndexed(&img, name) != IMAGE_OK || !img.image.pixels) {
        image_FreeIndexed(&img);
        return;
    }
    int32_t w = img.image.width, h = img.image.height;
    // The 1024 limit also keeps w * h within 2^20. On refusal the map pointer, pitch and shift are
    // left untouched.
    if (w != h || w < 1 || w > 1024 || (w & (w - 1)) != 0) {
        errlog_Printf("polytrn_LoadMaps(): %s is %ix%i, not a square power of two up to 1024", name, w, h);
    } else if (uint8_t* block = (uint8_t*)polytrn_Alloc((uint32_t)(w * h), blockName)) {
        std::memcpy(block, img.image.pixels, (size_t)w * (size_t)h);
        *map = block;
        *pitch = w;
        int s = 0;
        // Finds the base-2 logarithm of the side: 1024 gives 10, and 1 gives 0.
        while ((2 << s) <= w)
            ++s;
        *shift = s;
    }
    image_FreeIndexed(&img);
}

void loadTileRecords(const PolytrnDef* def)
{
    // The previous search order is put back at the end, whether or not a file was found.
    uint32_t oldLoose = file_SetLooseFirst(1);
    char name[polytrn_NameLen + 8];
    const char* pick = nullptr;
    // The mission's own records win only if their file exists; otherwise the terrain's name is
    // used with the extension TIL.
    if (def->missionTileInfo[0] && file_Exists(def->missionTileInfo)) {
        pick = def->missionTileInfo;
    } else if (def->tileInfo[0]) {
        str_CopyCut(name, def->tileInfo, polytrn_NameLen);
        str_SetExtension(name, "TIL");
        pick = name;
    }
    if (pick) {
        if (uint8_t* data = (uint8_t*)file_LoadFileEx(pick)) {
            if (polytrn_SetTileData(data, file_GetLastSize()) != 0)
                errlog_Printf("polytrn_LoadMaps(): tile records of %s refused", pick);
            mem_FreeMem(data);
        }
    }
    file_SetLooseFirst(oldLoose);
}

} // namespace

void* polytrn_Alloc(uint32_t size, const char* name) { return mem_GetMemEx(size, 16, 0, name); }

void polytrn_Release(void* block) { releaseBlock(block); }

void polytrn_LoadDepthMap()
{
    // An existing array is kept, even if the definition now names another file.
    if (T.depth)
        return;
    T.depth = (uint16_t*)polytrn_Alloc(polytrn_DepthBytes, "PolyTrn Depth");
    if (!T.depth) {
        allocFailed("depthmap");
        return;
    }
    // Without a usable file the terrain stays flat at height 0, and loading carries on.
    std::memset(T.depth, 0, polytrn_DepthBytes);
    if (!T.def.depthMap[0] || !file_Exists(T.def.depthMap))
        return;
    uint8_t* bytes = (uint8_t*)file_LoadFileEx(T.def.depthMap);
    if (!bytes)
        return;
    if (file_GetLastSize() < 1024u * 1024u) {
        errlog_Printf("polytrn_LoadDepthMap(): %s has %u bytes, not 1048576", T.def.depthMap, file_GetLastSize());
        mem_FreeMem(bytes);
        return;
    }
    const int64_t scale = T.scale;
    // At the default scale of 128, byte 255 becomes 32640. Larger scales saturate at 65535.
    for (int k = 0; k < 1024 * 1024; ++k)
        T.depth[k] = satSample(bytes[k] * scale);
    static const int w[3] = {1, 2, 1};
    // Smooths each 512 x 512 quadrant on its own. Samples 0, 1 and 500..511 along either axis keep
    // their raw height, so the filter never reads across a quadrant's edge.
    for (int q = 0; q < 4; ++q) {
        int r0 = (q & 1) ? 512 : 0, c0 = (q & 2) ? 512 : 0;
        for (int r = 2; r <= 499; ++r)
            for (int c = 2; c <= 499; ++c) {
                int sum = 0;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc)
                        sum += w[dr + 1] * w[dc + 1] * bytes[(r0 + r + dr) * 1024 + c0 + c + dc];
                // The weights add up to 16, hence the shift by 4. The sums read the file's bytes,
                // not T.depth, so smoothed samples don't feed into their neighbours. A lone byte
                // of 16 at scale 128 drops from 2048 to 512.
                T.depth[(r0 + r) * 1024 + c0 + c] = satSample((sum * scale) >> 4);
            }
    }
    mem_FreeMem(bytes);
}

void polytrn_BuildHeightMips()
{
    T.mips = (uint8_t*)polytrn_Alloc(polytrn_MipBytes, "PolyTrn mips");
    if (!T.mips) {
        allocFailed("depthmapm");
        return;
    }
    std::memset(T.mips, 0, polytrn_MipBytes);
    uint8_t* p = T.mips;
    // The ten levels hold 349525 cells of two bytes, 699050 in total, which fits polytrn_MipBytes.
    for (int l = 0, side = 512; l < polytrn_MipLevels; ++l, side >>= 1) {
        T.mipLevel[l] = p;
        p += 2 * side * side;
    }
    uint8_t* m0 = T.mipLevel[0];
    for (int i = 0; i < 512; ++i)
        for (int j = 0; j < 512; ++j) {
            int lo = 65535, hi = 0;
            // Each cell takes 3 x 3 samples, sharing its border samples with the next cell, so the
            // slopes between cells are bounded too. Indices wrap at 1024.
            for (int r = 2 * i; r <= 2 * i + 2; ++r)
                for (int c = 2 * j; c <= 2 * j + 2; ++c) {
                    int s = T.depth[(r & 1023) * 1024 + (c & 1023)];
                    lo = s < lo ? s : lo;
                    hi = s > hi ? s : hi;
                }
            // A sample above 32640 does not fit the byte: it saturates.
            m0[2 * (i * 512 + j)] = satByte(lo >> 7);
            // The minimum rounds down and the maximum rounds up, so the stored range still
            // encloses the samples: a height of 300 gives 2 and 3, meaning 256 to 384.
            m0[2 * (i * 512 + j) + 1] = satByte((hi + 127) >> 7);
        }
    for (int l = 1, side = 256; l < polytrn_MipLevels; ++l, side >>= 1) {
        const uint8_t* below = T.mipLevel[l - 1];
        uint8_t* cur = T.mipLevel[l];
        int bs = side * 2;
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j) {
                const uint8_t* a = below + 2 * ((2 * i) * bs + 2 * j);
                // One row of cells further down in the finer level; with a it reaches the four
                // cells that this one merges.
                const uint8_t* b = a + 2 * bs;
                uint8_t lo = a[0], hi = a[1];
                for (const uint8_t* c : {a + 2, b, b + 2}) {
                    lo = c[0] < lo ? c[0] : lo;
                    hi = c[1] > hi ? c[1] : hi;
                }
                cur[2 * (i * side + j)] = lo;
                cur[2 * (i * side + j) + 1] = hi;
            }
    }
}

// For each height row, finds how high the shadow reaches above every column. One ray per sample
// descends along the row; once it meets ground at or above its own height, it leaves that height
// in each column it passes, and the highest value is kept. Needs T.depth to be loaded.
void polytrn_BuildShadowHeights()
{
    T.shadow = (uint16_t*)polytrn_Alloc(polytrn_DepthBytes, "PolyTrn Shd");
    if (!T.shadow) {
        allocFailed("shadowmap");
        return;
    }
    std::memset(T.shadow, 0, polytrn_DepthBytes);
    for (int row = 0; row < 1024; ++row) {
        const uint16_t* d = T.depth + row * 1024;
        uint16_t* sh = T.shadow + row * 1024;
        int top = 0;
        for (int c = 0; c < 1024; ++c)
            top = d[c] > top ? d[c] : top;
        // The ray is 65536 - 256 k high at step k; below the row's highest sample
        // nothing can block it, so the walk starts where it first could.
        int k0 = (65536 - top + 255) / 256;
        if (k0 < 1)
            k0 = 1;
        for (int s = 0; s < 1024; ++s) {
            // The ray moves 45875/65536, about 0.7 of a sample, per step. 0xB33300 is 256 such
            // steps, so it starts some 179 samples back and reaches height 0 at sample s.
            int64_t pos = ((int64_t)s << 16) - 0xB33300 + (int64_t)(k0 - 1) * 45875;
            int32_t ray = 65536 - 256 * (k0 - 1);
            bool blocked = false;
            for (int k = k0; k <= 256; ++k) {
                pos += 45875;
                ray -= 256;
                // Masking wraps positions before the row's start round to its far end.
                int col = (int)((pos >> 16) & 1023);
                if (!blocked && d[col] >= ray)
                    blocked = true;
                // The ray has dropped by at least 256 here, so its height fits 16 bits.
                if (blocked && ray > sh[col])
                    sh[col] = (uint16_t)ray;
            }
        }
    }
}

// Returns 0 when filled, -1 for missing texels or a wrong size, and -2 without memory. A block
// from an earlier call is reused.
int polytrn_FillColorBlock(const uint32_t* texels, int width, int height)
{
    if (!texels || width != 1024 || height != 1024) {
        errlog_Printf("polytrn_Init(): colour map is %ix%i, not 1024x1024", width, height);
        return -1;
    }
    if (!T.colorBlock)
        T.colorBlock = (uint32_t*)polytrn_Alloc(1024 * 1024 * 4, "PolyTrn colormap");
    if (!T.colorBlock) {
        allocFailed("colormap");
        return -2;
    }
    for (int k = 0; k < 1024 * 1024; ++k) {
        uint32_t c = texels[k], a = c >> 24;
        // Dividing by 256 instead of 255 makes an opaque 255 come out as 254, while alpha itself
        // is kept exactly.
        T.colorBlock[k] = (a << 24) | ((((c >> 16) & 255) * a >> 8) << 16) | ((((c >> 8) & 255) * a >> 8) << 8) |
            ((c & 255) * a >> 8);
    }
    return 0;
}

void polytrn_LoadMaps(const PolytrnDef* def, int ownsSimulation)
{
    T.def = *def;
    T.tileTexSide = def->highQuality ? 256 : 128;
    T.shadowTargetSide = def->highQuality ? 512 : 256;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            T.sectors[r][c] = (uint32_t)def->sectors[r][c];
    T.maskX = def->wrapX ? 0 : -16;
    T.maskY = def->wrapY ? 0 : -16;
    T.originX = def->originX;
    T.originY = def->originY;
    // Must be set before polytrn_LoadDepthMap, which multiplies the file's bytes by it.
    T.scale = def->scale;
    const int32_t* locks[4] = {def->lockTL, def->lockTR, def->lockBL, def->lockBR};
    for (int q = 0; q < 4; ++q) {
        T.locks[q][0] = locks[q][0];
        T.locks[q][1] = locks[q][1];
    }
    // Multi-stream when the device reports vertex streams; pixel shaders only beside them.
    GhwCaps caps{};
    if (Ghw.GetCaps)
        Ghw.GetCaps(&caps);
    T.multiStream = caps.dx8Driver ? 1 : 0;
    T.pixelShader = T.multiStream && caps.hwPixelShaders ? 1 : 0;

    polytrn_LoadDepthMap();
    // Only a failed allocation stops the load here; a missing height file leaves a zeroed array.
    if (!T.depth)
        return;
    // A damaged stream queues its error for the mission start; the maps still load.
    lod_Open(1024, 64, T.depth, T.def.polyData);
    lod_SetLocks(T.locks[0][0], T.locks[0][1], T.locks[1][0], T.locks[1][1], T.locks[2][0], T.locks[2][1],
                 T.locks[3][0], T.locks[3][1]);
    lod_SetDetailDensity(T.def.detailDensity);
    polytrn_BuildHeightMips();
    if (!T.mips)
        return;
    loadByteMap(T.def.charMap, "PolyTrn Charmap", &T.charmap, &T.charPitch, &T.charShift);
    loadByteMap(T.def.foliageMap, "PolyTrn Foliagemap", &T.foliagemap, &T.foliagePitch, &T.foliageShift);
    // The tree is built over the pyramid, so it has to follow polytrn_BuildHeightMips.
    polytrn_CreateTree(1024, 64, 0, 0);
    polytrn_BuildShadowHeights();
    if (ownsSimulation)
        loadTileRecords(&T.def);
}

void polytrn_Free()
{
    polytrn_DropTiles();
    // The tree and the stream go before the height data they were set up with.
    polytrn_FreeTree();
    lod_Close();
    for (void** p : {(void**)&T.depth, (void**)&T.shadow, (void**)&T.charmap, (void**)&T.foliagemap,
                     (void**)&T.colorBlock, (void**)&T.mips}) {
        releaseBlock(*p);
        *p = nullptr;
    }
    // These pointed into the T.mips block just released.
    std::memset(T.mipLevel, 0, sizeof T.mipLevel);
    T.charPitch = T.charShift = T.foliagePitch = T.foliageShift = 0;
}

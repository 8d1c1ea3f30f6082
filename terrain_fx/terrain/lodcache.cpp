// The tile geometry cache: decoded LOD tiles in slots of per-level device buffers.
#include "terrain_fx/terrain/lodcache.h"

#include <cstring>

#include "glib2/device/ghw.h"
#include "terrain_fx/terrain/lod.h"

namespace {

float g_density;
int32_t g_slotCap = 12;
int32_t g_requests; // stamps are taken from it; it only grows
uint32_t g_decodes;
TileGeometryCache g_cache[lodcache_Levels];

constexpr uint32_t kEmpty = 0xFFFFFFFFu;
constexpr int32_t kMissingMax = 64;

float clamp01(float d) { return d < 0.0f ? 0.0f : d > 1.0f ? 1.0f : d; }

// The adapter's static-buffer flag: set unless the adapter's settings clear it.
bool staticBuffers()
{
    // Without the entry point, or when the call fails, the answer is true, so the buffers are made
    // static.
    GhwCaps caps{};
    if (!Ghw.GetCaps || Ghw.GetCaps(&caps) != 0)
        return true;
    return caps.notGeforce256 != 0;
}

// Decodes one tile into a slot, vertices first and then strips. The key is written back only once
// everything is in place, so each early return leaves the slot empty and first in line for reuse.
void decodeInto(TileGeometryCache* c, int32_t slot, uint32_t key)
{
    const LodLevel* lv = lod_GetLevel(c->level);
    TileGeometrySlot* s = &c->slots[slot];
    // A slot whose lock or decode fails stays empty, so a later request tries
    // the tile again instead of drawing what the slot held before.
    s->key = kEmpty;
    s->stamp = g_requests;
    s->stripCount = 0;
    // Both counters go up before the locks, so an attempt that ends early is counted too.
    ++c->decoded;
    ++g_decodes;
    // Drops bits 10, 11, 26 and 27, which folds row and column modulo 1024 and keeps the flat bit:
    // row 1030 reads row 6. The slot keeps the unfolded key, because lookups compare whole keys.
    uint32_t tile = key & 0x83FF03FFu;
    uint8_t* vp = nullptr;
    uint32_t vbytes = (uint32_t)c->verticesPerTile * lod_VertexBytes;
    if (c->vb->Lock((uint32_t)slot * vbytes, vbytes, &vp, c->lockFlags) != GPU_OK)
        return;
    int n = lod_ReadVertices(lv, tile, vp, (uint32_t)c->verticesPerTile);
    c->vb->Unlock();
    if (n < 0)
        return;
    int m = lod_BeginStrips(lv, tile);
    if (m < 0)
        return;
    if (m == 0) {
        // With the key set, later updates find the tile and don't decode it again, while
        // lodcache_Fetch returns -1 for its zero strips.
        s->key = key; // held, with nothing to draw
        return;
    }
    m = m > lodcache_MaxStrips ? lodcache_MaxStrips : m;
    uint8_t* ip = nullptr;
    uint32_t ibytes = (uint32_t)c->indicesPerTile * 2;
    if (c->ib->Lock((uint32_t)slot * ibytes, ibytes, &ip, c->lockFlags) != GPU_OK)
        return;
    uint16_t* out = (uint16_t*)ip;
    int32_t written = 0, got = 0;
    for (int k = 0; k < m; ++k) {
        TileGeometryStrip* st = &s->strips[k];
        int32_t count = 0, range = 0, kind = 0;
        if (lod_ReadStrip(out + written, (uint32_t)(c->indicesPerTile - written), &count, &range, &kind) != 0)
            break;
        // Strips lie end to end in the slot's share of the index buffer. With 600 indices per
        // tile, a strip that follows 100 others in slot 2 starts at 1300.
        st->firstIndex = slot * c->indicesPerTile + written;
        st->indexCount = count;
        st->vertexRange = range;
        st->kind = kind;
        written += count;
        ++got;
    }
    c->ib->Unlock();
    if (got < m)
        return; // a strip did not decode: the tile is not kept half made
    s->stripCount = got;
    s->key = key;
}

} // namespace

// Overwrites the buffer pointers without releasing them, so a level that still holds buffers must
// go through lodcache_Release first.
void lodcache_InitLevel(TileGeometryCache* c, int level)
{
    GpuDevice* dev = ghw_GetDevice();
    c->level = level;
    c->verticesPerTile = (int32_t)lod_GetMaxVertices(level);
    c->indicesPerTile = (int32_t)lod_GetMaxIndices(level);
    if (staticBuffers()) {
        c->usage = GPU_USAGE_WRITEONLY;
        c->lockFlags = 0;
    } else {
        c->usage = GPU_USAGE_WRITEONLY | GPU_USAGE_DYNAMIC;
        c->lockFlags = GPU_LOCK_NOOVERWRITE;
    }
    // Three slots at level 0 and four times as many per further level, up to the cap: 3, 12, 44 at
    // full density and 3, 12, 12 at density 0.
    int64_t wanted = 3;
    for (int l = 0; l < level && wanted < g_slotCap; ++l)
        wanted *= 4;
    wanted = wanted > g_slotCap ? g_slotCap : wanted;
    int32_t total = 0, slots = 0;
    // Keeps the level's vertex total below 65535. At 4225 vertices per tile 15 slots fit (63375),
    // and a sixteenth would reach 67600.
    for (int64_t k = 0; k < wanted; ++k)
        if (total + c->verticesPerTile < 65535) {
            ++slots;
            total += c->verticesPerTile;
        }
    c->slotCount = slots;
    for (TileGeometrySlot& s : c->slots)
        s.key = kEmpty;
    c->vb = nullptr;
    c->ib = nullptr;
    // An empty level (no vertices or no indices) makes no buffers and counts as absent.
    if (dev && slots > 0 && c->verticesPerTile > 0 && c->indicesPerTile > 0) {
        if (dev->CreateIndexBuffer((uint32_t)(c->indicesPerTile * slots * 2), c->usage, GPU_FMT_INDEX16,
                                   GPU_POOL_DEFAULT, &c->ib) != GPU_OK)
            c->ib = nullptr;
        if (dev->CreateVertexBuffer((uint32_t)total * lod_VertexBytes, c->usage, lodcache_Fvf, GPU_POOL_DEFAULT,
                                    &c->vb) != GPU_OK)
            c->vb = nullptr;
    }
    c->decoded = 0;
}

void lodcache_Init(float density)
{
    g_density = clamp01(density);
    // At density 1 this gives 44, exactly lodcache_MaxSlots, so the clamp above also keeps slot
    // numbers inside the array.
    g_slotCap = 12 + (int32_t)(32.0f * g_density);
    for (int l = 0; l < lodcache_Levels; ++l)
        if (lod_HasLevel(l))
            lodcache_InitLevel(&g_cache[l], l);
}

void lodcache_Restore() { lodcache_Init(g_density); }

void lodcache_Release()
{
    for (TileGeometryCache& c : g_cache) {
        if (c.vb)
            c.vb->Release();
        if (c.ib)
            c.ib->Release();
        // Zeroed keys equal the valid tile 0, but the slot count is zero as well, so no search
        // looks at them. The density lives outside the records and survives for lodcache_Restore.
        std::memset(&c, 0, sizeof c);
    }
}

// Stamps all resident tiles of the list before decoding any, so that eviction turns to slots not
// asked for in this call first.
void lodcache_Update(TileGeometryCache* c, const uint32_t* keys, int32_t count, int32_t budget)
{
    ++g_requests;
    uint32_t missing[kMissingMax];
    int32_t nMissing = 0;
    for (int32_t k = 0; k < count; ++k) {
        bool found = false;
        for (int32_t s = 0; s < c->slotCount; ++s)
            if (c->slots[s].key == keys[k]) {
                c->slots[s].stamp = g_requests;
                found = true;
                break;
            }
        if (found)
            continue;
        // A key listed twice would otherwise use up two slots and two units of budget. Distinct
        // keys beyond 64 are passed over in this call.
        bool listed = false;
        for (int32_t m = 0; m < nMissing; ++m)
            listed = listed || missing[m] == keys[k];
        if (!listed && nMissing < kMissingMax)
            missing[nMissing++] = keys[k];
    }
    int32_t n = nMissing < budget ? nMissing : budget;
    for (int32_t k = 0; k < n; ++k) {
        if (c->slotCount <= 0)
            return;
        int32_t victim = 0, oldest = -1;
        for (int32_t s = 0; s < c->slotCount; ++s) {
            // With g_requests at 50, stamps 47 and 12 give ages 3 and 38, and the second slot is
            // evicted. Equal ages go to the lowest slot.
            int32_t age = (int32_t)((uint32_t)g_requests - (uint32_t)c->slots[s].stamp);
            if (c->slots[s].key == kEmpty)
                age = 0x7FFFFFFF; // an empty slot is older than any
            if (age > oldest) {
                oldest = age;
                victim = s;
            }
        }
        decodeInto(c, victim, missing[k]);
    }
}

int32_t lodcache_Request(int level, const uint32_t* keys, int32_t count, int32_t budget)
{
    if (level < 0 || level >= lodcache_Levels || !g_cache[level].vb || !g_cache[level].ib)
        return 0;
    TileGeometryCache* c = &g_cache[level];
    // Reset here so that the result covers this call alone.
    c->decoded = 0;
    lodcache_Update(c, keys, count, budget);
    return c->decoded;
}

int32_t lodcache_Fetch(int level, uint32_t key, int32_t strip, TileGeometryRef* out)
{
    if (level < 0 || level >= lodcache_Levels)
        return -1;
    const TileGeometryCache* c = &g_cache[level];
    for (int32_t s = 0; s < c->slotCount; ++s) {
        const TileGeometrySlot& slot = c->slots[s];
        if (slot.key != key)
            continue;
        int32_t m = slot.stripCount;
        if (m <= 0)
            return -1;
        // Spreads the 16 strip numbers evenly over the strips held: with 4 strips, numbers 4 to 7
        // give strip 1. Numbers below 0 count as 0, and those above 15 end at the last strip.
        int32_t k = (int32_t)((int64_t)m * (strip < 0 ? 0 : strip) / 16);
        k = k > m - 1 ? m - 1 : k;
        const TileGeometryStrip& st = slot.strips[k];
        out->vb = c->vb;
        out->ib = c->ib;
        // Matches the offset at which decodeInto locked the slot's vertices.
        out->baseVertex = s * c->verticesPerTile;
        out->vertexRange = st.vertexRange;
        out->firstIndex = st.firstIndex;
        out->indexCount = st.indexCount;
        out->kind = st.kind;
        return 0;
    }
    return -1;
}

const TileGeometryCache* lodcache_GetLevel(int level)
{
    return level >= 0 && level < lodcache_Levels ? &g_cache[level] : nullptr;
}

uint32_t lodcache_GetDecodeCount() { return g_decodes; }

uint32_t lodcache_GetBytes()
{
    uint32_t bytes = 0;
    for (const TileGeometryCache& c : g_cache) {
        if (c.vb)
            bytes += c.vb->length();
        if (c.ib)
            bytes += c.ib->length();
    }
    return bytes;
}

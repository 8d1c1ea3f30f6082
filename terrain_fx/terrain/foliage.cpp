/*
 * Scatters copies of a small model over terrain patches and caches the baked result in GPU
 * buffers. foliage_SetDefs has to come before foliage_Load, which turns each set's model into one
 * triangle list and sizes its buffers through foliage_InitSet. After that foliage_Request bakes
 * the patches that are not resident, with foliage_BuildPatch writing straight into the locked
 * slot, and foliage_GetPatch looks up what the requests left there. The sets share one request
 * counter, g_stamp, by which each set finds its least recently used slot.
 */
#include "terrain_fx/terrain/foliage.h"

#include "glib2/device/ghw.h"
#include "render/models/model.h"
#include "render/world/gsys_draw.h"
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/terrain/polytrn_draw.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kCells = 36; // a 6 x 6 grid of copies a patch
constexpr uint32_t kEmpty = 0xFFFFFFFFu;

// The pointers lead into the loaded model and are not owned here. A set counts as used when model
// is not null, which takeModel sets only after all its checks have passed.
struct FoliageModel {
    ModelRecord* model = nullptr;
    const RenderPart* part = nullptr;
    const PartSection* section = nullptr;
    const uint8_t* vertices = nullptr; // 44-byte model vertices of the first mesh part
    int32_t vertexCount = 0;
    std::vector<uint16_t> indices; // its triangle list
};

// Slot k owns a fixed range of both buffers, starting at k times the set's vertices and indices
// per patch. The counts say how much of that range the patch fills.
struct FoliageSlot {
    uint32_t packed = kEmpty;
    uint32_t stamp = 0;
    int32_t firstIndex = 0, indexCount = 0, vertexCount = 0;
};

struct FoliageSet {
    GpuVertexBuffer* vb = nullptr;
    GpuIndexBuffer* ib = nullptr;
    // Chosen together with the buffers' usage in foliage_InitSet and passed to every later lock.
    uint32_t lockFlags = 0;
    int32_t verticesPerPatch = 0, indicesPerPatch = 0;
    int32_t slotCount = 0;
    FoliageSlot slots[foliage_MaxSlots];
};

FoliageDef g_defs[foliage_Sets];
FoliageModel g_models[foliage_Sets];
FoliageSet g_sets[foliage_Sets];
uint32_t g_stamp = 0;
uint32_t g_tintSun = 0, g_tintAmbient = 0;
// Neutral until the map's lighting is handed over: the foliage shows its own colours.
constexpr float kNeutralTint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
float g_tint[4] = {1.0f, 1.0f, 1.0f, 1.0f};

uint32_t rotl(uint32_t v, uint32_t n)
{
    // A count of 0 is returned unshifted, because a right shift by 32 would be undefined.
    n &= 31;
    return n ? (v << n) | (v >> (32 - n)) : v;
}

// Holds no state beyond one word, so the same seed repeats the same series; each draw is the low
// 16 bits, 0 to 65535.
struct Generator {
    uint32_t state;
    int32_t next()
    {
        state = rotl(rotl(state, 11) + state, 4) ^ 1u;
        return int32_t(state & 0xFFFF);
    }
};

bool validSet(int32_t s) { return s >= 0 && s < foliage_Sets; }

// The adapter's static-buffer flag, as the terrain's other caches read it.
bool staticBuffers()
{
    GhwCaps caps{};
    if (!Ghw.GetCaps || Ghw.GetCaps(&caps) != 0)
        return true;
    return caps.notGeforce256 != 0;
}

void releaseSet(FoliageSet& s)
{
    if (s.vb)
        s.vb->Release();
    if (s.ib)
        s.ib->Release();
    s = FoliageSet{};
}

// The model's first mesh part, as one triangle list over its own vertices: the
// batches of the first LOD that share the first batch's material (a tuft made
// of several shapes keeps all of them). False when the part is missing or an
// index leaves the model's vertices.
bool takeModel(FoliageModel& fm, ModelRecord* m)
{
    fm = FoliageModel{};
    // The vertices are copied as whole 44-byte records later, so a model with another vertex size
    // is refused here.
    if (!m || !m->header.vertices || model_VertexBytes(int32_t(m->kind)) != foliage_VertexBytes)
        return false;
    const RenderPart* part = m->header.parts[0];
    if (!part || part->batchCount < 1 || !part->batches)
        return false;
    const PartSection* section = part->batches[0].material;
    // This first pass checks the matching batches and finds the vertex range they span together.
    // The second pass needs the final lo to rebase its indices.
    int64_t lo = INT64_MAX, hi = 0;
    for (int32_t bi = 0; bi < part->batchCount; ++bi) {
        const IndexBatch& b = part->batches[bi];
        if (b.material != section)
            continue;
        if (b.baseVertex < 0 || b.vertexSpan < 1 || int64_t(b.baseVertex) + b.vertexSpan > m->header.vertexCount ||
            int64_t(b.indexOffset) + int64_t(b.indexCount) * 2 > int64_t(part->blobSize))
            return false;
        lo = std::min<int64_t>(lo, b.baseVertex);
        hi = std::max<int64_t>(hi, int64_t(b.baseVertex) + b.vertexSpan);
    }
    for (int32_t bi = 0; bi < part->batchCount; ++bi) {
        const IndexBatch& b = part->batches[bi];
        if (b.material != section)
            continue;
        const uint8_t* raw = part->blob + b.indexOffset;
        std::vector<uint16_t> src(b.indexCount);
        for (uint32_t i = 0; i < b.indexCount; ++i) {
            const uint32_t v = uint32_t(raw[2 * i] | raw[2 * i + 1] << 8);
            if (v >= uint32_t(b.vertexSpan))
                return false;
            // Batch indices count from the batch's own base vertex; here they are moved to count
            // from lo. With batches based at 10 and 30, lo is 10 and index 3 of the second batch
            // becomes 23.
            src[i] = uint16_t(v + uint32_t(b.baseVertex - lo));
        }
        if (b.primitive == 0) {
            // An incomplete last triangle is dropped: 7 indices give 6.
            fm.indices.insert(fm.indices.end(), src.begin(), src.begin() + (src.size() / 3) * 3);
            continue;
        }
        // A strip becomes a list: every second triangle turned back, degenerate ones left out.
        for (size_t t = 0; t + 2 < src.size(); ++t) {
            // The strip 0 1 2 3 gives 0 1 2 and then 3 2 1. The turn depends on t, so a degenerate
            // triangle that is left out still counts for the ones after it.
            uint16_t a = src[t], c = src[t + 1], e = src[t + 2];
            if (t & 1)
                std::swap(a, e);
            if (a == c || c == e || a == e)
                continue;
            fm.indices.insert(fm.indices.end(), {a, c, e});
        }
    }
    // A range above 65535 would not fit the 16-bit indices stored above, so the model is refused.
    if (fm.indices.empty() || hi - lo > 65535)
        return false;
    fm.model = m;
    fm.part = part;
    fm.section = section;
    fm.vertices = m->header.vertices + size_t(lo) * foliage_VertexBytes;
    fm.vertexCount = int32_t(hi - lo);
    return true;
}

// Four colour-map texels averaged per channel, high and low nibbles apart so
// that no channel carries into the next.
uint32_t averageColour(const uint32_t t[4], uint32_t* alpha)
{
    uint32_t hi = 0, lo = 0, a = 0;
    for (int k = 0; k < 4; ++k) {
        // Four nibbles add up to at most 60, which fits the byte each sum has to itself. The
        // division by 4 is then a shift, with the bits that slide in from the neighbour masked
        // off.
        hi += (t[k] >> 4) & 0x0F0F0Fu;
        lo += t[k] & 0x0F0F0Fu;
        a += t[k] >> 24;
    }
    *alpha = a / 4;
    return (((hi >> 2) & 0x0F0F0Fu) << 4) | ((lo >> 2) & 0x0F0F0Fu);
}

// Modes 0 to 2 derive the colour from four colour-map texels half a unit around the point, and a
// higher mode gives plain white. The row is negated for the colour map, as it is for the density
// lookup in foliage_BuildPatch.
uint32_t vertexColour(uint32_t mode, float u, float w)
{
    if (mode > 2)
        return 0xFFFFFFFFu;
    uint32_t t[4];
    int k = 0;
    for (float du : {-0.5f, 0.5f})
        for (float dw : {-0.5f, 0.5f})
            t[k++] =
                polytrn_GetColor(Fixed16(std::lround((u + du) * 65536.0f)), Fixed16(std::lround(-(w + dw) * 65536.0f)));
    uint32_t alpha = 0;
    const uint32_t avg = averageColour(t, &alpha);
    if (mode == 0)
        return avg;
    // Half the average plus 0x40 keeps each channel between 0x40 and 0xBF, so no channel can carry
    // into the next.
    if (mode == 1)
        return 0xFF000000u + ((avg >> 1) & 0x7F7F7Fu) + 0x404040u;
    // The averaged alpha is spread as grey: 0x80 gives 0xFF808080.
    return 0xFF000000u | alpha * 0x010101u;
}

bool matches(const FoliageDef& d, int v)
{
    // Density 0 means nothing grows, so entries of 0 in the match list have no effect.
    if (v == 0)
        return false;
    for (uint8_t m : d.match)
        if (m == v)
            return true;
    return false;
}

} // namespace

void foliage_SetDefs(const FoliageDef* defs)
{
    for (int s = 0; s < foliage_Sets; ++s)
        g_defs[s] = defs ? defs[s] : FoliageDef{};
    g_tintSun = g_tintAmbient = 0;
    std::memcpy(g_tint, kNeutralTint, sizeof g_tint);
}

void foliage_Load()
{
    for (int s = 0; s < foliage_Sets; ++s) {
        g_models[s] = FoliageModel{};
        if (!g_defs[s].graphic[0])
            continue;
        model_SetLoadFlags(0x40000, 0x30000F);
        int32_t loaded = 0;
        // A failed load leaves the set unused, and the loop goes on with the next one.
        takeModel(g_models[s], model_Load(g_defs[s].graphic, &loaded));
    }
    model_SetLoadFlags(0, 0);
    for (int s = 0; s < foliage_Sets; ++s)
        foliage_InitSet(s);
}

int32_t foliage_CountSlots(int32_t verticesPerPatch)
{
    if (verticesPerPatch < 1)
        return 0;
    int32_t slots = 0;
    int64_t total = 0;
    // A 100-vertex model takes 3600 vertices a patch, so 18 slots use 64800 and a 19th would pass
    // the limit. The limit itself is excluded: the total stays at 65534 or less.
    while (slots < foliage_MaxSlots && total + verticesPerPatch < 65535) {
        total += verticesPerPatch;
        ++slots;
    }
    return slots;
}

void foliage_InitSet(int32_t set)
{
    if (!validSet(set))
        return;
    FoliageSet& s = g_sets[set];
    // Releasing first makes a repeated call harmless to the old buffers and empties the slots, so
    // that no slot claims a patch the new buffers do not hold.
    releaseSet(s);
    const FoliageModel& fm = g_models[set];
    if (!fm.model)
        return;
    s.verticesPerPatch = fm.vertexCount * kCells;
    s.indicesPerPatch = int32_t(fm.indices.size()) * kCells;
    s.slotCount = foliage_CountSlots(s.verticesPerPatch);
    GpuDevice* dev = ghw_GetDevice();
    // A model of 1821 vertices or more gets no slot: no buffers, nothing to draw.
    if (!dev || s.slotCount == 0)
        return;
    const bool still = staticBuffers();
    const uint32_t usage = GPU_USAGE_WRITEONLY | (still ? 0u : GPU_USAGE_DYNAMIC);
    s.lockFlags = still ? 0u : GPU_LOCK_NOOVERWRITE;
    if (dev->CreateIndexBuffer(uint32_t(s.indicesPerPatch) * uint32_t(s.slotCount) * 2, usage, GPU_FMT_INDEX16,
                               GPU_POOL_DEFAULT, &s.ib) != GPU_OK ||
        dev->CreateVertexBuffer(uint32_t(s.verticesPerPatch) * uint32_t(s.slotCount) * foliage_VertexBytes, usage,
                                foliage_Fvf, GPU_POOL_DEFAULT, &s.vb) != GPU_OK) {
        // Both buffers exist or neither does: an index buffer made before the vertex buffer failed
        // is given back. The slot count stays set, which is why users of the set test the buffer
        // pointers too.
        if (s.ib)
            s.ib->Release();
        s.ib = s.vb = nullptr;
    }
}

void foliage_ReleaseBuffers()
{
    for (FoliageSet& s : g_sets)
        releaseSet(s);
}

void foliage_RestoreBuffers()
{
    // The models are still held, so only the buffers are made again. They start empty and fill
    // through later requests.
    for (int s = 0; s < foliage_Sets; ++s)
        foliage_InitSet(s);
}

// The caller's vertex and index memory is only written, never read back, since foliage_Request
// passes locked write-only buffers.
void foliage_BuildPatch(int32_t set, uint32_t packed, uint8_t* vertices, uint16_t* indices, int32_t* vertexCount,
                        int32_t* indexCount)
{
    *vertexCount = *indexCount = 0;
    if (!validSet(set) || !g_models[set].model || (packed & 0x80000000u))
        return;
    const FoliageDef& def = g_defs[set];
    const FoliageModel& fm = g_models[set];
    // Bits 0 to 9 are the row and 10 to 14 its sector, bits 16 to 25 the column and 26 to 30 its
    // sector. A set bit 31 marks a flat patch, turned away above.
    const uint32_t p = packed & 0x7FFFFFFFu;
    const int32_t R = int32_t(p & 1023), K = int32_t((p >> 16) & 1023);
    // World row and column of the patch: 512 units a sector.
    const int64_t worldRow = int64_t((p >> 10) & 31) * 512 + (R & 511);
    const int64_t worldCol = int64_t((p >> 26) & 31) * 512 + (K & 511);
    // The seed comes from the coordinate alone. The set is not part of it, so different sets try
    // the same spots and turns in a patch.
    Generator gen{rotl(0xA55B1EEDu, p & 31) + p};
    int32_t copies = 0;
    for (int32_t n = 0; n < kCells; ++n) {
        // All three draws are made before the cell can be skipped; otherwise a skipped cell would
        // shift every copy after it.
        const int32_t r1 = gen.next(), r2 = gen.next(), r3 = gen.next();
        // Each cell is 2.6 units apart with up to 1.8 units of scatter, so copies start between 1
        // and 15.8 and stay inside the 16-unit patch. Cell 8 is column 2 of row 1: a runs from 6.2
        // to 8.0 and b from 3.6 to 5.4.
        const float a = 1.0f + 2.6f * float(n % 6) + float(r1) * 1.8f / 65536.0f;
        const float b = 1.0f + 2.6f * float(n / 6) + float(r2) * 1.8f / 65536.0f;
        const float turn = float(r3) * 6.28318530718f / 65536.0f;
        // Unless bit 0 of attrib is set, a copy within 2 units of a tile record is left out. The
        // sum is made in double, because world positions up to 16384 units with 16 fraction bits
        // exceed a float's precision.
        if (!(def.attrib & 1) &&
            polytrn_HasTileRecordNear(Fixed16(std::llround((double(worldCol) + a) * 65536.0)),
                                      Fixed16(std::llround((double(worldRow) + b) * 65536.0)), 2 * 65536))
            continue;
        const int v = polytrn_GetFoliageDensity(Fixed16(std::lround((float(K) + a) * 65536.0f)),
                                                Fixed16(std::lround(-(float(R) + b) * 65536.0f)));
        if (!matches(def, v))
            continue;
        const float c = std::cos(turn), s = std::sin(turn);
        // Placed by the number of copies kept, not by cell, so skipped cells leave no gap.
        uint8_t* out = vertices + size_t(copies) * size_t(fm.vertexCount) * foliage_VertexBytes;
        for (int32_t i = 0; i < fm.vertexCount; ++i) {
            const uint8_t* src = fm.vertices + size_t(i) * foliage_VertexBytes;
            float m[3];
            std::memcpy(m, src, sizeof m);
            // Turns the vertex about the vertical axis and moves it to the copy's place. The
            // ground height is then read for each vertex rather than once per copy, so the copy
            // follows a slope.
            const float u = c * m[0] - s * m[2] + a;
            const float w = s * m[0] + c * m[2] + b;
            const float height = float(polytrn_GetArrayHeight(Fixed16(std::lround((float(K) + u) * 65536.0f)),
                                                              Fixed16(std::lround((float(R) + w) * 65536.0f)))) /
                    65536.0f +
                m[1] * 0.5f; // the model stands at half its height
            // The row goes into x and the column into z, both counted within the 512-unit sector:
            // row 528 becomes 16.
            const float pos[3] = {float(R & 511) + w, height, float(K & 511) + u};
            const uint32_t colour =
                vertexColour(m[1] <= 0.125f ? def.colorLower : def.colorUpper, float(K) + u, float(R) + w);
            uint8_t* dst = out + size_t(i) * foliage_VertexBytes;
            // The whole record is copied first and the new position and colour written over it, so
            // this order matters.
            std::memcpy(dst, src, foliage_VertexBytes); // normal and both coordinate pairs
            std::memcpy(dst, pos, sizeof pos);
            std::memcpy(dst + 24, &colour, 4);
        }
        ++copies;
    }
    const int32_t ni = int32_t(fm.indices.size());
    // Indices count from the patch's first vertex, and the slot's base vertex is added when
    // drawing. With a 20-vertex model, index 3 of copy 2 becomes 43.
    for (int32_t k = 0; k < copies; ++k)
        for (int32_t i = 0; i < ni; ++i)
            indices[k * ni + i] = uint16_t(fm.indices[size_t(i)] + k * fm.vertexCount);
    *vertexCount = fm.vertexCount * copies;
    *indexCount = ni * copies;
}

void foliage_Request(int32_t set, const uint32_t* packed, int32_t count)
{
    // Advanced before any check, so each call starts a new age. Slots stamped with this value were
    // used by the current request.
    ++g_stamp;
    if (!validSet(set) || !packed || count < 1)
        return;
    FoliageSet& s = g_sets[set];
    // No buffers or no slot (a model too big for one): nothing to make resident.
    if (!g_models[set].model || !s.vb || !s.ib || s.slotCount < 1)
        return;
    uint32_t missing[foliage_MaxMissing];
    int32_t missingCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        bool held = false;
        for (int32_t k = 0; k < s.slotCount; ++k)
            if (s.slots[k].packed == packed[i]) {
                s.slots[k].stamp = g_stamp;
                held = true;
            }
        if (held)
            continue;
        // A patch listed twice by the caller is built once.
        bool listed = false;
        for (int32_t m = 0; m < missingCount; ++m)
            listed = listed || missing[m] == packed[i];
        // Past 64 a patch waits for a later request.
        if (!listed && missingCount < foliage_MaxMissing)
            missing[missingCount++] = packed[i];
    }
    // Each missing patch takes the slot with the greatest age. A slot never filled still has stamp
    // 0 and so counts as the oldest, which fills empty slots before resident patches are replaced.
    for (int32_t m = 0; m < missingCount; ++m) {
        int32_t best = 0;
        uint32_t bestAge = 0;
        for (int32_t k = 0; k < s.slotCount; ++k) {
            // Unsigned subtraction stays right when the counter wraps: a stamp of 0xFFFFFFFF at
            // counter 2 has age 3.
            const uint32_t age = g_stamp - s.slots[k].stamp;
            if (age > bestAge) {
                bestAge = age;
                best = k;
            }
        }
        FoliageSlot& slot = s.slots[best];
        uint8_t* vp = nullptr;
        uint8_t* ip = nullptr;
        const uint32_t vbytes = uint32_t(s.verticesPerPatch) * foliage_VertexBytes;
        const uint32_t ibytes = uint32_t(s.indicesPerPatch) * 2;
        bool built = false;
        if (s.vb->Lock(uint32_t(best) * vbytes, vbytes, &vp, s.lockFlags) == GPU_OK && vp) {
            if (s.ib->Lock(uint32_t(best) * ibytes, ibytes, &ip, s.lockFlags) == GPU_OK && ip) {
                foliage_BuildPatch(set, missing[m], vp, reinterpret_cast<uint16_t*>(ip), &slot.vertexCount,
                                   &slot.indexCount);
                slot.firstIndex = best * s.indicesPerPatch;
                // Set even when the patch came out with no copies. The bare patch then stays
                // resident and is not built again on every request.
                built = true;
                s.ib->Unlock();
            }
            s.vb->Unlock();
        }
        // A slot whose lock failed holds nothing: the patch is tried again next time.
        slot.packed = built ? missing[m] : kEmpty;
        // Stamped after a failed lock as well, so the next missing patch prefers an older slot to
        // this one.
        slot.stamp = g_stamp;
    }
}

// Does not renew the slot's stamp; only foliage_Request keeps a patch from ageing. A resident
// patch may have an index count of 0.
int32_t foliage_GetPatch(int32_t set, uint32_t packed, FoliagePatchRef* out)
{
    if (!validSet(set) || !out || !g_models[set].model)
        return -1;
    const FoliageSet& s = g_sets[set];
    if (!s.vb || !s.ib)
        return -1;
    for (int32_t k = 0; k < s.slotCount; ++k) {
        const FoliageSlot& slot = s.slots[k];
        if (slot.packed != packed)
            continue;
        *out =
            FoliagePatchRef{s.vb, s.ib, k * s.verticesPerPatch, slot.vertexCount, slot.firstIndex, slot.indexCount, 0};
        if (g_models[set].section)
            gsys_SelectPartMaterial(g_models[set].part, g_models[set].section, 0);
        return 0;
    }
    return -1;
}

void foliage_UpdateTint(uint32_t sun, uint32_t ambient)
{
    g_tintSun = sun & 0xFFFFFF;
    g_tintAmbient = ambient & 0xFFFFFF;
    polytrn_LightingFrom(g_tintSun, g_tintAmbient, g_tint);
}

// Points at the live tint, so a later foliage_UpdateTint or foliage_SetDefs changes what the
// caller sees through it.
const float* foliage_GetTintColour() { return g_tint; }

void foliage_GetTint(uint32_t* sun, uint32_t* ambient)
{
    *sun = g_tintSun;
    *ambient = g_tintAmbient;
}

int32_t foliage_ModelVertexCount(int32_t set) { return validSet(set) ? g_models[set].vertexCount : 0; }
int32_t foliage_ModelIndexCount(int32_t set) { return validSet(set) ? int32_t(g_models[set].indices.size()) : 0; }
int32_t foliage_SlotCount(int32_t set) { return validSet(set) ? g_sets[set].slotCount : 0; }
// Set before the slot count is tested, so a model too big for a slot still reports its size per
// patch here.
int32_t foliage_VerticesPerPatch(int32_t set) { return validSet(set) ? g_sets[set].verticesPerPatch : 0; }
int32_t foliage_IndicesPerPatch(int32_t set) { return validSet(set) ? g_sets[set].indicesPerPatch : 0; }

// The LOD storage stream: bit reader, index pass and the three decoders.
#include "terrain_fx/terrain/lod.h"

#include <cstring>

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/errqueue.h"
#include "foundation/text/errlog.h"

namespace {

// The one loaded stream and its index. The block is owned here and released by freeBlock, while
// heights belongs to the caller of lod_Open. The level table holds byte offsets into the block, so
// both are dropped together.
struct LodState {
    uint8_t* block; // "LodStorageStream", the whole file
    uint32_t size;
    uint16_t* heights;
    uint32_t arraySize;
    int levels; // to read, from lod_Open
    int32_t locks[4][2];
    float detailScale = 0.125f;
    uint32_t groupSize; // K of the tile whose strips are being read
    uint32_t stripsLeft;
    LodLevel level[lod_MaxLevels];
};

LodState S;
// The one reader shared by the index pass and the decoders. lod_ReadVertices moves it, so that
// call must not come between lod_BeginStrips and the last lod_ReadStrip of a tile.
BitStream g_bits;

// Returns the next n bits, lowest bit first, without moving on. It expects n of at most 16, so
// three bytes are enough: 12 bits from bit 5 end at bit 17 and touch three bytes.
uint32_t bits_TailRead(BitStream* bs, uint32_t n)
{
    if (n == 0)
        return 0;
    uint32_t bytes = (bs->bit + n + 7) >> 3;
    // The position is compared with the size before the subtraction, which could otherwise wrap.
    // Once overrun is set, further reads of one bit or more return 0.
    if (bs->overrun || bs->position > bs->size || bytes > bs->size - bs->position) {
        bs->overrun = 1;
        return 0;
    }
    uint32_t word = 0;
    for (uint32_t k = 0; k < bytes; ++k)
        word |= (uint32_t)bs->buffer[bs->position + k] << (8 * k);
    return (word >> bs->bit) & ((1u << n) - 1);
}

// The record of the tile at packed in the level, or false when it has none.
bool findRecord(const LodLevel* lv, uint32_t packed, uint32_t* record, uint32_t* strips)
{
    if (!lv || !lv->tileCount || !lv->tileSize || !S.block)
        return false;
    uint32_t r0 = packed & 0xFFF, c0 = (packed >> 16) & 0xFFF;
    uint32_t perSide = 1024 / lv->tileSize;
    // With tiles of 256, row 300 and column 600 lie in tile row 1 and column 2, which is tile 4 x
    // 1 + 2 = 6.
    uint32_t rowTile = r0 / lv->tileSize, colTile = c0 / lv->tileSize;
    if (rowTile >= perSide || colTile >= perSide)
        return false;
    // A shared level has one record, which serves every tile position.
    uint32_t tile = lv->shared ? 0 : perSide * rowTile + colTile;
    if (tile >= lv->tileCount || tile >= (uint32_t)lod_MaxTiles)
        return false;
    *record = lv->recordOffset[tile];
    *strips = lv->stripOffset[tile];
    // The strip offset may equal the size: a last tile without strips ends exactly there.
    return *record < S.size && *strips <= S.size;
}

void clearLevels()
{
    std::memset(S.level, 0, sizeof S.level);
    S.stripsLeft = 0;
    S.groupSize = 0;
}

void freeBlock()
{
    if (S.block)
        mem_FreeMem(S.block);
    S.block = nullptr;
    S.size = 0;
    // The shared reader pointed into the freed block, so it is detached as well.
    bits_Attach(&g_bits, nullptr, 0);
}

// One tile record of the index pass; false when it does not fit the stream.
bool indexTile(BitStream* bs, LodLevel* lv, uint32_t tile, uint32_t* vertices, uint32_t* indices, uint32_t* shared)
{
    bits_Align4(bs);
    if (bs->overrun || bs->position >= bs->size)
        return false;
    lv->recordOffset[tile] = bs->position;
    // The record's head is 56 bits: 20 skipped, then vertex count, bits per coordinate, strip
    // count, shared flag and group size. The vertex pairs start right after it, 7 bytes in.
    bits_Skip(bs, 20);
    uint32_t n = bits_Read(bs, 16), w = bits_Read(bs, 4), m = bits_Read(bs, 7);
    *shared = bits_Read(bs, 1);
    uint32_t k = bits_Read(bs, 8);
    uint64_t vertexBits = (uint64_t)n * 2 * w;
    if (bs->overrun || vertexBits > (uint64_t)bits_Left(bs) * 8)
        return false;
    // Steps over the vertices without decoding them. 100 vertices of 8-bit pairs take 200 bytes,
    // so they end 207 bytes into the record and the strips start at 208.
    bits_Seek(bs, bs->position + (uint32_t)((bs->bit + vertexBits) >> 3), (uint32_t)((bs->bit + vertexBits) & 7));
    bits_Align4(bs);
    if (bs->overrun)
        return false;
    lv->stripOffset[tile] = bs->position;
    uint32_t total = 0;
    for (uint32_t s = 0; s < m; ++s) {
        bits_AlignByte(bs);
        uint32_t count = bits_Read(bs, 16), range = bits_Read(bs, 15);
        bits_Skip(bs, 1);
        // A strip may use no vertex the tile does not have, and groups of 0 never end.
        if (range > n || (count && k == 0))
            return false;
        // Indices come in groups of k, each with its own width and base; a count of 20 with groups
        // of 8 is read as 8, 8 and 4.
        for (uint32_t left = count; left > 0 && !bs->overrun;) {
            uint32_t g = left < k ? left : k;
            uint32_t width = bits_Read(bs, 4), base = bits_Read(bs, 12);
            // Every index is checked here once, at load time. lod_ReadStrip relies on this and
            // does not compare indices with the range again.
            for (uint32_t v = 0; v < g; ++v)
                if (((base + bits_Read(bs, width)) & 0xFFFF) >= range)
                    return false;
            left -= g;
        }
        if (bs->overrun)
            return false;
        total += count;
    }
    *vertices = n;
    *indices = total;
    return true;
}

bool indexStream()
{
    BitStream* bs = &g_bits;
    bits_Attach(bs, S.block, S.size);
    bits_Seek(bs, lod_HeaderBytes, 0);
    if (S.size < lod_HeaderBytes)
        return false;
    // A "CPT0" stream has its tile records right after the header. Other streams are searched for
    // tags at 4-byte steps until "POLY", and unknown words are passed over.
    if (std::memcmp(S.block, "CPT0", 4) == 0) {
        bits_Align4(bs);
    } else {
        for (;;) {
            bits_Align4(bs);
            uint8_t tag[4];
            bits_ReadBytes(bs, tag, 4);
            if (bs->overrun)
                return false; // no "POLY" before the end
            if (std::memcmp(tag, "DPTH", 4) == 0) {
                // 0x200000 bytes are 1024 x 1024 samples of two bytes, low byte first. They are
                // stepped over even when the caller gave no height array.
                if (bits_Left(bs) < 0x200000u)
                    return false;
                const uint8_t* p = S.block + bs->position;
                if (S.heights)
                    for (uint32_t k = 0; k < 1024u * 1024u; ++k)
                        S.heights[k] = (uint16_t)(p[2 * k] | p[2 * k + 1] << 8);
                bits_Seek(bs, bs->position + 0x200000u, 0);
            } else if (std::memcmp(tag, "POLY", 4) == 0) {
                break;
            }
        }
    }
    int stored = S.block[6] | S.block[7] << 8;
    int levels = S.levels < stored ? S.levels : stored;
    for (int l = 0; l < levels; ++l) {
        // Each level halves the tile size: level 0 is one tile of 1024, level 3 has 8 x 8 = 64
        // tiles of 128.
        uint32_t size = 1024u >> l, perSide = 1024u / size, tiles = perSide * perSide;
        if (tiles > (uint32_t)lod_MaxTiles)
            break; // finer levels than the records can index are not read
        LodLevel* lv = &S.level[l];
        uint32_t shared = 0;
        // The records follow one another with no table of offsets, so each tile has to be walked
        // to its end to find the next.
        for (uint32_t t = 0; t < tiles; ++t) {
            uint32_t n = 0, total = 0;
            if (!indexTile(bs, lv, t, &n, &total, &shared))
                return false;
            lv->maxVertices = n > lv->maxVertices ? n : lv->maxVertices;
            lv->maxIndices = total > lv->maxIndices ? total : lv->maxIndices;
            // A shared record stands for the whole level, and the next record in the stream
            // belongs to the next level.
            if (shared)
                break;
        }
        lv->tileSize = size;
        // Set last, since a tile count other than 0 is what makes lod_HasLevel and findRecord
        // accept the level.
        lv->tileCount = tiles;
        lv->shared = shared;
    }
    return true;
}

} // namespace

int bits_Init(BitStream* bs, uint32_t size)
{
    // The old buffer is looked at first, so the stream must be zeroed or already in use when it is
    // passed in.
    if (bs->owns && bs->buffer)
        mem_FreeMem(const_cast<uint8_t*>(bs->buffer));
    std::memset(bs, 0, sizeof *bs);
    if (!size)
        return 0;
    uint8_t* p = (uint8_t*)mem_GetMemEx(size, 4, 0, "BitStream");
    if (!p)
        return -1;
    p[0] = 0;
    bs->buffer = p;
    bs->size = size;
    bs->owns = 1;
    return 0;
}

// The new buffer is borrowed, and only an old one owned by the stream is freed. Position and bit
// stay as they were, so a bits_Seek has to follow before reading.
void bits_Attach(BitStream* bs, const uint8_t* buffer, uint32_t size)
{
    if (bs->owns && bs->buffer)
        mem_FreeMem(const_cast<uint8_t*>(bs->buffer));
    bs->buffer = buffer;
    bs->size = buffer ? size : 0;
    bs->owns = 0;
    bs->overrun = 0;
}

void bits_Seek(BitStream* bs, uint32_t position, uint32_t bit)
{
    if (bit >= 9) {
        position += bit / 8;
        bit %= 8;
    }
    bs->position = position;
    bs->bit = bit;
    // Worked out anew, so seeking back into the stream clears an earlier overrun. The very end
    // with bit 0 is a legal place to stand.
    bs->overrun = position > bs->size || (position == bs->size && bit) ? 1 : 0;
}

void bits_Tell(const BitStream* bs, uint32_t* position, uint32_t* bit)
{
    *position = bs->position;
    *bit = bs->bit;
}

uint32_t bits_Read(BitStream* bs, uint32_t n)
{
    n = n > 16 ? 16 : n;
    uint32_t v = bits_TailRead(bs, n);
    bs->width = n;
    bs->mask = (1u << n) - 1;
    if (bs->overrun)
        return 0;
    // From bit 6, reading 7 bits moves one byte on and leaves bit 5. After an overrun the position
    // does not move.
    bs->bit += n;
    bs->position += bs->bit >> 3;
    bs->bit &= 7;
    return v;
}

void bits_Skip(BitStream* bs, uint32_t n)
{
    // Skips through bits_Read so that the end of the stream is checked; 40 bits go as 16, 16 and
    // 8.
    while (n > 16) {
        bits_Read(bs, 16);
        n -= 16;
    }
    bits_Read(bs, n);
}

void bits_AlignByte(BitStream* bs)
{
    if (bs->bit) {
        bs->bit = 0;
        bs->position++;
        if (bs->position > bs->size)
            bs->overrun = 1;
    }
}

void bits_Align4(BitStream* bs)
{
    bits_AlignByte(bs);
    // Rounds up to a multiple of 4 from the buffer's start: 13 becomes 16, and 16 stays.
    bs->position = (bs->position + 3) & ~3u;
    if (bs->position > bs->size)
        bs->overrun = 1;
}

void bits_ReadBytes(BitStream* bs, uint8_t* out, uint32_t n)
{
    bits_AlignByte(bs);
    // All or nothing: on a short stream out is left unwritten, so the caller must test overrun
    // before using it.
    if (bs->overrun || bits_Left(bs) < n) {
        bs->overrun = 1;
        return;
    }
    std::memcpy(out, bs->buffer + bs->position, n);
    bs->position += n;
}

// Counts whole bytes from the position, including one that is already partly read.
uint32_t bits_Left(const BitStream* bs) { return bs->position < bs->size ? bs->size - bs->position : 0; }

int lod_Open(uint32_t size, uint32_t smallest, uint16_t* heights, const char* name)
{
    S.heights = heights;
    S.arraySize = size;
    int levels = 0;
    // Size 1024 with smallest 128 counts 1024, 512, 256 and 128, four levels, as far as
    // lod_MaxLevels allows. A smallest of 0 gives no levels.
    for (uint32_t s = size; smallest && s >= smallest && levels < lod_MaxLevels; s >>= 1)
        ++levels;
    S.levels = levels;
    return lod_ReadStream(name);
}

int lod_ReadStreamBytes(const uint8_t* data, uint32_t size)
{
    freeBlock();
    clearLevels();
    S.block = (uint8_t*)mem_GetMemEx(size ? size : 1, 4, 0, "LodStorageStream");
    if (!S.block)
        return LOD_DAMAGED;
    if (size)
        std::memcpy(S.block, data, size);
    // The data has been copied, so the caller keeps its own buffer and may free it after the call.
    S.size = size;
    if (indexStream())
        return LOD_OK;
    // A stream that fails partway leaves no levels behind, not even those already indexed.
    freeBlock();
    clearLevels();
    return LOD_DAMAGED;
}

int lod_ReadStream(const char* name)
{
    // The old stream goes first, so even a missing file leaves nothing loaded.
    freeBlock();
    clearLevels();
    if (!name || !name[0] || !file_Exists(name))
        return LOD_MISSING;
    uint8_t* data = (uint8_t*)file_LoadFileEx(name);
    if (!data) {
        err_Queue(ERR_MEMORY, "Polytrn", "polydata");
        return LOD_DAMAGED;
    }
    int r = lod_ReadStreamBytes(data, file_GetLastSize());
    mem_FreeMem(data);
    if (r == LOD_DAMAGED) {
        errlog_Printf("lod_ReadStream(): %s is damaged", name);
        err_Queue(lod_ErrDamaged, "Polytrn", "damaged polydata");
    }
    return r;
}

void lod_SetLocks(int32_t topLeftX, int32_t topLeftY, int32_t topRightX, int32_t topRightY, int32_t bottomLeftX,
                  int32_t bottomLeftY, int32_t bottomRightX, int32_t bottomRightY)
{
    // The order has to match the quadrant number in lod_ReadVertices: 1 for the right half plus 2
    // for the lower half.
    const int32_t v[4][2] = {
        {topLeftX, topLeftY}, {topRightX, topRightY}, {bottomLeftX, bottomLeftY}, {bottomRightX, bottomRightY}};
    std::memcpy(S.locks, v, sizeof v);
}

// The factor is 1/512, so a density of 64 gives the default scale of 0.125.
void lod_SetDetailDensity(int32_t density) { S.detailScale = (float)density * 0.001953125f; }

float lod_GetDetailScale() { return S.detailScale; }

int lod_HasLevel(int level) { return level >= 0 && level < lod_MaxLevels && S.level[level].tileCount != 0; }

// Returns the entry even for a level that was not read; the decoders refuse it because its tile
// count is 0.
const LodLevel* lod_GetLevel(int level) { return level >= 0 && level < lod_MaxLevels ? &S.level[level] : nullptr; }

uint32_t lod_GetMaxVertices(int level) { return lod_HasLevel(level) ? S.level[level].maxVertices : 0; }

uint32_t lod_GetMaxIndices(int level) { return lod_HasLevel(level) ? S.level[level].maxIndices : 0; }

int lod_ReadVertices(const LodLevel* level, uint32_t packed, uint8_t* out, uint32_t capacity)
{
    uint32_t record = 0, strips = 0;
    if (!findRecord(level, packed, &record, &strips) || !S.heights)
        return -1;
    BitStream* bs = &g_bits;
    bits_Seek(bs, record, 0);
    bits_Skip(bs, 20);
    uint32_t n = bits_Read(bs, 16), w = bits_Read(bs, 4);
    bits_Skip(bs, 16);
    // Checked before the first write. lod_GetMaxVertices gives a capacity that suits every tile of
    // the level.
    if (bs->overrun || n > capacity)
        return -1;
    uint32_t r0 = packed & 0xFFF, c0 = (packed >> 16) & 0xFFF;
    // The lock pair of the quadrant holding the tile's first sample.
    int q = (c0 >= 512 ? 1 : 0) + (r0 >= 512 ? 2 : 0);
    // A lock keeps samples inside their 512 half. Column 448 with u 64 reaches 512: locked it
    // wraps to 0, unlocked it stays 512. Column 960 with u 64 wraps to 512 when locked and to 0
    // when not.
    uint32_t colMask = S.locks[q][0] ? 511 : 1023, colBase = S.locks[q][0] ? (c0 & 512) : 0;
    uint32_t rowMask = S.locks[q][1] ? 511 : 1023, rowBase = S.locks[q][1] ? (r0 & 512) : 0;
    bool flat = (packed & lod_FlatBit) != 0;
    float inv = 1.0f / (float)level->tileSize;
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t u = bits_Read(bs, w), v = bits_Read(bs, w);
        uint32_t row = ((r0 + v) & rowMask) + rowBase, col = ((c0 + u) & colMask) + colBase;
        LodVertex vx;
        // The offset is added after the mask, so a tile's far edge lands on 512 instead of jumping
        // back to 0.
        vx.x = (float)((r0 & 511) + v);
        vx.y = flat ? 0.0f : (float)S.heights[(row & 1023) * 1024 + (col & 1023)] / 256.0f;
        vx.z = (float)((c0 & 511) + u);
        vx.colour = 0xFFFFFFFFu;
        vx.u0 = flat ? 0.0f : (float)u * inv;
        vx.v0 = flat ? 0.0f : (float)v * inv;
        vx.u1 = (float)(c0 + u) * S.detailScale;
        vx.v1 = (float)(r0 + v) * S.detailScale;
        std::memcpy(out + (size_t)k * lod_VertexBytes, &vx, sizeof vx);
    }
    // Reads past the end return 0, so the loop still ends, but out may then hold useless vertices
    // and the result is -1.
    return bs->overrun ? -1 : (int)n;
}

int lod_BeginStrips(const LodLevel* level, uint32_t packed)
{
    // Cleared first, so a failed call does not leave the previous tile's strips readable.
    S.stripsLeft = 0;
    uint32_t record = 0, strips = 0;
    if (!findRecord(level, packed, &record, &strips))
        return -1;
    BitStream* bs = &g_bits;
    bits_Seek(bs, record, 0);
    bits_Skip(bs, 10 + 10 + 16 + 4);
    uint32_t m = bits_Read(bs, 7);
    bits_Skip(bs, 1);
    S.groupSize = bits_Read(bs, 8);
    // The reader stays at the first strip, where lod_ReadStrip carries on from call to call.
    bits_Seek(bs, strips, 0);
    if (bs->overrun)
        return -1;
    S.stripsLeft = m;
    return (int)m;
}

int lod_ReadStrip(uint16_t* out, uint32_t capacity, int32_t* count, int32_t* range, int32_t* kind)
{
    // Also the normal end: after the last strip the result is -1, as for an error.
    if (!S.stripsLeft)
        return -1;
    BitStream* bs = &g_bits;
    bits_AlignByte(bs);
    uint32_t s = bits_Read(bs, 16), r = bits_Read(bs, 15), k = bits_Read(bs, 1);
    uint32_t group = S.groupSize;
    if (bs->overrun || s > capacity || (s && !group)) {
        // Without a fully read strip the start of the next one is unknown, so the remaining strips
        // are given up.
        S.stripsLeft = 0;
        return -1;
    }
    uint32_t at = 0;
    for (uint32_t left = s; left > 0;) {
        uint32_t g = left < group ? left : group;
        uint32_t width = bits_Read(bs, 4), base = bits_Read(bs, 12);
        for (uint32_t v = 0; v < g; ++v)
            out[at++] = (uint16_t)(base + bits_Read(bs, width));
        left -= g;
    }
    // count, range and kind are written only past this point; out may already have been changed.
    if (bs->overrun) {
        S.stripsLeft = 0;
        return -1;
    }
    --S.stripsLeft;
    *count = (int32_t)s;
    *range = (int32_t)r;
    *kind = (int32_t)k;
    return 0;
}

void lod_Close()
{
    freeBlock();
    clearLevels();
    S.levels = 0;
    // The array is the caller's, so it is forgotten and not freed. Locks and detail scale are
    // kept.
    S.heights = nullptr;
}

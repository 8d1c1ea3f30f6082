// Tile records ("0lit" blocks), the tile strip atlas layout, the surface
// table and the multiplayer slices that carry the records to a client.
#include <cstring>

#include "foundation/text/def.h"
#include "foundation/text/str.h"
#include "glib2/device/ghw.h"
#include "render/image/image.h"
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/terrain/polytrn_data.h"

// Holds the terrain's tile records twice: as the raw block with its header, which is what gets
// sent to clients, and as decoded records for drawing. A whole block arrives through
// polytrn_SetTileData, or slice by slice through polytrn_MPTileData from polytrn_WriteMPTileData;
// both receivers allocate through makeBlock and write the raw and decoded forms together.
// Separately, the strip image gives the atlas grid that turns a cell number into texture
// coordinates, and a text table gives each cell a surface code, an index into the names below.
const char* const polytrn_SurfaceNames[polytrn_SurfaceCount] = {
    "TSD_NULL",       "TSD_DIRT",     "TSD_GRASS", "TSD_SNOW",    "TSD_CEMENT",    "TSD_SAND",  "TSD_PACKEDDIRT",
    "TSD_UNDERWATER", "TSD_RAILROAD", "TSD_MUD",   "TSD_ICE",     "TSD_QUICKSAND", "TSD_STONE", "TSD_WOOD",
    "TSD_METAL",      "TSD_GLASS",    "TSD_CLOTH", "TSD_FOLIAGE", "TSD_HMETAL",    "TSD_FLESH",
};

namespace {

PolytrnData& T = polytrn_data;

constexpr uint8_t kMagic[4] = {'0', 'l', 'i', 't'};

// Assembled byte by byte, so the data may be unaligned and is little-endian on any host; the top
// byte is widened first to keep the shift out of the sign bit.
uint32_t rd32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t rd16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
void wr32(uint8_t* p, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        p[k] = (uint8_t)(v >> (8 * k));
}
void wr16(uint8_t* p, uint16_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

TileRecord decode(const uint8_t* p) { return TileRecord{(Fixed16)rd32(p), (Fixed16)rd32(p + 4), p[8], p[9]}; }

// A fresh block of n records, header written, records zeroed; false when no memory.
bool makeBlock(uint32_t n)
{
    uint32_t bytes = n * polytrn_TileRecordSize + polytrn_TileHeaderSize;
    uint8_t* block = (uint8_t*)polytrn_Alloc(bytes, "PolyTrn MP TileData");
    // One byte for zero records, so that an empty block is not mistaken for a failed allocation.
    TileRecord* recs = (TileRecord*)polytrn_Alloc(n ? n * (uint32_t)sizeof(TileRecord) : 1, "PolyTrn Tiles");
    if (!block || !recs) {
        polytrn_Release(block);
        polytrn_Release(recs);
        return false;
    }
    // Old data is dropped only once both allocations have succeeded, so a failure leaves it
    // usable.
    polytrn_DropTiles();
    std::memset(block, 0, bytes);
    std::memcpy(block, kMagic, 4);
    wr32(block + 4, n);
    wr32(block + 8, bytes);
    std::memset(recs, 0, n * sizeof(TileRecord));
    T.tileBlock = block;
    T.tiles = recs;
    T.tileBlockRecords = n;
    T.tileCount = 0;
    return true;
}

} // namespace

void polytrn_DropTiles()
{
    polytrn_Release(T.tileBlock);
    polytrn_Release(T.tiles);
    T.tileBlock = nullptr;
    T.tiles = nullptr;
    T.tileBlockRecords = T.tileCount = 0;
}

int polytrn_SetTileData(const uint8_t* data, uint32_t size)
{
    if (!data || size < polytrn_TileHeaderSize || std::memcmp(data, kMagic, 4) != 0)
        return 1;
    uint64_t n = rd32(data + 4);
    // The count must fit in the bytes that are there.
    if (n > (size - polytrn_TileHeaderSize) / polytrn_TileRecordSize)
        return 1;
    // makeBlock frees the current block, so data must not point into it.
    if (!makeBlock((uint32_t)n))
        return 1;
    std::memcpy(T.tileBlock + polytrn_TileHeaderSize, data + polytrn_TileHeaderSize, n * polytrn_TileRecordSize);
    for (uint32_t k = 0; k < n; ++k)
        T.tiles[k] = decode(T.tileBlock + polytrn_TileHeaderSize + k * polytrn_TileRecordSize);
    T.tileCount = (uint32_t)n;
    return 0;
}

const TileRecord* polytrn_GetTileRecords(uint32_t* count)
{
    if (count)
        *count = T.tileCount;
    return T.tiles;
}

int32_t polytrn_ParseTsdLine(DefTokens* tokens, int32_t)
{
    if (!tokens || tokens->count < 1)
        return 0;
    const char* key = tokens->token[0];
    const char* name = tokens->count > 1 ? tokens->token[1] : "";
    int code = 0;
    // An unknown or absent name keeps code 0.
    for (int k = 0; k < polytrn_SurfaceCount; ++k)
        if (str_CompareNoCase(name, polytrn_SurfaceNames[k]) == 0) {
            code = k;
            break;
        }
    char head[7];
    str_CopyCut(head, key, sizeof head);
    if (str_CompareNoCase(head, "INDEX_") != 0)
        return 0;
    // The number reads as a decimal integer would: no digits read as 0.
    const char* p = key + 6;
    bool neg = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    int n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        // Checked after each digit, so a long number can neither overflow n nor reach past entry
        // 255.
        if (n > 255)
            return 0;
    }
    if (neg && n != 0)
        return 0;
    // INDEX_12 with TSD_MUD stores 9 in entry 12; a later line for the same index overwrites it.
    T.surfaceTable[n] = (uint8_t)code;
    return 0;
}

int polytrn_LoadSurfaceTable(const char* name)
{
    // Cleared first, so cells that the file does not list read as 0.
    std::memset(T.surfaceTable, 0, sizeof T.surfaceTable);
    if (!name || !name[0])
        return 1;
    return def_LoadFile(name, polytrn_ParseTsdLine, def_GetSeed()) == 1 ? 1 : 0;
}

int polytrn_GetCellSurface(int cell) { return T.surfaceTable[cell & 255]; }

void polytrn_SetTileStripSize(int width, int height)
{
    T.stripWidth = width;
    T.stripHeight = height;
    // Cells are 64 pixels square and a partial cell at the edge is ignored: 300 pixels give 4
    // columns. The minimum of 1 keeps later divisions valid.
    T.stripColumns = width / 64 > 0 ? width / 64 : 1;
    // A strip under 64 pixels high still has its one row.
    T.stripRows = height / 64 > 0 ? height / 64 : 1;
}

int polytrn_LoadTileStrip(const char* name)
{
    if (T.stripMaterial && Ghw.ReleaseMaterial)
        Ghw.ReleaseMaterial(T.stripMaterial);
    if (T.stripTexture && Ghw.ReleaseTexture)
        Ghw.ReleaseTexture(T.stripTexture);
    T.stripMaterial = nullptr;
    T.stripTexture = nullptr;
    T.stripWidth = T.stripHeight = 0;
    // A one-cell grid stands until the image loads, so a failed load still leaves usable
    // coordinates.
    T.stripColumns = T.stripRows = 1;
    ImageRecord img{};
    if (!name || !name[0] || image_LoadTGA(&img, name) != IMAGE_OK || !img.pixels) {
        image_Free(&img);
        return 1;
    }
    // Without a device (a dedicated server, the tests) the layout is still kept.
    if (Ghw.CreateTextureFromPixels)
        T.stripTexture =
            Ghw.CreateTextureFromPixels(name, (const uint32_t*)img.pixels, img.width, img.height, 0, 0x100003);
    if (T.stripTexture && Ghw.CreateMaterial)
        T.stripMaterial = Ghw.CreateMaterial(T.stripTexture, 0x631);
    polytrn_SetTileStripSize(img.width, img.height);
    image_Free(&img);
    return 0;
}

void polytrn_GetTileCellUV(int cell, float* u0, float* v0, float* du, float* dv)
{
    // Cells run left to right, then down: with 4 columns and 8 rows, cell 5 starts at u 0.25, v
    // 0.125.
    int cols = T.stripColumns > 0 ? T.stripColumns : 1, rows = T.stripRows > 0 ? T.stripRows : 1;
    *du = 1.0f / (float)cols;
    *dv = 1.0f / (float)rows;
    *u0 = (float)(cell % cols) / (float)cols;
    *v0 = (float)(cell / cols) / (float)rows;
}

// Returns 0 with a slice in the buffer, 1 when there is nothing to send or no room for a record. A
// slice starts with two 16-bit numbers, the first record and the one after the last; the opening
// slice puts 0xFFFF in place of the first and carries the block header before its records.
int polytrn_WriteMPTileData(uint8_t* buffer, uint32_t room, uint32_t* cursor, uint32_t* outLength)
{
    *outLength = 0;
    uint32_t n = T.tileBlockRecords;
    if (!T.tileBlock || !buffer || *cursor >= n || room < 4)
        return 1;
    uint32_t at, left;
    if (*cursor == 0 && room >= 20) {
        wr16(buffer, 0xFFFF);
        std::memcpy(buffer + 4, T.tileBlock, polytrn_TileHeaderSize);
        at = 20;
        left = room - 20;
    } else {
        wr16(buffer, (uint16_t)*cursor);
        at = 4;
        left = room - 4;
    }
    uint32_t k = *cursor;
    for (; left >= polytrn_TileRecordSize && k < n; ++k, at += polytrn_TileRecordSize, left -= polytrn_TileRecordSize)
        std::memcpy(buffer + at, T.tileBlock + polytrn_TileHeaderSize + k * polytrn_TileRecordSize,
                    polytrn_TileRecordSize);
    if (k == *cursor)
        return 1; // no record fits: a slice that never moves the cursor would be sent forever
    wr16(buffer + 2, (uint16_t)k);
    *cursor = k;
    *outLength = at;
    return 0;
}

int polytrn_MPTileData(const uint8_t* slice, uint32_t length)
{
    if (!slice || length < 4)
        return 1;
    uint32_t first = rd16(slice), end = rd16(slice + 2);
    uint32_t at = 4;
    bool header = first == 0xFFFF;
    if (header) {
        if (length < 20 || std::memcmp(slice + 4, kMagic, 4) != 0)
            return 1;
        first = 0;
        at = 20;
        uint32_t n = rd32(slice + 8);
        // Slices reach record 0x7FFF and a few beyond; a larger count could never fill.
        if (n > polytrn_TileMaxSliceIndex + 1)
            return 1;
        // The length is checked here as well as below, because makeBlock discards the current
        // tiles and a short slice must not cost them.
        if (end > n || (end > first && (uint64_t)length < at + (uint64_t)(end - first) * polytrn_TileRecordSize))
            return 1;
        if (!makeBlock(n))
            return 1;
    } else {
        if (first > polytrn_TileMaxSliceIndex || !T.tileBlock || end > T.tileBlockRecords)
            return 1;
    }
    // An empty range is valid: a header announcing zero records just sets up an empty block.
    if (first >= end)
        return 0;
    if ((uint64_t)length < at + (uint64_t)(end - first) * polytrn_TileRecordSize)
        return 1;
    for (uint32_t k = first; k < end; ++k, at += polytrn_TileRecordSize) {
        uint8_t* dst = T.tileBlock + polytrn_TileHeaderSize + k * polytrn_TileRecordSize;
        std::memcpy(dst, slice + at, polytrn_TileRecordSize);
        T.tiles[k] = decode(dst);
        // Counts arrivals, so it equals the filled prefix only while slices come in order; the cap
        // stops a repeated slice from running past the block.
        if (T.tileCount < T.tileBlockRecords)
            ++T.tileCount;
    }
    return 0;
}

#pragma once
// The terrain's tile geometry cache: per level of detail one vertex and one
// index buffer cut into equal slots, each holding one decoded tile of the LOD
// stream (its vertices and up to eight strips). View builds make tiles
// resident (least recently asked for evicted); the draw pass fetches them.
// Main thread only.
#include <cstdint>

#include "platform/gpu/gpu.h"

constexpr int lodcache_Levels = 8;
constexpr int lodcache_MaxSlots = 44;
constexpr int lodcache_MaxStrips = 8;
constexpr uint32_t lodcache_Fvf = 0x242; // position, diffuse, two coordinate pairs

struct TileGeometryStrip {
    int32_t firstIndex; // absolute, in the level's index buffer
    int32_t indexCount;
    int32_t vertexRange; // vertices 0 .. range - 1 of the tile
    int32_t kind;        // 1 triangle strip, 0 triangle list
};

struct TileGeometrySlot {
    uint32_t key; // packed tile coordinate; 0xFFFFFFFF = empty
    int32_t stamp;
    int32_t stripCount; // strips the tile has (at most 8); 0: none decoded
    TileGeometryStrip strips[lodcache_MaxStrips];
};

struct TileGeometryCache {
    int32_t level;
    GpuVertexBuffer* vb;
    GpuIndexBuffer* ib;
    uint32_t usage;
    uint32_t lockFlags;
    int32_t verticesPerTile;
    int32_t indicesPerTile;
    int32_t slotCount;
    int32_t decoded;
    TileGeometrySlot slots[lodcache_MaxSlots];
};

struct TileGeometryRef {
    GpuVertexBuffer* vb;
    GpuIndexBuffer* ib;
    int32_t baseVertex;
    int32_t vertexRange;
    int32_t firstIndex;
    int32_t indexCount;
    int32_t kind;
};

// Clamps density to 0..1, slot cap = 12 + floor(32 x density), and makes the
// buffers of every level the stream has. Expects the cache empty.
void lodcache_Init(float density);
// lodcache_Init with the stored density (after a device reset).
void lodcache_Restore();
// Releases every level's buffers and clears all eight records.
void lodcache_Release();
void lodcache_InitLevel(TileGeometryCache* cache, int level);
// Makes the listed tiles resident, decoding at most budget missing ones; the
// number decoded (0 for a level outside 0..7 or without buffers).
int32_t lodcache_Request(int level, const uint32_t* keys, int32_t count, int32_t budget);
void lodcache_Update(TileGeometryCache* cache, const uint32_t* keys, int32_t count, int32_t budget);
// Strip number 0..15 of a resident tile: 0 with out filled; -1 when the level
// is outside 0..7 or has no slots, the key is not resident, or its slot holds
// no strip.
int32_t lodcache_Fetch(int level, uint32_t key, int32_t strip, TileGeometryRef* out);
// The level's record (null outside 0..7).
const TileGeometryCache* lodcache_GetLevel(int level);
// Tiles decoded since the program started.
uint32_t lodcache_GetDecodeCount();
// Bytes of device buffers the cache holds now.
uint32_t lodcache_GetBytes();

#pragma once
// The LOD storage stream: ready-made tile meshes of the height array at
// several levels of detail, packed as bit fields ("CPT0" header, or chunks
// "DPTH" and "POLY"). The stream is loaded whole, checked and indexed once;
// the tile geometry cache then decodes any tile at random.
//
// Packed tile coordinate: bits 0..11 the first array row, bits 16..27 the
// first array column, bit 31 a flat tile (an empty sector, height 0).
#include <cstdint>

// A bit reader over a byte buffer: fields come from the least significant end
// of each byte on. Reads past the end give 0 and set `overrun`.
struct BitStream {
    const uint8_t* buffer;
    uint32_t size;
    uint32_t owns; // 1 when the reader allocated the buffer
    uint32_t width;
    uint32_t position;
    uint32_t bit;
    uint32_t mask;
    uint32_t overrun; // a read or seek went past the end
};

// Clears the reader; with a size it allocates (and owns) that many bytes and
// zeroes the first. 0, or -1 when the bytes cannot be had.
int bits_Init(BitStream* bs, uint32_t size);
// Frees an owned buffer and reads the caller's (owns 0); the position stays.
void bits_Attach(BitStream* bs, const uint8_t* buffer, uint32_t size);
// A bit offset below 9 is kept as given, a larger one folded into the position.
void bits_Seek(BitStream* bs, uint32_t position, uint32_t bit);
void bits_Tell(const BitStream* bs, uint32_t* position, uint32_t* bit);
// A field of n bits (at most 16).
uint32_t bits_Read(BitStream* bs, uint32_t n);
void bits_Skip(BitStream* bs, uint32_t n);
void bits_AlignByte(BitStream* bs);
void bits_Align4(BitStream* bs);
// Aligns to a byte and copies n bytes; fewer left sets overrun and copies none.
void bits_ReadBytes(BitStream* bs, uint8_t* out, uint32_t n);
// Bytes not yet read (0 once past the end).
uint32_t bits_Left(const BitStream* bs);

constexpr int lod_MaxLevels = 8;
constexpr int lod_MaxTiles = 1024;
constexpr int lod_VertexBytes = 32;
constexpr uint32_t lod_HeaderBytes = 160;
constexpr uint32_t lod_FlatBit = 0x80000000u;

struct LodLevel {
    uint32_t tileSize;  // 1024 >> level
    uint32_t tileCount; // (1024 / size)^2 once read; 0 = level absent
    uint32_t recordOffset[lod_MaxTiles];
    uint32_t stripOffset[lod_MaxTiles];
    uint32_t shared;      // every tile uses the first tile's record
    uint32_t maxVertices; // largest vertex count of the level's tiles
    uint32_t maxIndices;  // largest sum of a tile's strip index counts
};

// A decoded vertex (position along rows, up, along columns; local to the quadrant).
struct LodVertex {
    float x, y, z;
    uint32_t colour;
    float u0, v0;
    float u1, v1;
};
static_assert(sizeof(LodVertex) == lod_VertexBytes, "terrain vertex is 32 bytes");

// Results of lod_ReadStream.
enum : int { LOD_OK = 0, LOD_MISSING = 1, LOD_DAMAGED = -1 };
// Error kind queued for a damaged stream (shown as "Polytrn: ... - 'damaged polydata'").
constexpr uint32_t lod_ErrDamaged = 4;

// Keeps the height array (1024 x 1024, written by a "DPTH" chunk) and reads
// the stream; levels = how often size halves while at least smallest.
int lod_Open(uint32_t size, uint32_t smallest, uint16_t* heights, const char* name);
// Loads, checks and indexes the stream. LOD_MISSING: no file, nothing loaded.
// LOD_DAMAGED: a length, count or index does not fit what the file holds;
// nothing is kept, no level is present, and the error is queued for "Polytrn".
int lod_ReadStream(const char* name);
// The check and index over bytes in memory (copied), without queuing an error.
int lod_ReadStreamBytes(const uint8_t* data, uint32_t size);
void lod_SetLocks(int32_t topLeftX, int32_t topLeftY, int32_t topRightX, int32_t topRightY, int32_t bottomLeftX,
                  int32_t bottomLeftY, int32_t bottomRightX, int32_t bottomRightY);
// Detail texture scale = density / 512.
void lod_SetDetailDensity(int32_t density);
float lod_GetDetailScale();
int lod_HasLevel(int level);
// The level's record; null outside 0..7.
const LodLevel* lod_GetLevel(int level);
uint32_t lod_GetMaxVertices(int level);
uint32_t lod_GetMaxIndices(int level);
// Decodes the tile's vertices into out (room for `capacity` vertices, written
// byte by byte so a locked buffer needs no alignment). The vertex count, or -1
// when the tile is not in the level or does not fit.
int lod_ReadVertices(const LodLevel* level, uint32_t packed, uint8_t* out, uint32_t capacity);
// Positions the reader at the tile's first strip; its strip count, or -1.
int lod_BeginStrips(const LodLevel* level, uint32_t packed);
// Decodes the next strip into out (room for `capacity` indices): 0 with the
// count, vertex range and kind (1 strip, 0 list) written; -1 when the strip
// does not fit or no tile is positioned.
int lod_ReadStrip(uint16_t* out, uint32_t capacity, int32_t* count, int32_t* range, int32_t* kind);
// Frees the stream and forgets every level.
void lod_Close();

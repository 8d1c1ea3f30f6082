#pragma once
// The height-field terrain: its definition file, its maps, and the height,
// surface and segment queries that every subsystem asks of the ground.
//
// Terrain space: sector column = (x >> 25) - origin x, sector row =
// ((-y) >> 25) - origin y; sector value v (1..4) picks quadrant q = v - 1 of the
// 1024 x 1024 height array (q bit 0: +512 rows, q bit 1: +512 columns); rows
// grow toward negative y. A sample x 256 is a height in 16.16.
#include <cstdint>

#include "foundation/types.h"

struct DefTokens;

// Surface type codes, as named in the surface table files.
enum : uint8_t {
    TSD_NULL = 0,
    TSD_DIRT,
    TSD_GRASS,
    TSD_SNOW,
    TSD_CEMENT,
    TSD_SAND,
    TSD_PACKEDDIRT,
    TSD_UNDERWATER,
    TSD_RAILROAD,
    TSD_MUD,
    TSD_ICE,
    TSD_QUICKSAND,
    TSD_STONE,
    TSD_WOOD,
    TSD_METAL,
    TSD_GLASS,
    TSD_CLOTH,
    TSD_FOLIAGE,
    TSD_HMETAL,
    TSD_FLESH
};
constexpr int polytrn_SurfaceCount = 20;
extern const char* const polytrn_SurfaceNames[polytrn_SurfaceCount]; // "TSD_NULL" ...

constexpr int polytrn_NameLen = 256;
constexpr int polytrn_ArraySide = 1024;

struct FoliageDef {
    char graphic[polytrn_NameLen];
    uint32_t colorLower;
    uint32_t colorUpper;
    uint8_t match[4];
    char stampdownFile[polytrn_NameLen];
    uint32_t stampdownColor;
    Fixed16 stampdownRadius;
    uint32_t attrib; // bit 0: "forceon"
};

// The terrain definition record, cleared and filled by polytrn_LoadDef.
struct PolytrnDef {
    char depthMap[polytrn_NameLen];
    char colorMap[polytrn_NameLen];
    char detailMap[polytrn_NameLen];
    char charMap[polytrn_NameLen];
    char polyData[polytrn_NameLen];
    char tileStrip[polytrn_NameLen];    // atlas image, as written
    char tileStripTsd[polytrn_NameLen]; // its surface table, extension "TSD"
    char tileInfo[polytrn_NameLen];
    char missionTileInfo[polytrn_NameLen]; // set by the world graphics
    char foliageMap[polytrn_NameLen];
    int32_t wrapX, wrapY;
    int32_t sectors[16][16];
    int32_t originX, originY;
    int32_t scale;
    int32_t lockTL[2], lockTR[2], lockBL[2], lockBR[2];
    int32_t detailDensity;
    int32_t highQuality;
    int32_t sectorCount;     // values taken per sector line
    int32_t sectorLineCount; // sector lines counted
    FoliageDef foliage[4];
};

// One tile decal placed on the ground (12 bytes in files and slices).
struct TileRecord {
    Fixed16 x;      // left edge; covers x .. x + 16 units
    Fixed16 y;      // top edge (largest y); covers y - 16 units .. y
    uint8_t cell;   // atlas cell, index into the surface table
    uint8_t orient; // bit 0 mirror u, bit 1 mirror v, bit 2 quarter turn
};
constexpr uint32_t polytrn_TileRecordSize = 12;
constexpr uint32_t polytrn_TileHeaderSize = 16;
constexpr uint32_t polytrn_TileMaxSliceIndex = 0x7FFF;

// ---- definition and maps -------------------------------------------------

// The program's definition record (filled by polytrn_LoadDef; the world
// graphics sets the mission tile record name and hands it to polytrn_LoadMaps).
extern PolytrnDef polytrn_Def;

// Reads "<terrain>.trn" (then "<env>.env" when envName is not empty) and checks
// it; a broken definition ends the program with its "!Polytrn" text. The
// mission header's tile strip name (byte 280), when not empty, replaces the
// file's tile strip names. No result.
void polytrn_LoadDef(const char* terrainName, const char* envName, const char* tileStripName);
// polytrn_LoadDef's reading and checks without the fatal end: null when the
// definition passes (the sector map is then filled), else the "!Polytrn" text.
const char* polytrn_ReadDef(const char* terrainName, const char* envName, const char* tileStripName);
// The terrain line handler of the definition reader; always 0. No tokens: ignored.
int32_t polytrn_DefKeyword(DefTokens* tokens, int32_t line);
// Completes the sector table of polytrn_Def (repeat or extend); always succeeds.
void polytrn_FillSectorMap();
// The seven definition checks in order; 0 when all pass, else the fatal text.
const char* polytrn_CheckDef(const PolytrnDef* def);

// Loads the height array, pyramid, shadow heights, surface and foliage maps and
// (when ownsSimulation) the tile records named by the record. No result.
void polytrn_LoadMaps(const PolytrnDef* def, int ownsSimulation);
void polytrn_LoadDepthMap();
void polytrn_BuildHeightMips();
void polytrn_BuildShadowHeights();
// Fills the premultiplied colour block from 32-bit 0xAARRGGBB texels; -1 (no
// block) unless the image is 1024 x 1024, -2 when memory cannot be had, else 0.
int polytrn_FillColorBlock(const uint32_t* texels, int width, int height);
// Frees every map and the tile records; a second call does nothing.
void polytrn_Free();

// ---- queries (world coordinates 16.16, heights 16.16) ---------------------

// Bilinear ground height; 0 where the sector has no terrain.
Fixed16 polytrn_GetHeight(Fixed16 x, Fixed16 y);
// Height of the sample cell holding the point (no interpolation); 0 where no terrain.
Fixed16 polytrn_GetHeightPoint(Fixed16 x, Fixed16 y);
inline Fixed16 polytrn_GetHeightPoint(const GameVector* p) { return polytrn_GetHeightPoint(p->x, p->y); }
// Interpolated height at array coordinates (u along columns, v along rows, 16.16,
// taken modulo 1024, no locks); 0 without a height array.
Fixed16 polytrn_GetArrayHeight(Fixed16 u, Fixed16 v);
// Interpolated upper bound from 16-unit cells; 0 where no terrain or no pyramid.
Fixed16 polytrn_GetCoarseHeight(Fixed16 x, Fixed16 y);
// Sample gradients x 64 (gy toward negative y); outputs untouched where no terrain.
void polytrn_GetSlope(Fixed16 x, Fixed16 y, int32_t* gx, int32_t* gy);
// Surface code: TSD_DIRT without a surface map, TSD_UNDERWATER without terrain,
// a tile record's surface on a decal, else the surface map byte (0..255).
int polytrn_GetSurface(Fixed16 x, Fixed16 y);
// Foliage map byte at the point taken modulo 1024 units; 1 without a map.
int polytrn_GetFoliageDensity(Fixed16 x, Fixed16 y);
// Shadow level 0 (lit) .. 65536 (8 units or more below the shadow surface).
int32_t polytrn_GetShadow(Fixed16 x, Fixed16 y, Fixed16 z);
// Fine segment test: 1 clear, 0 blocked (contact written when asked; without a
// height array 0 and no contact). Stores the last step vector on contact.
int polytrn_LineOfSight(const GameVector* from, const GameVector* to, GameVector* contact);
// Coarse twin over 4-unit pyramid cells (blocked at or below their lowest ground).
int polytrn_Intersect(const GameVector* from, const GameVector* to, GameVector* contact);
// polytrn_LineOfSight with the contact refined by quarter steps and bisection.
int polytrn_TraceSegment(const GameVector* from, const GameVector* to, GameVector* contact);
// 1 when a tile record's square meets [x-r, x+r] x [v-r, v+r]; v is a row
// position (growing toward negative y), not a world y.
int polytrn_HasTileRecordNear(Fixed16 x, Fixed16 v, Fixed16 r);
// Premultiplied colour texel 0xAARRGGBB at the point modulo 1024 units; 0 without a block.
uint32_t polytrn_GetColorRaw(Fixed16 x, Fixed16 y);
// The same, red, green and blue times the terrain colour >> 7, clamped to 255.
uint32_t polytrn_GetColor(Fixed16 x, Fixed16 y);
// Terrain colour 0x00RRGGBB used by polytrn_GetColor (128 per channel: unchanged).
void polytrn_SetVertexColor(uint32_t rgb);

// ---- tile records and surface types ---------------------------------------

// Surface table line handler ("INDEX_<n>" and a surface name); always 0.
int32_t polytrn_ParseTsdLine(DefTokens* tokens, int32_t line);
// Clears the surface table and reads the file (scrambled with the program's
// definition seed) when it exists; 0 read, 1 missing.
int polytrn_LoadSurfaceTable(const char* name);
// Surface table entry of an atlas cell.
int polytrn_GetCellSurface(int cell);
// Loads the tile strip atlas (TGA): its layout, and its texture and material
// when the graphics device can make them. 0 loaded, 1 missing or unreadable
// (a single column, no material). A strip loaded before is released first.
int polytrn_LoadTileStrip(const char* name);
// Atlas layout from the image size: columns = width / 64 (at least 1), rows =
// height / 64 (at least 1). Also kept for the tile textures.
void polytrn_SetTileStripSize(int width, int height);
// Atlas cell k as texture coordinates (u0, v0, cell width, cell height).
void polytrn_GetTileCellUV(int cell, float* u0, float* v0, float* du, float* dv);
// Takes a whole ".TIL" image: 0 stored, 1 refused (bad magic, count beyond the
// bytes there). The bytes are copied; the caller keeps its buffer.
int polytrn_SetTileData(const uint8_t* data, uint32_t size);
// Tile records now held, and their count.
const TileRecord* polytrn_GetTileRecords(uint32_t* count);
// Server side: the next slice into buffer (room bytes). 0 with a slice written
// (outLength bytes) and the cursor advanced; 1 when nothing is left or room
// cannot carry one record, outLength 0.
int polytrn_WriteMPTileData(uint8_t* buffer, uint32_t room, uint32_t* cursor, uint32_t* outLength);
// Client side: stores a received slice of length bytes; 0 stored, 1 refused
// (nothing changed).
int polytrn_MPTileData(const uint8_t* slice, uint32_t length);

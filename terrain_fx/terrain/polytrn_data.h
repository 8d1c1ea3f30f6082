#pragma once
// The terrain module's own data, shared by the files of the polytrn module
// (definition, maps, queries, tile records). Not for other modules.
#include <cstdint>

#include "terrain_fx/terrain/polytrn.h"

class GTexture;
class GMaterial;
struct TerrainView;

constexpr int polytrn_MipLevels = 10;
constexpr uint32_t polytrn_MipBytes = 699052;
constexpr uint32_t polytrn_DepthBytes = 0x200000;

struct PolytrnData {
    PolytrnDef def; // the module's copy, names through the high-quality flag

    uint32_t sectors[16][16];
    int32_t maskX, maskY; // -16: clamp the axis, 0: wrap it
    int32_t originX, originY;
    int32_t scale;
    int32_t locks[4][2]; // top-left, top-right, bottom-left, bottom-right; x, y
    int32_t tileTexSide, shadowTargetSide;
    int32_t multiStream, pixelShader;

    uint16_t* depth;                      // "PolyTrn Depth", 1024 x 1024 samples
    uint8_t* mips;                        // "PolyTrn mips", {min, max} cells, finest level first
    uint8_t* mipLevel[polytrn_MipLevels]; // [0] = 512 x 512 cells ... [9] = 1 x 1
    uint16_t* shadow;                     // "PolyTrn Shd"

    uint8_t* charmap; // "PolyTrn Charmap"
    int32_t charPitch, charShift;
    uint8_t* foliagemap; // "PolyTrn Foliagemap"
    int32_t foliagePitch, foliageShift;

    uint32_t* colorBlock; // "PolyTrn colormap", premultiplied 0xAARRGGBB
    uint32_t terrainColor;

    // Tile records: the raw block ("0lit", n, n x 12 + 16, 0, records) that the
    // slices carry, and the records decoded from it.
    uint8_t* tileBlock;
    uint32_t tileBlockRecords; // n of the header
    TileRecord* tiles;         // n entries
    uint32_t tileCount;        // records present (lookups use the first tileCount)

    uint8_t surfaceTable[256];
    int32_t stripWidth, stripHeight, stripColumns, stripRows;
    GTexture* stripTexture; // the tile strip atlas on the device, when made
    GMaterial* stripMaterial;

    int32_t lastStep[3]; // x step, array-row step, z step of the last contact
};

extern PolytrnData polytrn_data;

// The view being drawn (its untextured and clip flags rule the tile binds); null outside a draw.
extern const TerrainView* polytrn_drawView;
// Anything but a tile bind selected a material: the next bind selects its own again.
void polytrn_ForgetBoundMaterial();

// Memory for the module's named blocks (the main heap); null when none.
void* polytrn_Alloc(uint32_t size, const char* name);
void polytrn_Release(void* block);
// Frees the tile record block and the decoded records.
void polytrn_DropTiles();

// Wrap-safe negation of a 16.16 coordinate (rows grow toward negative y).
inline int32_t polytrn_Neg(int32_t v) { return (int32_t)(0u - (uint32_t)v); }

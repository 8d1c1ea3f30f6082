#pragma once
// Drawing the terrain: the quadtree of patches and its view builds and draw
// passes, the terrain's textures and materials with their device-reset hooks,
// the tile texture cache, the scorch marks baked into it, and the HUD map.
// Main thread only, inside the frame.
#include <cstdint>

#include "foundation/types.h"

class GTexture;
class GMaterial;
class GTarget;

// ---- the quadtree ----

struct TerrainNode {
    uint32_t patch;  // side at most the smallest patch: selection stops here
    uint32_t finest; // the 16-sample nodes, without children
    int32_t depth;
    int32_t firstRow, firstColumn; // in the height array
    int32_t size;
    float boxMin[3], boxMax[3]; // x along rows (local to the quadrant), height, z along columns
    float centre[3];
    float radius;
    TerrainNode* children[4];
};

// The camera record of the build and draw operations (28 words).
struct TerrainView {
    float view[16]; // Direct3D view matrix, row vectors
    float eye[3];   // Direct3D axes: -world y, height, world x (units)
    float clipHeight;
    float lodMultiplier; // 1 main view, 0.1 reduced detail, 0.33 reflection and scope
    float farDistance;   // used when above 0, else the previous value (2000 at first)
    uint32_t wireframe;
    uint32_t untextured;
    uint32_t clipMode; // skip empty sectors, cut below the clip height
    uint32_t detailPatches;
    int32_t depthLimit; // 100 = none
    uint32_t cinematic; // no look-ahead, detail distances doubled
};
static_assert(sizeof(TerrainView) == 28 * 4, "the view record is 28 words");

// An entry of the patch lists.
struct TerrainPatch {
    uint32_t packed; // first row | first column << 16 | flat bit
    int32_t depth;
    int32_t strip;            // 0..15
    int32_t sectorX, sectorZ; // sector index x 512, Direct3D axes
    float distance;           // detail patches only
    const TerrainNode* node;
};

constexpr int polytrn_MaxPatches = 224;
constexpr int polytrn_MaxRequests = 32;
constexpr int polytrn_MaxDetail = 128;
constexpr int polytrn_Depths = 7;

// Builds the tree over the pyramid (5461 nodes) and the frustum planes; the
// root, or null without a height array. polytrn_Free frees it.
TerrainNode* polytrn_CreateTree(int32_t size, int32_t smallest, int32_t row, int32_t column);
void polytrn_FreeTree();
TerrainNode* polytrn_GetTree();
// The frame's lists of the main view: selection, geometry requests, tile textures.
void polytrn_BuildView(const TerrainView* view);
// Lighting render states, the patches, lighting off.
void polytrn_Draw(const TerrainView* view);
// Prefetch for a second camera: tiles and tile textures, no draw list.
void polytrn_BuildViewFromMatrix(const TerrainView* view);
void polytrn_BuildViewLists(const TerrainView* view);
void polytrn_SelectPatches(const TerrainNode* node, const TerrainView* view, int mode);
int polytrn_BoxOutsidePlane(const TerrainNode* node, const float plane[3], const TerrainView* view);
void polytrn_CollectDetailPatches(const TerrainNode* node);
void polytrn_DrawPatches(const TerrainView* view);
// The lists of the last build (counts through the pointers).
const TerrainPatch* polytrn_GetDrawList(int32_t* count);
const TerrainPatch* polytrn_GetPrefetchList(int32_t* count);
const TerrainPatch* polytrn_GetDetailList(int32_t* count);
const uint32_t* polytrn_GetRequestList(int depth, int32_t* count);
// Frames built so far (stamps the tile textures).
uint32_t polytrn_GetFrame();

// ---- textures, materials and settings ----

// density 0..1 (LOD detail factor 0.25 + 0.75 x density), shadow mode, foliage mode 0..2.
void polytrn_SetDetail(float density, int32_t shadowMode, int32_t foliageMode);
float polytrn_GetDetailFactor();
int32_t polytrn_GetShadowMode();
int32_t polytrn_GetFoliageMode();
// Per-depth lighting colours and the shadow colour from the sun and sky (0x00RRGGBB).
void polytrn_UpdateLighting(uint32_t sun, uint32_t sky);
// The lighting colour of a sun and sky pair: per channel sun / 255 x 0.707 + sky / 255, alpha 1.
void polytrn_LightingFrom(uint32_t sun, uint32_t sky, float out[4]);
const float* polytrn_GetLightingColour(int depth); // r, g, b, a
uint32_t polytrn_GetShadowColour();
// Textures and materials, the tile strip and its surface table; the scorch list emptied.
void polytrn_Init();
// The colour, detail and bump textures (and every material made from them).
void polytrn_FreeTextures();
void polytrn_PreResetCB();
void polytrn_PostResetCB();
void polytrn_ReleaseFoliageBuffers();
void polytrn_InitFoliage();

// What polytrn_Init made, for the tile textures and the HUD map.
struct PolytrnMaterials {
    GTexture* detail;
    GTexture* detailBump;
    GTexture* colour[4];
    GTexture* clip;
    GTexture* temp;
    GTexture* noise;
    GTexture* scorch[5];
    GMaterial* tileBase[4];
    GMaterial* mapQuadrant[4];
    GMaterial* clipMaterial;
    GMaterial* pass[3];
    GMaterial* noiseMaterial;
    GMaterial* shadowOverlay;
    GMaterial* scorchMaterial[5];
};
const PolytrnMaterials& polytrn_GetMaterials();
// Texels of the made textures: "PolyTrnClip" (4 x 4) and "PolyTrnTemp" (128 x 128).
uint32_t polytrn_ClipTexel(int t);
uint32_t polytrn_TempTexel(int row, int column);

// ---- tile texture cache ----

constexpr int polytrn_TileTextures = 72;
struct TileTexture {
    int32_t level;
    uint32_t packed;
    int32_t rowBase, columnBase;
    uint32_t frame;
    GTarget* target; // the shared atlas: the entry's cell is polytrn_GetTileCell's
};
void polytrn_CreateTileTargets();
void polytrn_FreeTileTargets();
void polytrn_BuildTileTexture(int32_t level, uint32_t packed, int32_t rowBase, int32_t columnBase);
void polytrn_BindTileTexture(int32_t level, uint32_t packed, int32_t rowBase, int32_t columnBase, int32_t pass);
int polytrn_RenderObjectShadows(int32_t level, uint32_t packed, int32_t rowBase, int32_t columnBase);
// Atlas rectangle {u0, v0, u1, v1}, screen rectangle {x0, y0, x1, y1}.
void polytrn_DrawTileRecord(const float* atlas, const float* screen, uint32_t colour, uint8_t flags);
const TileTexture* polytrn_GetTileTextures();
// The cell of an entry in the shared atlas target: top left texel and side.
void polytrn_GetTileCell(int entry, int* x, int* y, int* side);
// The entry holding the key, or -1.
int polytrn_FindTileTexture(int32_t level, uint32_t packed, int32_t rowBase, int32_t columnBase);
// Tile textures built (cache misses) since the program started.
uint32_t polytrn_GetTileBuilds();
// The noise layer switch (on at program start).
int polytrn_GetNoise();
void polytrn_SetNoise(int on);
// Empties every tile texture entry (after a reset).
void polytrn_EmptyTileTextures();

// ---- scorches ----

constexpr int polytrn_MaxScorches = 4096;
struct TerrainScorch {
    int32_t slot;
    Fixed16 x0, y0, x1, y1;
};
void polytrn_AddScorch(Fixed16 x, Fixed16 y, int32_t kind);
void polytrn_AddScorchSized(Fixed16 x, Fixed16 y, int32_t kind, Fixed16 halfSize);
void polytrn_AddScorchRect(int32_t slot, Fixed16 x, Fixed16 y, Fixed16 halfX, Fixed16 halfY);
void polytrn_InvalidateRect(Fixed16 x0, Fixed16 y0, Fixed16 x1, Fixed16 y1);
void polytrn_InvalidateTilesInRect(Fixed16 x0, Fixed16 y0, Fixed16 x1, Fixed16 y1);
// Empties the scorch list, marks every tile stale and flips the noise switch.
void polytrn_InvalidateTiles();
void polytrn_ClearScorches();
const TerrainScorch* polytrn_GetScorches(int32_t* count);

// ---- HUD terrain map ----

// Draws the colour maps sector by sector into rect {x0, y0, x1, y1} (pixels),
// centred on centre, scale world units per pixel, turned by heading.
void polytrn_DrawMap(const GameVector* centre, const float* rect, float scale, uint32_t heading, int32_t blend);
void polytrn_SetMapView(const GameVector* centre, const float* rect, float scale, uint32_t heading);
void polytrn_WorldToMap(float* out, const GameVector* world);
float polytrn_MapScale(Fixed16 distance);

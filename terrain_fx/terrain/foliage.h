#pragma once
// The four foliage sets of the terrain definition: copies of one small model
// scattered over the near 16 x 16-unit detail patches where the foliage map
// allows it, baked per patch into buffers of their own and kept in a
// least-recently-used cache of patch slots; the terrain mesh asks for the
// patches it needs each frame and draws what the set returns. Main thread only.
#include <cstdint>

#include "platform/gpu/gpu.h"

struct FoliageDef;

// The draw record of one resident foliage patch.
struct FoliagePatchRef {
    GpuVertexBuffer* vb;
    GpuIndexBuffer* ib;
    int32_t baseVertex;
    int32_t vertexCount;
    int32_t firstIndex;
    int32_t indexCount;
    int32_t kind; // always 0: a triangle list
};

constexpr int foliage_Sets = 4;
constexpr int foliage_MaxSlots = 128;
constexpr int foliage_MaxMissing = 64;       // missing patches built per request
constexpr uint32_t foliage_VertexBytes = 44; // position, normal, colour, two coordinate pairs
constexpr uint32_t foliage_Fvf = 0x252;

// Copies the definition's four foliage blocks (null: none).
void foliage_SetDefs(const FoliageDef* defs);
// Loads every set's model (a set whose model does not load stays unused) and
// makes the buffers of every set.
void foliage_Load();
// Sizes and makes the set's buffers: up to 128 patch slots while the vertices
// stay below 65535; a model too big for one slot gets none and draws nothing.
void foliage_InitSet(int32_t set);
// Patch slots for a patch of that many vertices: as many as fit below 65535
// vertices, at most 128 (0 when one patch does not fit).
int32_t foliage_CountSlots(int32_t verticesPerPatch);
// Releases every set's buffers and empties its slots (device reset, mission end).
void foliage_ReleaseBuffers();
void foliage_RestoreBuffers();
// Makes the listed patches (packed, sector bits included) resident in a set.
void foliage_Request(int32_t set, const uint32_t* packed, int32_t count);
// 0 with out filled (and the model part's material selected) when the patch is
// resident in a used set, else -1.
int32_t foliage_GetPatch(int32_t set, uint32_t packed, FoliagePatchRef* out);
// The foliage tint from the sun and ambient colours (0x00RRGGBB), lit as the
// terrain is: per channel sun / 255 x 0.707 + ambient / 255. The detail patches
// light every set with twice this colour times the foliage's vertex colours.
void foliage_UpdateTint(uint32_t sun, uint32_t ambient);
// The tint as a lighting colour (r, g, b, 1); (1, 1, 1, 1) from foliage_SetDefs
// until the first foliage_UpdateTint.
const float* foliage_GetTintColour();

// One patch of a set built into caller memory: room for the set's vertices
// and indices per patch. Counts 0 for a flat patch, an unused set or a patch
// where nothing grows. The same coordinate always yields the same foliage.
void foliage_BuildPatch(int32_t set, uint32_t packed, uint8_t* vertices, uint16_t* indices, int32_t* vertexCount,
                        int32_t* indexCount);
// What a set holds: its model's vertex and index counts, its patch slots and
// the vertices and indices a patch takes (0 for an unused set).
int32_t foliage_ModelVertexCount(int32_t set);
int32_t foliage_ModelIndexCount(int32_t set);
int32_t foliage_SlotCount(int32_t set);
int32_t foliage_VerticesPerPatch(int32_t set);
int32_t foliage_IndicesPerPatch(int32_t set);
// The last tint handed over (sun, ambient).
void foliage_GetTint(uint32_t* sun, uint32_t* ambient);

#pragma once
// The four foliage sets of the terrain definition: models placed on the near
// detail patches, built into buffers of their own and drawn by the terrain.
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
    int32_t kind;
};

constexpr int foliage_Sets = 4;

// Copies the definition's four foliage blocks.
void foliage_SetDefs(const FoliageDef* defs);
// Loads every set's model and makes its buffers.
void foliage_Load();
void foliage_ReleaseBuffers();
void foliage_RestoreBuffers();
// Makes the listed patches (packed, sector bits included) resident in a set.
void foliage_Request(int32_t set, const uint32_t* packed, int32_t count);
// 0 with out filled when the patch is resident in a used set, else -1.
int32_t foliage_GetPatch(int32_t set, uint32_t packed, FoliagePatchRef* out);
// The foliage tint from the sun and ambient colours (0x00RRGGBB).
void foliage_UpdateTint(uint32_t sun, uint32_t ambient);

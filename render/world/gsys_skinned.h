#pragma once
// Drawing the models whose vertices are blended between nodes: two-matrix
// models (48-byte vertices) and skinned models (60-byte vertices with four
// bone numbers into their batch's bone list), by vertex shader, by indexed
// blending or on the processor into the model system's dynamic skin buffer.
// gsys_DrawModel hands these kinds here; the node matrices are the caller's,
// one per node of the render part, like a rigid model's. Main thread only.
#include "foundation/types.h"
#include "glib2/device/ghw.h"
#include "render/models/model_file.h"

#include <cstdint>

struct VbSlotBlock;

// Vertex-blend modes: 0 off, 1 vertex-shader skinning, 2 processor skinning,
// 3 indexed blending, 4 two matrices.
enum : int32_t {
    GSYS_BLEND_OFF = 0,
    GSYS_BLEND_SHADER = 1,
    GSYS_BLEND_CPU = 2,
    GSYS_BLEND_INDEXED = 3,
    GSYS_BLEND_TWO = 4
};

// Draws a model of vertex kind 2 or 3 under the top state entry; any other
// kind, or while blended-model drawing is off, draws nothing.
void gsys_DrawModelSkinned(const RenderPart* part, const D3DMATRIX* nodes);
// Flips blended-model drawing (a debug command); on at start.
void gsys_ToggleSkinned();
// The path a skinned part takes on a device: 1 with vertex shaders (or a node
// marked for them), else 3 with indexed blending, else 2 with hardware
// transform and lighting, else 3.
int32_t gsys_ChooseSkinMode(const GhwCaps& caps, int32_t anyShaderNode);
void gsys_DrawBlendedParts(const RenderPart* part, const D3DMATRIX* nodes, const D3DMATRIX* extra, uint32_t flags);
void gsys_DrawTwoMatrixParts(const RenderPart* part, const D3DMATRIX* nodes, const D3DMATRIX* extra);
void gsys_DrawSkinnedParts(const RenderPart* part, const D3DMATRIX* nodes, const D3DMATRIX* extra, uint32_t flags,
                           int32_t mode);
// Skins one batch on the processor from the model's own copy of its vertices
// (never from the device buffer, which is write-only) into the dynamic skin
// buffer and binds it: 0, or -1 when nothing was skinned (a failed lock, a
// range outside the model), in which case nothing is to be drawn.
int32_t gsys_SkinBatchSoftware(const IndexBatch* batch, const D3DMATRIX* nodes, int32_t nodeCount,
                               const uint8_t* vertices, int32_t vertexCount, const VbSlotBlock* slots,
                               uint32_t* firstVertex);
// Sets the mode when it differs from the cached one; the requested value is
// what the material selection's fog rule reads (gsys_VertexBlendMode).
void gsys_SetVertexBlendMode(int32_t mode);

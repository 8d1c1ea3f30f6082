#pragma once
// Drawing one rigid model (44-byte vertices) for one object: the caller fills
// one float matrix per node of the chosen LOD render part (normally the
// object's world matrix; element 15 = 0 hides a node) and draws it under the
// top entry of the render-state stack, whose switches choose each section's
// material and whose masks choose the sections drawn. Also the node matrices
// with node animation, the material of one section for one pass, the per-node
// draw loop with its fixed-function, vertex-shader and per-light paths, the
// shared shader constants, planar mirrors through the stencil buffer and
// projected lights. Translucent batches go to the translucent list unless the
// caller asks for immediate drawing. Main thread only; not re-entrant except
// through the mirror-scene callback.
#include "foundation/types.h"
#include "render/models/model_file.h"

#include <cstdint>

enum : int32_t { GSYS_MAX_NODES = 64, GSYS_PASSES = 3 };
enum : uint32_t { GSYS_DRAW_IMMEDIATE = 0x1 };

// Draws a rigid model; nothing while rigid-model drawing is off. Blended and
// skinned parts go to gsys_DrawModelSkinned.
void gsys_DrawModel(const RenderPart* part, const D3DMATRIX* nodes);
// Flips rigid-model drawing (a debug command).
void gsys_ToggleModels();
int32_t gsys_ModelsOn();

// The per-node draw loop; extra (the mirror matrix) follows every node matrix.
void gsys_DrawParts(const RenderPart* part, const D3DMATRIX* nodes, const D3DMATRIX* extra, uint32_t flags);
// Applies the section's material for pass 0-2: 0, or -1 when it is not drawn
// in this pass. The part bounds the frames of an animated section (none: the
// section draws as it is).
int32_t gsys_SelectPartMaterial(const RenderPart* part, const PartSection* section, int32_t pass);
// The matrices to draw with: the caller's own when nothing changes them, else
// the node-matrix buffer.
const D3DMATRIX* gsys_ComputeNodeMatrices(const RenderPart* part, const D3DMATRIX* nodes, const D3DMATRIX* object);
// The node-matrix buffer (64 matrices), for code that places model points after a draw.
D3DMATRIX* gsys_GetNodeMatrices();
// Loads the constants every model vertex shader reads (registers 10-20, pixel 4 and 5).
void gsys_SetModelShaderConstants();
// The vertex-blend mode of the skinned drawer (0 for rigid models); modes 2
// and 3 keep the section's fog preset.
extern int32_t gsys_VertexBlendMode;
// One queued translucent batch drawn now with pass 0 (the translucent list's drawer).
struct VbSlotBlock;
void gsys_DrawTranslucentBatch(const D3DMATRIX* node, const VbSlotBlock* slots, const RenderPart* part,
                               const IndexBatch* batch, int32_t shaderNode);
// The selected dynamic lights that the owner filter lets light the current
// node, as one constant loop over registers 21-23 of the point-light vertex
// shader vs (the device adds what each light draws): the number of lights, or
// -1 when vs has no known light outputs (the caller then draws light by
// light). gsys_EndLightLoop ends the loop after the draw.
int32_t gsys_BeginLightLoop(uint32_t vs);
void gsys_EndLightLoop();
// True inside a mirror reflection, and the mirror matrix then.
int32_t gsys_InMirror();
const D3DMATRIX* gsys_MirrorMatrix();

// Shared by the rigid and blended projected-light passes.
struct GsysState;
// Overrides 0-6 off and no forced material.
void gsys_ClearOverrides(GsysState* s);
// A material of that ambient grey and diffuse alpha, every source from it.
void gsys_PlainMaterial(float ambient, float diffuseAlpha);
// The lit base of the projected-light passes: default material 1 and a pushed
// entry with overrides off but the colour record; the caller draws and pops.
void gsys_BeginLitBase();
// One projected light: coordinate generation mode 12 on stages 0 and 1 with
// inverse view x toProjection (x the section's texture animation), lights 0-3
// off, a white material and directional light 0 of grey 0x7F7F7F.
void gsys_BeginProjectedLight(const D3DMATRIX& toProjection, const PartSection* section, const float direction[3]);

#pragma once
// Pose classes: an item (and each LOD of a model) names a class by a
// four-character code, and the class gives the callbacks that place a model's
// parts for an object: a draw callback (fills the part matrices and draws), a
// channel callback (sets the model channels the parts are animated by) and a
// matrices callback (the object's current part matrices, for hit tests).
// Codes hold the first character in the most significant byte. The vehicle
// table is searched first, then the general one; an unknown code takes the
// general row 0, "gnrc". Main thread only; the part arrays are program-wide
// and valid until the next callback.
#include "foundation/types.h"
#include "world/objects/items.h"

#include <cstdint>

struct RenderPart;
struct ModelRecord;

constexpr int32_t POSE_MAX_PARTS = 64;

constexpr uint32_t pose_Code(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
        uint32_t(uint8_t(s[3]));
}

struct PoseClass {
    uint32_t code;
    PoseProc draw;
    PoseChannelProc channel;
    PoseMatricesProc matrices;
};

// The row a code selects (never none).
const PoseClass* pose_FindRow(uint32_t code);
void pose_FindClass(uint32_t code, PoseProc* draw, PoseChannelProc* channel);
PoseMatricesProc pose_FindQueryCallback(uint32_t code);
// The code of an item's four characters ("render_function"), read in reverse
// order as one word; 0 when the first character is 0.
uint32_t pose_ItemCode(const ItemDef* item);
// Binds a model's per-LOD draw callbacks from its class codes, and its
// matrices callback from the first code.
void pose_BindModel(ModelRecord* model);
// The draw callback of a model's LOD, none when unbound.
PoseProc pose_ModelDraw(const ModelRecord* model, int32_t lod);
PoseMatricesProc pose_ModelMatrices(const ModelRecord* model);

// The texture frame the draw callbacks set is the renderer's frame counter 4,
// where the object's own frame byte stands until then (render_DrawObject);
// every draw puts it back to 0.
constexpr int32_t POSE_TEXFRAME_COUNTER = 4;
// The frame of a mesh's animated texture at a total frame count: (total / frame
// time) mod frame count. False, and nothing set, without a frame time or frames.
bool pose_MeshTextureFrame(const RenderPart* mesh, uint32_t totalFrames, int32_t* frame);

// The two fixed matrices that go with the part arrays (made once at start-up).
void pose_InitFixedMatrixA();
void pose_InitFixedMatrixB();
const GameMatrix* pose_FixedMatrixA();
const GameMatrix* pose_FixedMatrixB();
// Part arrays: float draw matrices ([3][3] 0 = hidden) and game matrices
// (word 15: 1 = hidden), POSE_MAX_PARTS each.
D3DMATRIX* pose_DrawArray();
GameMatrix* pose_MatrixArray();

// The hidden parts the world renderer asks for in its pass are its
// render_HiddenNodes (render/world/render.h), ORed with each object's own.
// Bit n of a part mask; parts past 31 have no bit and are never hidden by one.
inline bool pose_PartBit(uint32_t mask, int32_t n) { return n >= 0 && n < 32 && ((mask >> n) & 1u); }
// The object's own hidden-part mask (the class word after the broken-part mask).
inline uint32_t& pose_HiddenMask(dcb* object) { return object->words3[0]; }

// Node n's parent and pivot (Direct3D axes) in a render part; the root is its own parent.
int32_t pose_NodeParent(const RenderPart* mesh, int32_t n);
const float* pose_NodePivot(const RenderPart* mesh, int32_t n);
// Node n keeps its rotation and hangs at its rest offset from its parent.
void pose_ReattachNode(D3DMATRIX* nodes, const RenderPart* mesh, int32_t n);

// The general callbacks.
void gnrc_PoseDraw(const RenderPart* mesh, int32_t, dcb* object, int32_t level);
GameMatrix* gnrc_PoseMatrices(const RenderPart* mesh, dcb* object);
void bldg_PoseDraw(const RenderPart* mesh, int32_t, dcb* object, int32_t level);
GameMatrix* bldg_PoseMatrices(const RenderPart* mesh, dcb* object);
void ewpn_PoseDraw(const RenderPart* mesh, int32_t, dcb* object, int32_t level);
GameMatrix* ewpn_PoseMatrices(const RenderPart* mesh, dcb* object);
void pwp0_PoseDraw(const RenderPart* mesh, int32_t, dcb* object, int32_t level);
void door_PoseDraw(const RenderPart* mesh, int32_t, dcb* object, int32_t level);
GameMatrix* door_PoseMatrices(const RenderPart* mesh, dcb* object);
void tree_PoseDraw(const RenderPart* mesh, int32_t, dcb* object, int32_t level);
// An object group: every node at the object's placement; in the rotor wash node 1 sways.
void tgrp_PoseDraw(const RenderPart* mesh, int32_t, dcb* object, int32_t level);
GameMatrix* tgrp_PoseMatrices(const RenderPart* mesh, dcb* object);
GameMatrix* tree_PoseMatrices(const RenderPart* mesh, dcb* object);
void bone_PoseDraw(const RenderPart* mesh, int32_t, dcb* object, int32_t level);
void bone_SetChannels(dcb* object);
GameMatrix* bone_PoseMatrices(const RenderPart* mesh, dcb* object);
void bfst_PoseDraw(const RenderPart* mesh, int32_t, dcb* object, int32_t level);
GameMatrix* bfst_PoseMatrices(const RenderPart* mesh, dcb* object);

// Attaches a powerup's item effect: at its effect point on the model (position and
// direction through the world matrix), else at its placement. The handle, also the
// object's attached effect; none without an effect.
struct EffectInstance;
EffectInstance* obj_AttachPointEffect(dcb* object);

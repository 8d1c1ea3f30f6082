/*
 * Places the parts of a model for an object and tells where those parts are now. A four-character
 * code is looked up in two static tables, and the row's callbacks are bound to a model or handed
 * to the caller. A draw callback fills the shared array g_draw with one matrix per part, zeroes
 * [3][3] of hidden parts and passes the array to gsys_DrawModel. A matrices callback answers in
 * g_matrices, in some classes by way of g_draw. A result must therefore be used or copied before
 * another callback runs, and channel values and the texture frame counter must be set before the
 * draw.
 */
#include "world/classes/pose.h"

#include "ai/heli/heli_pose.h"
#include "ai/vehicles/aiveh_pose.h"
#include "audio/mixer/audiomgr.h"
#include "audio/speech.h"
#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "foundation/platform/standin.h"
#include "net/client.h"
#include "render/gsys/gsys.h"
#include "render/models/model.h"
#include "render/models/model_channel.h"
#include "render/models/model_point.h"
#include "render/world/gsys_draw.h"
#include "render/world/render.h"
#include "terrain_fx/effects/wash.h"
#include "terrain_fx/particles/part.h"
#include "world/anim/animmap.h"
#include "world/classes/classfn.h"
#include "world/classes/mount.h"
#include "world/objects/obj.h"
#include "world/objects/person_pose.h"
#include "world/player/camera.h"
#include "world/player/player.h"
#include "world/rounds/round.h"
#include "world/weapons/powerup.h"
#include "world/weapons/weapon.h"

#include <algorithm>
#include <cstring>

namespace {

D3DMATRIX g_draw[POSE_MAX_PARTS];
GameMatrix g_matrices[POSE_MAX_PARTS];
GameMatrix g_fixedA, g_fixedB;

// A class without channels gets this instead of null, so a caller can run a row's channel callback
// without a check.
void nullChannel(dcb*) {}
GameMatrix* noMatrices(const RenderPart*, dcb*) { return nullptr; }

void trcrChannels(dcb* o) { trcr_PoseCallback(o); }

// A row may mix the functions of two classes: "aicm" draws and sets channels as the aiveh rows do
// but answers with heli_PoseMatrices. When adding a row, choose the three callbacks separately.
const PoseClass kVehicle[] = {
    {pose_Code("tlvk"), heli_PoseDraw, heli_SetChannels, heli_PoseMatrices},
    {pose_Code("chel"), aiveh_PoseDraw, aiveh_SetChannels, gnrc_PoseMatrices},
    {pose_Code("cveh"), aiveh_PoseDraw, aiveh_SetChannels, gnrc_PoseMatrices},
    {pose_Code("cpln"), aiveh_PoseDraw, aiveh_SetChannels, gnrc_PoseMatrices},
    {pose_Code("tgrp"), tgrp_PoseDraw, nullChannel, tgrp_PoseMatrices},
    {pose_Code("aicm"), aiveh_PoseDraw, aiveh_SetChannels, heli_PoseMatrices},
};

// Row 0 must stay "gnrc": pose_FindRow returns it by position, not by code, for a code found in
// neither table.
const PoseClass kGeneral[] = {
    {pose_Code("gnrc"), gnrc_PoseDraw, nullChannel, gnrc_PoseMatrices},
    {pose_Code("bldg"), bldg_PoseDraw, nullChannel, bldg_PoseMatrices},
    {pose_Code("ewpn"), ewpn_PoseDraw, nullChannel, ewpn_PoseMatrices},
    {pose_Code("gnrc"), gnrc_PoseDraw, nullChannel, gnrc_PoseMatrices},
    {pose_Code("org0"), bone_PoseDraw, bone_SetChannels, bone_PoseMatrices},
    {pose_Code("pwp0"), pwp0_PoseDraw, nullChannel, noMatrices},
    {pose_Code("door"), door_PoseDraw, nullChannel, door_PoseMatrices},
    {pose_Code("tree"), tree_PoseDraw, nullChannel, tree_PoseMatrices},
    {pose_Code("bone"), bone_PoseDraw, bone_SetChannels, bone_PoseMatrices},
    {pose_Code("bfst"), bfst_PoseDraw, bone_SetChannels, bfst_PoseMatrices},
    {pose_Code("ewep"), gnrc_PoseDraw, ewep_SetPose, gnrc_PoseMatrices},
    {pose_Code("trcr"), gnrc_PoseDraw, trcrChannels, gnrc_PoseMatrices},
};

// The clamp keeps loops over the parts inside the fixed arrays: a mesh of 70 groups is placed and
// answered as 64, and a null mesh as 0.
int32_t partCount(const RenderPart* mesh) { return mesh ? std::clamp(mesh->groupCount, 0, POSE_MAX_PARTS) : 0; }

// The object's world matrix in float form: the stored one for a static
// object, else its placement.
void worldMatrix(D3DMATRIX* out, const dcb* o)
{
    if (o->flags & DCB_STATIC)
        math_GameToD3DMatrix(out, &o->matrix);
    else
        math_PlacementToD3DMatrix(out, &o->pos);
}

// Brings the stored world matrix up to date unless the object is static.
const GameMatrix* updatedMatrix(dcb* o)
{
    // This writes into the object itself, so a matrices query also refreshes the stored matrix of
    // a moving object. A static object's matrix is taken as it stands.
    if (!(o->flags & DCB_STATIC))
        dcb_BuildMatrix(&o->matrix, o);
    return &o->matrix;
}

void fillAll(D3DMATRIX* nodes, int32_t n, const D3DMATRIX& m)
{
    for (int32_t i = 0; i < n; ++i)
        nodes[i] = m;
}

void hideParts(D3DMATRIX* nodes, int32_t n, uint32_t mask)
{
    // Run this after fillAll, which would overwrite the marks. A mask of 5 hides parts 0 and 2.
    for (int32_t i = 0; i < n; ++i)
        if (pose_PartBit(mask, i))
            nodes[i].m[3][3] = 0.0f;
}

// The mesh's animated texture by the total frame counter, when it has one.
void textureFrame(const RenderPart* mesh)
{
    int32_t frame = 0;
    // When the mesh has no animated texture the counter is left alone, so the frame the caller put
    // there still holds for the draw.
    if (pose_MeshTextureFrame(mesh, client_TimeCounters[0], &frame))
        gsys_AnimFrames[POSE_TEXFRAME_COUNTER] = frame;
}

void draw(const RenderPart* mesh, const D3DMATRIX* nodes)
{
    // The lit and unlit paths are one drawer until the lit one exists.
    gsys_DrawModel(mesh, nodes);
    // Without the reset the next model drawn would inherit this frame. The held weapon relies on
    // it: it is drawn right after a body whose frame was the tracer colour.
    gsys_AnimFrames[POSE_TEXFRAME_COUNTER] = 0;
}

// The muzzle flash of a worked gun: 1, 2, 3, one step a draw.
int32_t g_flashFrame = 0;

void runChannels(dcb* o)
{
    // The callback comes from the item, not from the class table, and either pointer may be null.
    // It has to run before the draw, which reads the channel values.
    if (o->itemDef && o->itemDef->poseChannel)
        o->itemDef->poseChannel(o);
}

GameMatrix* toGameArray(const D3DMATRIX* nodes, int32_t n)
{
    GameMatrix* out = pose_MatrixArray();
    for (int32_t i = 0; i < n; ++i) {
        math_D3DToGameMatrix(&out[i], &nodes[i]);
        // The two arrays mark hidden parts in opposite ways: a float [3][3] of 0 becomes 1 here,
        // anything else 0. It follows the conversion so that the flag is what remains in this
        // word.
        out[i].m[3][3] = nodes[i].m[3][3] == 0.0f ? 1 : 0;
    }
    return out;
}

// The same matrix for every part, last word 0.
GameMatrix* allGame(const GameMatrix& m, int32_t n)
{
    GameMatrix* out = pose_MatrixArray();
    for (int32_t i = 0; i < n; ++i) {
        out[i] = m;
        // The word is a hidden flag in this array, so whatever the source matrix carried there
        // must not reach the caller.
        out[i].m[3][3] = 0;
    }
    return out;
}

// Door channels DOOR_00.. DOOR_15 from the object's entries of the door table;
// doors past the sixteenth have no channel, and entries outside the table none.
void doorChannels(dcb* o)
{
    const ItemDef* d = o->itemDef;
    if (!d)
        return;
    // classArea[0] holds the index of the object's first door entry; its other doors follow in
    // consecutive entries.
    const int32_t first = static_cast<int32_t>(o->classArea[0]);
    const int32_t count = std::min<int32_t>(d->kind[0], 16);
    for (int32_t i = 0; i < count; ++i) {
        // The sum is made in 64 bits because a first index near the 32-bit limit would overflow
        // before the range check could refuse it.
        const int64_t e = int64_t(first) + i;
        if (e < 0 || e >= items_DoorCount)
            continue;
        char name[8] = "DOOR_00";
        // Only the two digits change: door 12 gives '1' and '2', hence "DOOR_12".
        name[5] = static_cast<char>('0' + i / 10);
        name[6] = static_cast<char>('0' + i % 10);
        model_ChannelValues[model_FindChannel(name)] = static_cast<int32_t>(items_Doors[e].opening);
    }
}

} // namespace

const PoseClass* pose_FindRow(uint32_t code)
{
    // The loops run by reference because the address of the row is returned. It points into a
    // static table and stays valid for the whole run.
    for (const PoseClass& r : kVehicle)
        if (r.code == code)
            return &r;
    for (const PoseClass& r : kGeneral)
        if (r.code == code)
            return &r;
    return &kGeneral[0];
}

void pose_FindClass(uint32_t code, PoseProc* drawOut, PoseChannelProc* channel)
{
    const PoseClass* r = pose_FindRow(code);
    // Either output may be null when the caller wants just the other one.
    if (drawOut)
        *drawOut = r->draw;
    if (channel)
        *channel = r->channel;
}

PoseMatricesProc pose_FindQueryCallback(uint32_t code) { return pose_FindRow(code)->matrices; }

bool pose_MeshTextureFrame(const RenderPart* mesh, uint32_t totalFrames, int32_t* frame)
{
    // A part without frames has nothing to count through (and no count to divide by).
    if (!mesh || !frame || mesh->texFrameTime == 0 || mesh->texFrameCount < 1)
        return false;
    // The counter is unsigned and is widened to 64 bits, so totals past 2^31 stay positive. With a
    // frame time of 4 and 3 frames, a total of 30 gives step 7 and frame 1.
    const int64_t step = int64_t{totalFrames} / mesh->texFrameTime;
    *frame = static_cast<int32_t>(step % mesh->texFrameCount);
    return true;
}

uint32_t pose_ItemCode(const ItemDef* item)
{
    if (!item || !item->poseCode[0])
        return 0;
    // Reading the characters as unsigned bytes stops one above 127 from spreading its sign over
    // the higher bytes. "gnrc" gives 0x676E7263, the same word pose_Code makes for the tables.
    const auto* c = reinterpret_cast<const uint8_t*>(item->poseCode);
    return uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | uint32_t(c[3]);
}

// The model header keeps untyped slots; the pose callbacks go through them and back.
void pose_BindModel(ModelRecord* model)
{
    if (!model)
        return;
    ModelFileHeader& h = model->header;
    // Slots past the model's LOD count are cleared, so pose_ModelDraw returns null for them and no
    // earlier binding survives.
    for (int32_t i = 0; i < MODEL_MAX_LODS; ++i)
        h.lodDraw[i] = i < h.lodCount ? reinterpret_cast<ModelLodFn>(pose_FindRow(h.classCode[i])->draw) : nullptr;
    // Hit tests use the class of LOD 0 whichever LOD is drawn. The row is never null, so even a
    // model without LODs gets a callback here.
    h.firstClassFn = reinterpret_cast<ModelLodFn>(pose_FindRow(h.classCode[0])->matrices);
}

PoseProc pose_ModelDraw(const ModelRecord* model, int32_t lod)
{
    if (!model || lod < 0 || lod >= MODEL_MAX_LODS)
        return nullptr;
    // The slot type is mere storage: the pointer must be cast back to its real type before a call,
    // since calling it through ModelLodFn is undefined behaviour.
    return reinterpret_cast<PoseProc>(model->header.lodDraw[lod]);
}

PoseMatricesProc pose_ModelMatrices(const ModelRecord* model)
{
    return model ? reinterpret_cast<PoseMatricesProc>(model->header.firstClassFn) : nullptr;
}

void pose_InitFixedMatrixA()
{
    // The zero position leaves a pure rotation. Until this has run, pose_FixedMatrixA points at a
    // matrix of zeros.
    const Placement p{{0, 0, 0}, {0xEAAB0000u, 0xD1C80000u, 0xEAAB0000u}};
    math_AnglesToMatrix(&g_fixedA, &p);
}

void pose_InitFixedMatrixB()
{
    const Placement p{{0, 0, 0}, {0x80000000u, 0xEE390000u, 0xF5560000u}};
    math_AnglesToMatrix(&g_fixedB, &p);
}

D3DMATRIX* pose_DrawArray() { return g_draw; }
GameMatrix* pose_MatrixArray() { return g_matrices; }
const GameMatrix* pose_FixedMatrixA() { return &g_fixedA; }
const GameMatrix* pose_FixedMatrixB() { return &g_fixedB; }

int32_t pose_NodeParent(const RenderPart* mesh, int32_t n)
{
    // The root, a number out of range and a mesh without node data all answer 0, which lets
    // callers index the node array with the result.
    if (!mesh || n <= 0 || n >= mesh->groupCount || !mesh->nodeAnims)
        return 0;
    const int32_t p = mesh->nodeAnims[n].parent;
    return p < mesh->groupCount ? p : 0;
}

const float* pose_NodePivot(const RenderPart* mesh, int32_t n)
{
    // Callers read three floats without a check, so a missing pivot is answered with this shared
    // zero vector instead of null.
    static const float zero[3] = {};
    if (!mesh || n < 0 || n >= mesh->groupCount || !mesh->groups)
        return zero;
    return mesh->groups[n].pivot;
}

void pose_ReattachNode(D3DMATRIX* nodes, const RenderPart* mesh, int32_t n)
{
    if (!mesh || n < 0 || n >= partCount(mesh))
        return;
    // The parent must already be in its final place, because the new position is worked out from
    // its matrix: reattach parents before their children.
    const int32_t p = pose_NodeParent(mesh, n);
    const float* pn = pose_NodePivot(mesh, n);
    const float* pp = pose_NodePivot(mesh, p);
    // The rest offset is the difference of the two pivots: a child at (1, 2, 0) under a parent at
    // (1, 0, 0) hangs at (0, 2, 0) in the parent's axes. For the root the offset is zero and it
    // stays where it is.
    const float d[3] = {pn[0] - pp[0], pn[1] - pp[1], pn[2] - pp[2]};
    float t[3];
    math_TransformPointF(&nodes[p], d, t);
    nodes[n].m[3][0] = t[0];
    nodes[n].m[3][1] = t[1];
    nodes[n].m[3][2] = t[2];
}

void gnrc_PoseDraw(const RenderPart* mesh, int32_t, dcb* o, int32_t)
{
    if (!mesh || !o)
        return;
    runChannels(o);
    textureFrame(mesh);
    const int32_t n = partCount(mesh);
    D3DMATRIX w;
    worldMatrix(&w, o);
    D3DMATRIX* nodes = pose_DrawArray();
    fillAll(nodes, n, w);
    // With thirdModel set, neither the object's own mask nor the renderer's applies and the whole
    // mesh is drawn.
    if (!o->thirdModel)
        hideParts(nodes, n, pose_HiddenMask(o) | render_HiddenNodes);
    draw(mesh, nodes);
}

GameMatrix* gnrc_PoseMatrices(const RenderPart* mesh, dcb* o)
{
    if (!mesh || !o)
        return nullptr;
    // No part is flagged hidden here, so a query still gets a placed matrix for parts that the
    // draw leaves out.
    return allGame(*updatedMatrix(o), partCount(mesh));
}

void bldg_PoseDraw(const RenderPart* mesh, int32_t, dcb* o, int32_t)
{
    if (!mesh || !o)
        return;
    textureFrame(mesh);
    const int32_t n = partCount(mesh);
    // Byte 0 of the class data names a part whose pivot serves as the building's origin; 0 or a
    // number past the parts means the mesh origin.
    const int32_t k = o->classBytes[0];
    D3DMATRIX w;
    if (k != 0 && k < n) {
        GameMatrix g;
        dcb_BuildMatrix(&g, o);
        D3DMATRIX scaled, t;
        math_GameToD3DMatrix(&scaled, &g);
        const float* pv = pose_NodePivot(mesh, k);
        math_MatrixTranslationF(&t, -pv[0], -pv[1], -pv[2]);
        // The left matrix acts first: the mesh is moved so that the pivot lies at the origin, then
        // placed. A point at the pivot thus lands exactly on the object's position.
        w = *math_MatrixMultiplyF(&t, &scaled);
    } else {
        math_PlacementToD3DMatrix(&w, &o->pos);
    }
    D3DMATRIX* nodes = pose_DrawArray();
    fillAll(nodes, n, w);
    hideParts(nodes, n, pose_HiddenMask(o) | render_HiddenNodes);
    draw(mesh, nodes);
}

GameMatrix* bldg_PoseMatrices(const RenderPart* mesh, dcb* o)
{
    if (!mesh || !o)
        return nullptr;
    GameMatrix g;
    if (o->flags & DCB_STATIC)
        g = o->matrix;
    else
        math_AnglesToMatrix(&g, &o->pos);
    const int32_t n = partCount(mesh);
    GameMatrix* out = allGame(g, n);
    // Counting starts at 1, so part 0 stays flagged as shown even with bit 0 set: a mask of 5
    // flags part 2 alone. The renderer's own mask is left out, as it concerns a drawing pass.
    for (int32_t i = 1; i < n; ++i)
        out[i].m[3][3] = pose_PartBit(pose_HiddenMask(o), i) ? 1 : 0;
    return out;
}

namespace {

// Parts 1 and 2 of a worked gun turn by the user's aim about the mesh's pivot.
bool gunTurn(const RenderPart* mesh, dcb* o, Placement* turn)
{
    dcb* user = o->user;
    // The link counts only when it holds from both sides. A user who has moved on to something
    // else is dropped from the gun here, so even a query can change the object.
    if (user && user->used != o) {
        o->user = nullptr;
        user = nullptr;
    }
    if (!user)
        return false;
    const float* pv = pose_NodePivot(mesh, 1);
    // The pivot is float and the placement 16.16, so 1.5 becomes -98304. The minus sign brings the
    // pivot to the origin before the turn.
    turn->pos = {static_cast<Fixed16>(-pv[0] * 65536.0f), static_cast<Fixed16>(-pv[1] * 65536.0f),
                 static_cast<Fixed16>(-pv[2] * 65536.0f)};
    // The yaw is relative to the gun, whose own heading comes in later with the base matrix.
    // Unsigned wrap keeps it right across zero: user 0x10 and gun 0xFFFFFFF0 give 0x20.
    turn->ang[0] = user->pos.ang[0] - o->pos.ang[0];
    turn->ang[1] = (user->prevPos.ang[2] >> 1) + user->pos.ang[1];
    turn->ang[2] = 0;
    return true;
}

} // namespace

void ewpn_PoseDraw(const RenderPart* mesh, int32_t, dcb* o, int32_t)
{
    if (!mesh || !o)
        return;
    const int32_t n = partCount(mesh);
    D3DMATRIX* nodes = pose_DrawArray();
    D3DMATRIX base;
    // The object's scale, else its item's, else none: a scale of 0 would flatten the gun.
    const Fixed16 scale = o->scale ? o->scale : (o->itemDef && o->itemDef->scale ? o->itemDef->scale : 0x10000);
    math_PlacementToD3DMatrixScaled(&base, &o->pos, static_cast<uint32_t>(scale));
    fillAll(nodes, n, base);
    Placement turn{};
    // This must come before the flash test below, because it clears a user who no longer works the
    // gun.
    if (gunTurn(mesh, o, &turn)) {
        D3DMATRIX pivot;
        math_PlacementToD3DPivotMatrix(&pivot, &turn);
        const D3DMATRIX turned = *math_MatrixMultiplyF(&pivot, &base);
        // The barrel and the flash turn together while part 0 keeps the base matrix. The minimum
        // with n leaves a mesh of two parts with just part 1 turned.
        for (int32_t i = 1; i < std::min(n, 3); ++i)
            nodes[i] = turned;
    }
    // The muzzle flash shows only while the user fires, its frame stepping each draw.
    if (o->user && (o->user->flags & 0x800)) {
        // One counter serves all guns, so two guns firing in the same frame each advance it. From
        // 3 it goes back to 1; 0 occurs only before the first shot.
        g_flashFrame = g_flashFrame % 3 + 1;
        gsys_AnimFrames[POSE_TEXFRAME_COUNTER] = g_flashFrame;
    } else if (n > 2) {
        nodes[2].m[3][3] = 0.0f;
    }
    draw(mesh, nodes);
}

GameMatrix* ewpn_PoseMatrices(const RenderPart* mesh, dcb* o)
{
    if (!mesh || !o)
        return nullptr;
    GameMatrix g;
    math_AnglesToMatrix(&g, &o->pos);
    const int32_t n = partCount(mesh);
    GameMatrix* out = allGame(g, n);
    Placement turn{};
    if (gunTurn(mesh, o, &turn)) {
        GameMatrix t, moved;
        math_AnglesToMatrix(&t, &turn);
        // The operands stand in the reverse order of the float product in the draw: placement
        // first, then the turn.
        math_MatrixMultiply(&g, &t, &moved);
        for (int32_t i = 1; i < std::min(n, 3); ++i) {
            out[i] = moved;
            out[i].m[3][3] = 0;
        }
    }
    return out;
}

void pwp0_PoseDraw(const RenderPart* mesh, int32_t, dcb* o, int32_t)
{
    if (!mesh || !o)
        return;
    D3DMATRIX w;
    worldMatrix(&w, o);
    D3DMATRIX* nodes = pose_DrawArray();
    fillAll(nodes, partCount(mesh), w);
    // Neither hidden masks nor channels are applied, and the texture frame is whatever the counter
    // already held.
    draw(mesh, nodes);
}

void door_PoseDraw(const RenderPart* mesh, int32_t, dcb* o, int32_t)
{
    if (!mesh || !o)
        return;
    textureFrame(mesh);
    const int32_t n = partCount(mesh);
    D3DMATRIX w;
    worldMatrix(&w, o);
    D3DMATRIX* nodes = pose_DrawArray();
    fillAll(nodes, n, w);
    hideParts(nodes, n, pose_HiddenMask(o) | render_HiddenNodes);
    // The openings must be in the channels before the draw, which animates the door nodes from
    // them.
    doorChannels(o);
    draw(mesh, nodes);
}

GameMatrix* door_PoseMatrices(const RenderPart* mesh, dcb* o)
{
    if (!mesh || !o)
        return nullptr;
    const int32_t n = partCount(mesh);
    D3DMATRIX w;
    worldMatrix(&w, o);
    D3DMATRIX* nodes = pose_DrawArray();
    fillAll(nodes, n, w);
    doorChannels(o);
    // The animated node matrices are computed here without drawing, from the same door channels,
    // so a hit test meets the doors as far open as they appear.
    const D3DMATRIX* done = gsys_ComputeNodeMatrices(mesh, nodes, &w);
    return toGameArray(done, n);
}

namespace {

// The sway of a plant or a hanging group in the rotor wash: five waves of the
// push s (16.16) with a phase from the position and the world update counter,
// as angles in 1/65536 turn about the vertical axis and the two horizontal ones.
struct Sway {
    int64_t vertical, first, second;
};
Sway swayWaves(const GameVector& p, int32_t s)
{
    // A wave fades in once the push passes its threshold and is full 0x4000 later: from 0x3000, a
    // push of 0x5000 gives 0x2000 and one of 0x8000 gives 0x4000.
    auto band = [s](int32_t from) { return static_cast<int64_t>(std::clamp(s - from, 0, 0x4000)); };
    auto sine = [](uint32_t angle) {
        Fixed22 sn, cs;
        math_SinCos(angle, &sn, &cs);
        return static_cast<int64_t>(sn);
    };
    // The position is taken in quarter units, so plants standing apart sway out of step. Sums and
    // products are unsigned and may wrap. The shifts keep the low bits of the phase: a shift of 27
    // repeats every 32 updates, 25 every 128 and 24 every 256.
    const uint32_t q = static_cast<uint32_t>(p.x >> 14) + static_cast<uint32_t>(p.y >> 14) +
                       static_cast<uint32_t>(p.z >> 14) + obj_WorldUpdateCounter;
    // The push is capped at 0xC000 in this wave. A sine value of 1 << 22 gives 2048 after the
    // shift and 1536 at the cap.
    const int64_t w1 = ((sine((7 * q) << 25) >> 11) * std::min<int64_t>(s, 0xC000)) >> 16;
    const int64_t w2 = ((sine((11 * q) << 24) >> 10) * band(0x3000)) >> 16;
    const int64_t w3 = ((sine(q << 27) >> 10) * band(0x6000)) >> 16;
    const int64_t w4 = ((sine((5 * q) << 24) >> 9) * band(0x9000)) >> 16;
    const int64_t w5 = ((sine(q << 25) >> 12) * s) >> 16;
    return {w1 + w4 + w5, w2, w3};
}

// Node 1 turned about its pivot by the sway (angles shifted right by `shift`):
// translation by minus the pivot, the three turns, then node 1's own matrix
// without its translation, and the pivot carried by node 0 added back. The
// crown stays where the object stands instead of taking its translation twice.
void swayNode1(D3DMATRIX* nodes, const RenderPart* mesh, const Sway& sway, int32_t shift)
{
    const float* pv = pose_NodePivot(mesh, 1);
    // Turns of 65536 steps to radians: 16384 steps make a quarter turn.
    constexpr float kTurn = 6.28318530717958647692f / 65536.0f;
    D3DMATRIX t, ry, rx, rz;
    math_MatrixTranslationF(&t, -pv[0], -pv[1], -pv[2]);
    math_MatrixRotationYF(&ry, static_cast<float>(sway.vertical >> shift) * kTurn);
    math_MatrixRotationXF(&rx, static_cast<float>(sway.first >> shift) * kTurn);
    math_MatrixRotationZF(&rz, static_cast<float>(sway.second >> shift) * kTurn);
    D3DMATRIX r = nodes[1];
    r.m[3][0] = r.m[3][1] = r.m[3][2] = 0.0f;
    D3DMATRIX m = *math_MatrixMultiplyF(&t, &ry);
    m = *math_MatrixMultiplyF(&m, &rx);
    m = *math_MatrixMultiplyF(&m, &rz);
    m = *math_MatrixMultiplyF(&m, &r);
    const float pivot[3] = {pv[0], pv[1], pv[2]};
    float at[3];
    // Node 0 must still hold the object's plain placement, so the node array has to be filled
    // before this function is called.
    math_TransformPointF(&nodes[0], pivot, at);
    m.m[3][0] += at[0];
    m.m[3][1] += at[1];
    m.m[3][2] += at[2];
    nodes[1] = m;
}

// The push of the rotor wash two units above the object: its strength, 0 for none.
int32_t washAbove(const dcb* o, GameVector* dir)
{
    GameVector at = o->pos.pos;
    at.z += 0x20000;
    int32_t strength = 0;
    if (!wash_ForceAtPoint(&at, &strength, dir))
        return 0;
    return strength;
}

} // namespace

void tree_PoseDraw(const RenderPart* mesh, int32_t, dcb* o, int32_t)
{
    if (!mesh || !o)
        return;
    runChannels(o);
    textureFrame(mesh);
    const int32_t n = partCount(mesh);
    D3DMATRIX w;
    worldMatrix(&w, o);
    D3DMATRIX* nodes = pose_DrawArray();
    // One matrix past the last part is filled too; the minimum keeps a mesh of 64 parts inside the
    // array.
    fillAll(nodes, std::min(n + 1, POSE_MAX_PARTS), w);
    hideParts(nodes, n, pose_HiddenMask(o) | render_HiddenNodes);
    GameVector dir{};
    // A plant of one part has no node 1 to bend, so the wash is not even asked for.
    const int32_t push = n > 1 ? washAbove(o, &dir) : 0;
    if (push > 0) {
        swayNode1(nodes, mesh, swayWaves(o->pos.pos, push), 2);
        // The crown leans with the wash too.
        float d[3];
        math_GameToD3DVector(d, &dir);
        // The shift grows with the push: 0x8000 gives a factor of 1.5 on the wash direction.
        const float f = static_cast<float>(push) * 3.0f / 65536.0f;
        nodes[1].m[3][0] += d[0] * f;
        nodes[1].m[3][1] += d[1] * f;
        nodes[1].m[3][2] += d[2] * f;
    }
    draw(mesh, nodes);
}

GameMatrix* tree_PoseMatrices(const RenderPart* mesh, dcb* o)
{
    if (!mesh || !o)
        return nullptr;
    GameMatrix g;
    // The matrix is built in a local, leaving the stored one alone, and the sway is left out: hit
    // tests meet the plant at rest.
    dcb_BuildMatrix(&g, o);
    return allGame(g, partCount(mesh));
}

void tgrp_PoseDraw(const RenderPart* mesh, int32_t, dcb* o, int32_t)
{
    if (!mesh || !o)
        return;
    const int32_t n = partCount(mesh);
    D3DMATRIX w;
    math_PlacementToD3DMatrix(&w, &o->pos);
    D3DMATRIX* nodes = pose_DrawArray();
    fillAll(nodes, n, w);
    GameVector dir{};
    // The sway is the tree's with angles shifted by 4 instead of 2, a quarter as wide, and the
    // group is not pushed along the wash direction.
    const int32_t push = n > 1 ? washAbove(o, &dir) : 0;
    if (push > 0)
        swayNode1(nodes, mesh, swayWaves(o->pos.pos, push), 4);
    draw(mesh, nodes);
}

GameMatrix* tgrp_PoseMatrices(const RenderPart* mesh, dcb* o) { return tree_PoseMatrices(mesh, o); }

void bone_SetChannels(dcb* o)
{
    if (!o)
        return;
    int32_t talk = 0;
    if (o == speech_Object()) {
        const uint32_t level = audiomgr_VoiceLevel();
        // The mask matches the bits that survive the shift by 7, so a huge level cannot slip
        // through as a small one. Level 256 gives 32768, while 512 and above give 65536.
        talk = (level & 0x1FFFFFF) < 513 ? static_cast<int32_t>(level << 7) : 0x10000;
    }
    model_ChannelValues[model_FindChannel("TALK")] = talk;
    int32_t death = 65535;
    // The channel rests at its end value for the living. For the dead it is 0 up to a markerWait
    // of 62, then climbs: 155 gives 32768 and 247 gives 65183, and from 248 on it is 65535 again.
    if ((o->flags & DCB_DEAD) && o->markerWait < 248)
        death = (std::max(o->markerWait - 62, 0) << 16) / 186;
    model_ChannelValues[model_FindChannel("DEATH")] = death;
    // -90..+90 degrees onto 0..65535, as a signed sum: at -90 the unsigned one
    // would wrap to 0xFFFFFFC0 and leave the channel's range.
    const int64_t pitch = int64_t(static_cast<int32_t>(o->pos.ang[1])) + 0x3FFFFFC0;
    // Level aim gives 32767, and a quarter turn up, 0x40000000, gives 65535. The clamp holds
    // steeper angles at the ends.
    model_ChannelValues[model_FindChannel("ORG_GUNPITCH")] =
        static_cast<int32_t>(std::clamp<int64_t>(pitch, 0, 0x7FFFFFFF) >> 15);
}

namespace {

// The held weapon in the posed body's weapon hand, every part at one matrix:
// the third-person model of its current weapon while that weapon is shown.
void drawHeldWeapon(D3DMATRIX* nodes, const RenderPart* mesh, const dcb* o, int32_t level)
{
    const WeaponDef* held = o->weapon ? o->weapon->def : nullptr;
    const ModelRecord* w = held && player_WeaponVisible(o) ? held->gfx3 : nullptr;
    if (!w || !objclass_ReattachWeaponHand(nodes, mesh))
        return;
    // A weapon may have fewer LODs than the body: level 5 on one with 3 LODs starts at 2. If that
    // LOD has no mesh, the loop steps down towards LOD 0.
    int32_t lod = std::clamp(level, 0, std::max<int32_t>(w->header.lodCount, 1) - 1);
    while (lod > 0 && !w->header.parts[lod])
        --lod;
    const RenderPart* gun = w->header.parts[lod];
    if (!gun)
        return;
    const float grip[3] = {0.05f, -0.05f, 0.051f};
    float at[3];
    // The grip offset is in the hand's own axes, so it goes through the hand's matrix and follows
    // each turn of the wrist.
    math_TransformPointF(&nodes[16], grip, at);
    D3DMATRIX hand = nodes[16];
    hand.m[3][0] = at[0];
    hand.m[3][1] = at[1];
    hand.m[3][2] = at[2];
    // A separate array keeps the body's posed nodes intact while the weapon is drawn.
    static D3DMATRIX parts[POSE_MAX_PARTS];
    fillAll(parts, partCount(gun), hand);
    draw(gun, parts);
}

} // namespace

void bone_PoseDraw(const RenderPart* mesh, int32_t, dcb* o, int32_t level)
{
    // Seen from its own eye, the body and its weapon are not drawn.
    if (!mesh || !o || !o->anim || (o == camera_View.tracked && camera_View.mode == CAMERA_FIRST))
        return;
    D3DMATRIX* nodes = pose_DrawArray();
    objclass_PoseSkeletonPart(nodes, o, mesh, nullptr);
    // A body's texture frame is its tracer colour.
    gsys_AnimFrames[POSE_TEXFRAME_COUNTER] = static_cast<int32_t>(o->tracerColour);
    draw(mesh, nodes);
    // This comes last because it works on the body's node array, from which the body must already
    // have been drawn.
    drawHeldWeapon(nodes, mesh, o, level);
}

GameMatrix* bone_PoseMatrices(const RenderPart* mesh, dcb* o)
{
    // There is no first-person test here: a body that is not drawn from its own eye still answers
    // hit tests.
    if (!mesh || !o || !o->anim)
        return nullptr;
    D3DMATRIX* nodes = pose_DrawArray();
    objclass_PoseSkeletonPart(nodes, o, mesh, nullptr);
    return toGameArray(nodes, partCount(mesh));
}

namespace {

// The fast skeleton: the animation's part matrices placed by the body yaw and pitch offset.
int32_t fastPose(D3DMATRIX* nodes, const RenderPart* mesh, dcb* o, bool pitch)
{
    // A copy is changed, so the object keeps its own angles. The draw includes the pitch, while
    // the matrices query asks for an upright body.
    Placement p = o->pos;
    p.ang[0] = o->prevPos.ang[0];
    p.ang[1] = pitch ? o->prevPos.ang[1] : 0;
    D3DMATRIX w;
    math_PlacementToD3DMatrix(&w, &p);
    return objclass_PoseMeshParts(nodes, &w, mesh, o->anim);
}

} // namespace

void bfst_PoseDraw(const RenderPart* mesh, int32_t, dcb* o, int32_t)
{
    if (!mesh || !o)
        return;
    D3DMATRIX* nodes = pose_DrawArray();
    fastPose(nodes, mesh, o, true);
    draw(mesh, nodes);
}

GameMatrix* bfst_PoseMatrices(const RenderPart* mesh, dcb* o)
{
    if (!mesh || !o)
        return nullptr;
    D3DMATRIX* nodes = pose_DrawArray();
    // The count is the one the pose returned, not the mesh's own part count.
    return toGameArray(nodes, fastPose(nodes, mesh, o, false));
}

EffectInstance* obj_AttachPointEffect(dcb* o)
{
    const PowerUpObject* p = o ? powerup_Object(o) : nullptr;
    if (!p || !p->itemEffect)
        return nullptr;
    const ModelRecord* model = dcb_GetModel(o);
    const ModelPoint* point = model && p->itemEffectPoint ? model_PointAt(model, p->itemEffectPoint) : nullptr;
    if (!point) {
        o->effect = part_SpawnEffectAt(o, nullptr, &o->pos.pos, p->itemEffect);
        return o->effect;
    }
    // A moving object's matrix may date from an earlier place, and the effect would start there
    // without this.
    if (!(o->flags & DCB_STATIC))
        dcb_BuildMatrix(&o->matrix, o);
    SpawnRecord r{};
    r.flags = 2;
    r.effect = p->itemEffect;
    r.owner = o;
    const GameVector at{point->pos[0], point->pos[1], point->pos[2]};
    const GameVector dir{point->dir[0], point->dir[1], point->dir[2]};
    math_TransformVector(&o->matrix, &at, &r.pos);
    // The direction is only rotated: adding the object's position, as for the point above, would
    // spoil it.
    math_RotateVector(&o->matrix, &dir, &r.dir);
    o->effect = part_SpawnEffect(&r, 0);
    return o->effect;
}

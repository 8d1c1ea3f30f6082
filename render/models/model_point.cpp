// Points and light points of models placed in the world.
#include "render/models/model_point.h"

#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "render/gsys/light.h"
#include "render/models/model_internal.h"
#include "render/world/gsys_draw.h"
#include "world/objects/dcb.h"

#include <cstring>

namespace {

// Node index of a point: -1, or one past LOD 0's groups, means the first.
int32_t nodeOf(const ModelPoint* p, const RenderPart* part)
{
    // With 4 groups, indices 0 to 3 stand as they are, while -1, 4 and a missing part all give 0.
    int32_t n = p->group;
    return n < 0 || !part || n >= part->groupCount ? 0 : n;
}

// The node's world matrix on LOD 0 with every node given the object's matrix.
bool nodeMatrix(const ModelRecord* model, const GameMatrix* world, int32_t node, D3DMATRIX* out)
{
    const RenderPart* part = model ? model->header.parts[0] : nullptr;
    D3DMATRIX w;
    math_GameToD3DMatrix(&w, world);
    // Without nodes to pose, the object's own matrix is the answer.
    if (!part || part->groupCount < 1) {
        *out = w;
        return true;
    }
    D3DMATRIX nodes[GSYS_MAX_NODES];
    // The stack array bounds the count; a node past it falls back to node 0 below.
    int32_t count = part->groupCount < GSYS_MAX_NODES ? part->groupCount : GSYS_MAX_NODES;
    for (int32_t i = 0; i < count; i++)
        nodes[i] = w;
    // Picks the wanted node out of the whole computed set and copies it, so the caller holds no
    // pointer into that set.
    const D3DMATRIX* m = gsys_ComputeNodeMatrices(part, nodes, nullptr);
    *out = m[node < count ? node : 0];
    return true;
}

} // namespace

const ModelPoint* model_FindPoint(const ModelRecord* model, const char* name)
{
    int32_t i = model_FindPointIndex(model, name);
    // The index is 1-based with 0 for no match, hence the step back by one.
    return i ? &model->header.points[i - 1] : nullptr;
}

int32_t model_FindPointIndex(const ModelRecord* model, const char* name)
{
    if (!model || !name || !name[0] || !model->header.points)
        return 0;
    for (int32_t i = 0; i < model->header.pointCount; i++)
        if (model_SameName(model->header.points[i].name, name))
            return i + 1;
    return 0;
}

const ModelPoint* model_PointAt(const ModelRecord* model, int32_t index)
{
    if (!model || !model->header.points || index < 1 || index > model->header.pointCount)
        return nullptr;
    return &model->header.points[index - 1];
}

void model_GetAttachPos(Placement* out, const GameMatrix* world, GameVector* direction, const dcb* object,
                        const ModelPoint* point, const ModelRecord* model)
{
    // The fallback writes only the object's placement: direction stays as the caller had it, and
    // without an object out is not written either.
    if (!object || !object->itemDef || !point || !model || !world) {
        if (object)
            *out = object->pos;
        return;
    }
    D3DMATRIX m;
    // The world matrix goes in with the node, so the result already maps model space to world
    // space.
    nodeMatrix(model, world, nodeOf(point, model->header.parts[0]), &m);
    GameMatrix g;
    math_D3DToGameMatrix(&g, &m);
    GameVector pos{point->pos[0], point->pos[1], point->pos[2]};
    math_TransformVector(&g, &pos, &out->pos);
    // The angles go through a local placement and only they are copied, which keeps the point's
    // position just written to out->pos.
    Placement angles{};
    math_MatrixToAngles(&angles, &g);
    std::memcpy(out->ang, angles.ang, sizeof out->ang);
    if (direction) {
        // Rotated, not transformed: a direction must not pick up the node's translation.
        GameVector dir{point->dir[0], point->dir[1], point->dir[2]};
        math_RotateVector(&g, &dir, direction);
    }
}

void model_GetAttachMatrix(GameMatrix* out, const GameMatrix* world, const dcb* object, const ModelPoint* point,
                           const ModelRecord* model)
{
    // Without an object, out is left untouched.
    if (!object || !object->itemDef || !point || !model || !world) {
        if (object)
            *out = object->matrix;
        return;
    }
    D3DMATRIX node;
    nodeMatrix(model, world, nodeOf(point, model->header.parts[0]), &node);
    GameVector pos{point->pos[0], point->pos[1], point->pos[2]};
    float p[3], wp[3];
    math_GameToD3DVector(p, &pos);
    // The position comes from the posed node and the world argument; the orientation below is
    // built from object->matrix instead.
    math_TransformPointF(&node, p, wp);
    // The direction goes through the same exchange as the position, y negated too.
    GameVector dirG{point->dir[0], point->dir[1], point->dir[2]};
    float d[3];
    math_GameToD3DVector(d, &dirG);
    D3DMATRIX basis = *math_DirectionToMatrixF(d);
    D3DMATRIX w;
    math_GameToD3DMatrix(&w, &object->matrix);
    D3DMATRIX r = *math_MatrixMultiplyF(&basis, &w);
    // The product's translation is replaced by the point's world position, and the last column is
    // reset so the matrix stays affine.
    math_MatrixSetTranslationF(&r, wp);
    r.m[0][3] = r.m[1][3] = r.m[2][3] = 0.0f;
    r.m[3][3] = 1.0f;
    math_D3DToGameMatrix(out, &r);
}

AnimColour model_LightPointWave(const ModelRecord* model, const LightPoint* point)
{
    AnimColour c{};
    c.op = point->wave.op;
    c.arg = point->wave.arg;
    c.speed = point->wave.speed;
    if (c.op > MODEL_OP_CHANNEL) {
        // The reader binds registers to channels in the render parts only.
        uint32_t reg = point->wave.arg;
        // A register outside the table, or a model without one, falls back to channel 0.
        c.arg = model && model->header.ctrlRegs && reg < uint32_t(model->header.ctrlRegCount)
            ? uint8_t(model->header.ctrlRegs[reg].channel)
            : 0;
    }
    auto greyOf = [](int32_t v) {
        // Clamped first, then copied into three bytes: 128 gives 0x808080, and 300 becomes 255 and
        // gives 0xFFFFFF.
        uint32_t g = uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
        return g * 0x010101u;
    };
    c.colourA = greyOf(point->wave.low);
    c.colourB = greyOf(point->wave.high);
    return c;
}

void model_CreateObjectLights(dcb* object)
{
    const ModelRecord* model = object ? object->model : nullptr;
    const LightInfo* info = model ? model->header.lightInfo : nullptr;
    if (!info || !info->points)
        return;
    // A second call would leave the first call's lights behind.
    if (object->light) {
        light_Free(object->light);
        // Cleared so that the first light made below becomes the new head of the chain.
        object->light = 0;
    }
    D3DMATRIX placement;
    math_PlacementToD3DMatrix(&placement, &object->pos);
    for (uint32_t i = 0; i < info->pointCount; i++) {
        const LightPoint& lp = info->points[i];
        float wp[3];
        // Light points are placed with the object's placement alone; node matrices play no part
        // here.
        math_TransformPointF(&placement, lp.pos, wp);
        GameVector pos;
        math_D3DToGameVector(&pos, wp);
        // The radius is passed as fixed point with 16 fraction bits: 2.5 becomes 163840.
        LightHandle h = light_Create(&pos, int32_t(lp.radius * 65536.0f), 0xFFFFFFFFu, 1, -1);
        // A light that can't be made is passed over and the rest are still tried.
        if (!h)
            continue;
        if (lp.wave.op) {
            AnimColour wave = model_LightPointWave(model, &lp);
            light_SetWaveform(h, &wave);
        }
        if (lp.owner)
            light_SetOwner(h, object, lp.owner);
        // The first handle made is stored in the object; each later one is chained to it.
        if (object->light)
            light_Chain(object->light, h);
        else
            object->light = uint16_t(h);
    }
}

void model_ResetChannels() {}

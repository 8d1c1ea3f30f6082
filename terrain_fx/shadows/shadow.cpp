/*
 * Lays shadows on the terrain by multiplying the frame with a picture drawn over a small grid that
 * follows the ground. For a caster with a slot, shadow_BuildGrid writes the grid into its part of
 * one shared vertex buffer. shadow_RenderTargets draws model silhouettes, seen along the light,
 * into 256 x 256 targets, and shadow_ProjectOnTerrain then blends either that silhouette or the
 * item's own shadow picture onto the frame. Rendering has to come before projecting, which reuses
 * the view size and picture it leaves behind. The two grid buffers are released before a device
 * reset and made again after it.
 */
#include "terrain_fx/shadows/shadow.h"

#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "glib2/device/ghw.h"
#include "glib2/perm/perm.h"
#include "glib2/resources/material.h"
#include "glib2/resources/target.h"
#include "glib2/resources/texture.h"
#include "platform/gpu/gpu.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/gsys_light.h"
#include "render/gsys/gsys_texture.h"
#include "render/gsys/light.h"
#include "render/models/model.h"
#include "render/world/gsys_translucent.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/classes/pose.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/person.h"
#include "world/player/player.h"

#include <cstring>

namespace {

// Must match SHADOW_GRID_FVF field for field. It has no colour, so the lit colour comes from the
// device material, and shadow_BuildGrid leaves the texture coordinates at 0.
struct GridVertex {
    float x, y, z;
    float nx, ny, nz;
    float u0, v0, u1, v1;
};
static_assert(sizeof(GridVertex) == SHADOW_GRID_STRIDE, "grid vertex is 40 bytes");

GpuVertexBuffer* g_gridVB = nullptr;
GpuIndexBuffer* g_gridIB = nullptr;
// These tables are indexed by the detail n itself, the number of cells along a grid's side; entry
// 0 stays unused.
int32_t g_firstIndex[SHADOW_MAX_DETAIL + 1];
int32_t g_vertexCount[SHADOW_MAX_DETAIL + 1];
int32_t g_triangleCount[SHADOW_MAX_DETAIL + 1];
GTarget* g_targets[SHADOW_TEXTURES];
GTexture* g_zTexture = nullptr;
uint32_t g_zTextureSerial = 0;
GMaterial* g_zMaterial[2] = {};
uint32_t g_zMaterialSerial[2] = {};
uint32_t g_frame = 0;
int32_t g_passes = 0;

// A null material is a valid entry: it records that the item's picture could not be made, so it is
// not tried again at each draw.
struct ItemShadow {
    const ItemDef* item;
    GMaterial* material;
    uint32_t serial;
};
ItemShadow g_itemShadows[64];
int32_t g_itemShadowCount = 0;

constexpr float kSunAmbient = 0.75f;
// The grids lie on the height samples a unit apart, the drawn terrain on its
// coarser LOD triangles: where the ground is hollow a grid sinks below the
// drawn surface and its shadow is lost. The shadow passes draw with their
// depth taken as that of a point this share of its distance nearer the eye:
// the picture and the projected texture (from camera space) stay as they are.
constexpr float kDepthPull = 1.0f / 32.0f;

// The library frees its objects when it shuts down: only a live one with the same serial is ours still.
bool liveTexture(GTexture* t, uint32_t serial) { return t && ghw_IsTexture(t) && t->res.serial == serial; }
bool liveMaterial(GMaterial* m, uint32_t serial) { return m && ghw_IsMaterial(m) && m->res.serial == serial; }

// Lays the index lists for details 1 to SHADOW_MAX_DETAIL one after another, each 6 n n long:
// detail 1 starts at 0, detail 2 at 6, detail 3 at 30. With a null pointer only the three tables
// are filled, so the numbers are known without a buffer.
void fillIndexTables(uint16_t* out)
{
    int32_t at = 0;
    for (int32_t n = 1; n <= SHADOW_MAX_DETAIL; ++n) {
        g_firstIndex[n] = at;
        g_vertexCount[n] = (n + 1) * (n + 1);
        g_triangleCount[n] = 2 * n * n;
        const int32_t w = n + 1;
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < n; ++j) {
                // Vertices count along j first, as in shadow_BuildGrid. The one cell of detail 1
                // gives 0, 3, 2 and 0, 1, 3, two triangles that share the diagonal.
                const uint16_t t[6] = {
                    uint16_t(i * w + j), uint16_t((i + 1) * w + j + 1), uint16_t((i + 1) * w + j),
                    uint16_t(i * w + j), uint16_t(i * w + j + 1),       uint16_t((i + 1) * w + j + 1),
                };
                if (out)
                    std::memcpy(out + at, t, sizeof t);
                at += 6;
            }
    }
}

void drawGrid(const ShadowCaster& c)
{
    GpuDevice* d = ghw_GetDevice();
    const int32_t n = c.detail;
    if (!d || !g_gridVB || !g_gridIB || n < 1 || n > SHADOW_MAX_DETAIL)
        return;
    d->SetStreamSource(0, g_gridVB, SHADOW_GRID_STRIDE);
    // The indices count from the grid's own first vertex; the base added here moves them to the
    // caster's slot, so one index list serves all casters of the same detail.
    d->SetIndices(g_gridIB, uint32_t(c.vertexBase));
    d->SetVertexShader(SHADOW_GRID_FVF);
    d->DrawIndexedPrimitive(GPU_PT_TRIANGLELIST, 0, uint32_t(g_vertexCount[n]), uint32_t(g_firstIndex[n]),
                            uint32_t(g_triangleCount[n]));
}

// With a white global ambient and no colour from the vertices, the material's ambient reaches the
// lit colour unchanged. The callers rely on this when they set a material of 0.75 or 1.
void materialSources(GpuDevice* d)
{
    d->SetRenderState(GPU_RS_DIFFUSEMATERIALSOURCE, GPU_MCS_MATERIAL);
    d->SetRenderState(GPU_RS_AMBIENTMATERIALSOURCE, GPU_MCS_MATERIAL);
    d->SetRenderState(GPU_RS_SPECULARMATERIALSOURCE, GPU_MCS_MATERIAL);
    d->SetRenderState(GPU_RS_EMISSIVEMATERIALSOURCE, GPU_MCS_MATERIAL);
    d->SetRenderState(GPU_RS_AMBIENT, 0xFFFFFF);
    d->SetRenderState(GPU_RS_LIGHTING, 1);
}

void identityWorld(GpuDevice* d)
{
    GpuMatrix m;
    gpu_MatrixIdentity(&m);
    d->SetTransform(GPU_TS_WORLD, &m);
}

bool isPerson(const dcb* o) { return o->itemDef && o->itemDef->type == ITEM_PERSON; }

// A husk shows its husk model if it has one; otherwise the object's own model comes first and
// dcb_GetModel is the fallback.
const ModelRecord* shownModel(const dcb* o)
{
    if ((o->flags & DCB_HUSK) && o->huskModel)
        return o->huskModel;
    return o->model ? o->model : dcb_GetModel(o);
}

// The dynamic light as a negative device light: the grid, white otherwise, is darkened where it shines.
void negativeLight(uint32_t handle)
{
    GpuDevice* d = ghw_GetDevice();
    GpuLight l{};
    if (light_GetD3DLight(handle, &l) != 0)
        return;
    // The light's brightness is added to each channel, so even a coloured light darkens all three:
    // (1, 0.5, 0) has f = 0.6 and becomes (-1.6, -1.1, -0.6).
    const float f = 0.3f * l.diffuse.r + 0.6f * l.diffuse.g + 0.1f * l.diffuse.b;
    l.diffuse.r = -(l.diffuse.r + f);
    l.diffuse.g = -(l.diffuse.g + f);
    l.diffuse.b = -(l.diffuse.b + f);
    // Slot 4 is kept for this light. drawRenderedShadow switches it off after its grid, otherwise
    // it would darken whatever is drawn next.
    d->SetLight(4, &l);
    d->LightEnable(4, 1);
}

// Uses the item's own picture and needs no target. Items without a picture, or whose picture
// failed to load, draw nothing.
void drawTextureShadow(const ShadowCaster& c)
{
    const ItemDef* item = c.object->itemDef;
    GMaterial* mat = item ? shadow_ItemMaterial(item) : nullptr;
    GpuDevice* d = ghw_GetDevice();
    if (!mat || !d)
        return;
    materialSources(d);
    GpuMaterial m{};
    // The colour can stay black because the item material takes its output from the texture alone.
    m.ambient.a = 1.0f;
    d->SetMaterial(&m);
    identityWorld(d);
    // Camera space back to the world, then the item's shadow square turned with the object.
    Fixed22 s, co;
    math_SinCos(c.object->pos.ang[0] - 0x80000000u, &s, &co);
    const float sn = float(s) / 4194304.0f, cs = float(co) / 4194304.0f;
    // A size of 0 counts as 1, which also keeps the divisions below defined. With size 2, angle 0
    // and no offset, a point 1 unit from the caster along x gets u = 1/2 + 0.5 = 1, the edge of
    // the picture.
    const float sx = item->shadow[0] != 0.0f ? item->shadow[0] : 1.0f;
    const float sy = item->shadow[1] != 0.0f ? item->shadow[1] : 1.0f;
    D3DMATRIX t{};
    // u = (p cos a + q sin a) / sx + ox + 0.5, v = (q cos a - p sin a) / sy + oy + 0.5,
    // with p, q the world x and z less the caster's.
    t.m[0][0] = cs / sx;
    t.m[0][1] = -sn / sy;
    t.m[2][0] = sn / sx;
    t.m[2][1] = cs / sy;
    t.m[3][0] = -(c.pos[0] * cs + c.pos[2] * sn) / sx + item->shadow[2] + 0.5f;
    t.m[3][1] = -(c.pos[2] * cs - c.pos[0] * sn) / sy + item->shadow[3] + 0.5f;
    t.m[3][3] = 1.0f;
    const D3DMATRIX* whole = math_MatrixMultiplyF(&gsys_InverseViewMatrix(), &t);
    GpuMatrix g;
    gsys_ToGpuMatrix(&g, whole);
    Ghw.SetTexCoordGen(0, 12, &g);
    Ghw.SelectMaterial(mat, 0x100000);
    drawGrid(c);
}

void drawRenderedShadow(const ShadowCaster& c)
{
    GpuDevice* d = ghw_GetDevice();
    GTarget* target = c.texture >= 0 && c.texture < SHADOW_TEXTURES ? g_targets[c.texture] : nullptr;
    if (!d || !target || !liveMaterial(g_zMaterial[0], g_zMaterialSerial[0]))
        return;
    materialSources(d);
    GpuMaterial m{};
    if (c.light == 0) {
        // Target background 0.25 plus 0.75 is white; the silhouette leaves 75 %.
        m.ambient = {kSunAmbient, kSunAmbient, kSunAmbient, 1.0f};
    } else {
        // The grid starts white and the negative light darkens it. Where the target is white the
        // sum in the stages saturates and the ground stays as it is, so only the silhouette shows
        // the darkening.
        m.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        m.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        negativeLight(c.light);
    }
    d->SetMaterial(&m);
    identityWorld(d);
    const float centre[3] = {c.pos[0] - c.lightDir[0], c.pos[1] - c.lightDir[1], c.pos[2] - c.lightDir[2]};
    float depth[3] = {c.lightDir[0], c.lightDir[1], c.lightDir[2]};
    if (isPerson(c.object))
        depth[1] *= 4.0f;
    // viewHalfSize is the value renderCaster used for the silhouette; with another one the shadow
    // would not fit the model's size.
    gsys_SetTexProjection(c.lightDir, c.viewHalfSize, centre, depth);
    Ghw.SelectMaterial(g_zMaterial[0], 0x100000);
    // The material was made without a first texture, so the caster's target has to be bound after
    // the material is selected.
    ghw_SetTargetTexture(target, 0);
    drawGrid(c);
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0);
    d->LightEnable(4, 0);
}

// Redraws one silhouette. On any early return the target keeps its last picture, which
// drawRenderedShadow goes on using.
void renderCaster(int32_t index, ShadowCaster& c, const ModelRecord* model)
{
    dcb* o = c.object;
    if (!o || c.kind != SHADOW_KIND_MODEL || !c.active || c.texture < 0 || c.texture >= SHADOW_TEXTURES)
        return;
    // The player is redrawn every frame, others when the low two bits of frame and index agree:
    // caster 5 on frames 1, 5, 9 and so on. A changed texture forces a redraw, since the target
    // may still show something else.
    if (!(o == obj_Player || ((g_frame ^ uint32_t(index)) & 3) == 0 || c.textureChanged))
        return;
    GTarget* target = g_targets[c.texture];
    // The sun's background is 0x40, about 0.25, to which the projection adds 0.75; a dynamic light
    // starts from white.
    if (!target || ghw_SelectTarget(target, c.light ? 0xFFFFFFu : 0x404040u, 0.99995f) != 0)
        return;
    Ghw.BeginScene();
    GsysCamera camera;
    gsys_SaveCamera(&camera);
    if (model) {
        c.modelRadius = model->header.radius;
        // A quarter more than the radius leaves a margin around the model: a radius of 131072
        // (2.0) gives 2.5 units.
        c.viewHalfSize = float(c.modelRadius) * 1.25f / 65536.0f;
        gsys_SetOrthoView(c.lightDir, c.viewHalfSize);
        const SceneLights dark{};
        gsys_SetLights(&dark);
        light_DisableSelected();
        const int32_t lods = model->header.lodCount;
        // Takes the third level at most, then steps toward level 0 past levels that have no part.
        int32_t lod = lods >= 3 ? 2 : (lods == 2 ? 1 : 0);
        while (lod > 0 && !model->header.parts[lod])
            --lod;
        PoseProc draw = o->itemDef && o->itemDef->poseDraw ? o->itemDef->poseDraw : pose_ModelDraw(model, lod);
        const RenderPart* part = model->header.parts[lod];
        if (draw && part) {
            // The light's view is given a direction and a size but no position, so the object is
            // moved to the origin for the draw while its rotation stays. Placement and matrix must
            // both be put back, since this is the live object.
            const Placement keep = o->pos;
            const GameMatrix keepMatrix = o->matrix;
            o->pos.pos = GameVector{0, 0, 0};
            o->matrix.m[0][3] = o->matrix.m[1][3] = o->matrix.m[2][3] = 0;
            draw(part, 0, o, lod);
            o->pos = keep;
            o->matrix = keepMatrix;
            // The list has to be drawn while the light's view and the target are still selected.
            gsys_DrawTranslucentList();
        }
    }
    // A white frame one pixel wide runs along the border. White saturates the later sum, so a
    // silhouette that touches the border cannot darken the ground through the edge texels.
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0x300000);
    Ghw.SetDrawColor(0xFFFFFFFFu);
    Ghw.MoveTo(0, 0);
    Ghw.LineTo(255, 0);
    Ghw.LineTo(255, 255);
    Ghw.LineTo(0, 255);
    Ghw.LineTo(0, 0);
    gsys_RestoreCamera(&camera);
    Ghw.EndScene();
    ghw_UnselectTarget(target);
}

// Adds target, depth texture and lit colour, clamped at 1, and multiplies the frame by the sum.
// For the sun, background gives 0.25 + 0 + 0.75 = 1 and a black silhouette 0 + 0 + 0.75, so a
// ground value of 0.8 becomes 0.6.
GStageDesc zStages()
{
    GStageDesc d{};
    d.w[GPERM_W_COUNT] = 3;
    d.w[GPERM_W_SRC] = GPU_BLEND_DESTCOLOR;
    d.w[GPERM_W_DST] = GPU_BLEND_ZERO;
    d.w[GPERM_W_BLEND] = 1;
    auto stage = [&](int32_t s, uint32_t aop, uint32_t a1, uint32_t a2, uint32_t cop, uint32_t c1, uint32_t c2) {
        d.w[gperm_Word(s, GPERM_S_ALPHAOP)] = aop;
        d.w[gperm_Word(s, GPERM_S_ALPHAARG1)] = a1;
        d.w[gperm_Word(s, GPERM_S_ALPHAARG2)] = a2;
        d.w[gperm_Word(s, GPERM_S_COLOROP)] = cop;
        d.w[gperm_Word(s, GPERM_S_COLORARG1)] = c1;
        d.w[gperm_Word(s, GPERM_S_COLORARG2)] = c2;
    };
    stage(0, GPU_TOP_SELECTARG1, GPU_TA_TEXTURE, GPU_TA_CURRENT, GPU_TOP_SELECTARG1, GPU_TA_TEXTURE, GPU_TA_CURRENT);
    stage(1, GPU_TOP_MODULATE, GPU_TA_TEXTURE, GPU_TA_CURRENT, GPU_TOP_ADD, GPU_TA_TEXTURE, GPU_TA_CURRENT);
    stage(2, GPU_TOP_SELECTARG1, GPU_TA_CURRENT, GPU_TA_DIFFUSE, GPU_TOP_ADD, GPU_TA_DIFFUSE, GPU_TA_CURRENT);
    return d;
}

} // namespace

// The index tables are filled even without a device. Buffers that still exist are kept, so a
// second call makes only what is absent.
void shadow_PostResetCB()
{
    GpuDevice* d = ghw_GetDevice();
    fillIndexTables(nullptr);
    if (!d)
        return;
    if (!g_gridIB &&
        d->CreateIndexBuffer(SHADOW_GRID_IB_BYTES, GPU_USAGE_WRITEONLY, GPU_FMT_INDEX16, GPU_POOL_DEFAULT, &g_gridIB) ==
            GPU_OK) {
        uint8_t* data = nullptr;
        if (g_gridIB->Lock(0, 0, &data, 0) == GPU_OK) {
            fillIndexTables(reinterpret_cast<uint16_t*>(data));
            g_gridIB->Unlock();
        }
    }
    // Dynamic, because grids are rewritten as casters move, while the indices are written once. If
    // it cannot be made, building and drawing both return early and the shadows are simply absent.
    if (!g_gridVB)
        if (d->CreateVertexBuffer(SHADOW_GRID_VB_BYTES, GPU_USAGE_WRITEONLY | GPU_USAGE_DYNAMIC, SHADOW_GRID_FVF,
                                  GPU_POOL_DEFAULT, &g_gridVB) != GPU_OK)
            g_gridVB = nullptr;
    // The new buffer holds no grid: each is written again at its next sort.
    shadow_ForgetGridOrigins();
}

// Buffers in the default pool do not survive a device reset, and one still held would make it
// fail.
void shadow_PreResetCB()
{
    if (g_gridIB)
        g_gridIB->Release();
    if (g_gridVB)
        g_gridVB->Release();
    g_gridIB = g_gridVB = nullptr;
    shadow_ForgetGridOrigins();
}

void shadow_CreateZTexture()
{
    if (!ghw_GetDevice() || !Ghw.CreateTextureFromPixels)
        return;
    uint32_t px[32 * 4];
    // White texels, the left half and the last row, saturate the sum and cancel the shadow; black
    // ones let the silhouette through. The grey column at x = 16 softens the step.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 32; ++x)
            px[y * 32 + x] = y == 3 || x < 16 ? 0xFFFFFFFFu : (x == 16 ? 0xFF808080u : 0xFF000000u);
    if (!liveTexture(g_zTexture, g_zTextureSerial)) {
        g_zTexture = Ghw.CreateTextureFromPixels("shadowztex", px, 32, 4, 0, 0);
        g_zTextureSerial = g_zTexture ? g_zTexture->res.serial : 0;
        // The old materials refer to the lost texture, so they are dropped and made again below.
        g_zMaterial[0] = g_zMaterial[1] = nullptr;
    }
    const GStageDesc desc = zStages();
    for (int32_t i = 0; i < 2; ++i)
        if (!liveMaterial(g_zMaterial[i], g_zMaterialSerial[i])) {
            g_zMaterial[i] = ghw_CreateStageMaterial2(nullptr, g_zTexture, &desc, i == 0 ? 0x1500000u : 0x1100000u);
            g_zMaterialSerial[i] = g_zMaterial[i] ? g_zMaterial[i]->res.serial : 0;
        }
}

// Fills only empty places, so it can be called again. A target that fails stays null, and its
// caster is then skipped in both the rendering and the projection.
void shadow_CreateTargets()
{
    for (GTarget*& t : g_targets)
        if (!t)
            t = ghw_CreateTargetEx(256, 256, 0);
}

void shadow_FreeTargets()
{
    for (GTarget*& t : g_targets)
        if (t) {
            ghw_DestroyTarget(t);
            t = nullptr;
        }
}

void shadow_BuildGrid(ShadowCaster* c)
{
    if (!c || !c->hasSlot || c->detail < 1 || c->detail > SHADOW_MAX_DETAIL)
        return;
    const int32_t d = c->detail, w = d + 1;
    // The corner lies half the grid's width from the caster and is rounded down to a multiple of 2
    // units, in 64 bits so the sum cannot overflow. With detail 4 and groundX 10.7, 8.7 becomes 8;
    // a groundY of 10.7 gives 12.7 and then 12. Small moves thus keep the same corner and need no
    // rewrite.
    const Fixed16 x0 = static_cast<Fixed16>((int64_t(c->groundX) - int64_t(d) * 32768) & ~int64_t(0x1FFFF));
    const Fixed16 y0 = static_cast<Fixed16>((int64_t(c->groundY) + int64_t(d) * 32768) & ~int64_t(0x1FFFF));
    if (x0 == c->lastOriginX && y0 == c->lastOriginY)
        return;
    if (!g_gridVB)
        return;
    uint8_t* data = nullptr;
    // Only this caster's slot is locked and the buffer is not discarded: the other casters' grids
    // must survive, as they are not rewritten while their corners stay put.
    if (g_gridVB->Lock(uint32_t(c->vertexBase) * SHADOW_GRID_STRIDE,
                       uint32_t(SHADOW_SLOT_VERTICES) * SHADOW_GRID_STRIDE, &data, GPU_LOCK_NOOVERWRITE) != GPU_OK)
        return; // not remembered: the grid is tried again next frame
    c->lastOriginX = x0;
    c->lastOriginY = y0;
    GridVertex* v = reinterpret_cast<GridVertex*>(data);
    // Holds the grid just above the ground, higher for larger grids: detail 4 gives 5 x 0.004 =
    // 0.02 units.
    const float lift = float(w) * 0.004f;
    for (int32_t i = 0; i < w; ++i)
        for (int32_t j = 0; j < w; ++j) {
            const Fixed16 gx = x0 + i * 65536, gy = y0 - j * 65536;
            GridVertex& out = v[i * w + j];
            out = GridVertex{};
            // Drawn x is minus world y, drawn z is world x and drawn y is the height. With x0 = 8
            // and y0 = 12, i = 1 and j = 2 sample world (9, 10) and land at x = -10, z = 9.
            out.x = float(j) - float(y0) / 65536.0f;
            out.y = float(polytrn_GetHeightPoint(gx, gy)) / 65536.0f + lift;
            out.z = float(i) + float(x0) / 65536.0f;
            out.ny = 1.0f;
        }
    g_gridVB->Unlock();
}

void shadow_RenderTargets(int32_t on)
{
    // Counts even when shadows are off, so the turns in renderCaster go on from the current frame.
    ++g_frame;
    if (!on)
        return;
    gsys_SaveStats();
    gsys_PushStateCommon();
    const int32_t n = shadow_CasterCount();
    for (int32_t i = 0; i < n; ++i) {
        ShadowCaster* c = shadow_GetCaster(i);
        if (c->object && c->kind == SHADOW_KIND_MODEL && c->active)
            renderCaster(i, *c, shownModel(c->object));
    }
    gsys_PopState();
    gsys_RestoreStats();
}

void shadow_ProjectOnTerrain()
{
    GpuDevice* d = ghw_GetDevice();
    if (!d)
        return;
    const SceneLights dark{};
    gsys_SetLights(&dark);
    gsys_SetFogPreset1();
    light_DisableSelected();
    GpuMatrix projection, pulled;
    d->GetTransform(GPU_TS_PROJECTION, &projection);
    pulled = projection;
    // Only the term divided by z changes, to 32/31 of itself. With q and near both 1, a point at z
    // = 32 gets depth 1 - 1/31, that of a point at 31. A view without perspective is left alone.
    if (projection.m[2][3] != 0.0f) // a perspective view: depth = q (1 - near / z)
        pulled.m[3][2] = projection.m[3][2] / (1.0f - kDepthPull);
    d->SetTransform(GPU_TS_PROJECTION, &pulled);
    const int32_t n = shadow_CasterCount();
    for (int32_t i = 0; i < n; ++i) {
        const ShadowCaster* c = shadow_GetCaster(i);
        const dcb* o = c->object;
        if (!c->hasSlot || c->detail <= 1 || !o || (o->flags & DCB_INACTIVE))
            continue;
        if (o == obj_Player && player_State.cameraMode == 0 && (person_StateWord(o) & 0x20))
            continue;
        // A model caster that is not active has no fresh silhouette, so it falls back to the
        // item's picture.
        if (c->kind == SHADOW_KIND_TEXTURE || !c->active)
            drawTextureShadow(*c);
        else
            drawRenderedShadow(*c);
    }
    // The pulled depth and the generated texture coordinates are undone here, otherwise later
    // draws would inherit them.
    d->SetTransform(GPU_TS_PROJECTION, &projection);
    GpuMatrix identity;
    gpu_MatrixIdentity(&identity);
    Ghw.SetTexCoordGen(0, 1, &identity);
    Ghw.SetTexCoordGen(1, 1, &identity);
}

int32_t shadow_ClearReceiverFlag(const GameVector*, Fixed16)
{
    g_passes = 0;
    return 0;
}

// Pushes a state that shadow_RestoreLights pops, so the two calls must be paired.
void shadow_DisableLights()
{
    g_passes = 0;
    gsys_PushCopy();
    if (GpuDevice* d = ghw_GetDevice())
        for (uint32_t l : {0u, 2u, 3u})
            d->LightEnable(l, 0);
}

// No receiver list is ever filled, so there is never a further pass.
int32_t shadow_DrawOnObject() { return 0; }

void shadow_RestoreLights()
{
    gsys_PopState();
    if (GpuDevice* d = ghw_GetDevice()) {
        for (uint32_t l : {0u, 2u, 3u})
            d->LightEnable(l, 1);
        d->LightEnable(4, 0);
    }
}

// Fills the tables first, so the answer does not depend on an earlier device reset. Detail 3 gives
// 30; a detail out of range gives -1.
int32_t shadow_GridFirstIndex(int32_t n)
{
    fillIndexTables(nullptr);
    return n >= 1 && n <= SHADOW_MAX_DETAIL ? g_firstIndex[n] : -1;
}
int32_t shadow_GridVertexCount(int32_t n) { return n >= 1 && n <= SHADOW_MAX_DETAIL ? (n + 1) * (n + 1) : 0; }
int32_t shadow_GridTriangleCount(int32_t n) { return n >= 1 && n <= SHADOW_MAX_DETAIL ? 2 * n * n : 0; }
GpuVertexBuffer* shadow_GridVB() { return g_gridVB; }
GpuVertexBuffer* shadow_GridIB() { return g_gridIB; }
GTarget* shadow_Target(int32_t index) { return index >= 0 && index < SHADOW_TEXTURES ? g_targets[index] : nullptr; }
GTexture* shadow_ZTexture() { return liveTexture(g_zTexture, g_zTextureSerial) ? g_zTexture : nullptr; }
GMaterial* shadow_ZMaterial(int32_t which)
{
    return (which == 0 || which == 1) && liveMaterial(g_zMaterial[which], g_zMaterialSerial[which]) ? g_zMaterial[which]
                                                                                                    : nullptr;
}
uint32_t shadow_FrameCounter() { return g_frame; }

// Finds or makes the item's material, remembered by the address of its ItemDef.
GMaterial* shadow_ItemMaterial(const ItemDef* item)
{
    if (!item || !item->shadowTex[0])
        return nullptr;
    for (int32_t i = 0; i < g_itemShadowCount; ++i)
        if (g_itemShadows[i].item == item) {
            if (!g_itemShadows[i].material || liveMaterial(g_itemShadows[i].material, g_itemShadows[i].serial))
                return g_itemShadows[i].material;
            // The library has freed this material: the last entry takes its place and the picture
            // is loaded again below.
            g_itemShadows[i] = g_itemShadows[--g_itemShadowCount];
            break;
        }
    // The item names its shadow picture without an extension: it is a TGA.
    char name[sizeof item->shadowTex + 5] = {};
    // The buffer is zeroed and 5 bytes longer than the field, so a name that fills the field still
    // ends and has room for the extension.
    std::memcpy(name, item->shadowTex, sizeof item->shadowTex);
    if (!std::strchr(name, '.'))
        std::strcat(name, ".tga");
    GMaterial* mat = nullptr;
    if (GTexture* t = gsys_LoadAlphaTexture(name, 0, 0)) {
        // The texture's brightness multiplies the frame: white leaves the ground as it is.
        GStageDesc d{};
        d.w[GPERM_W_COUNT] = 1;
        d.w[GPERM_W_SRC] = GPU_BLEND_DESTCOLOR;
        d.w[GPERM_W_DST] = GPU_BLEND_ZERO;
        d.w[GPERM_W_BLEND] = 1;
        d.w[gperm_Word(0, GPERM_S_ALPHAOP)] = GPU_TOP_SELECTARG1;
        d.w[gperm_Word(0, GPERM_S_ALPHAARG1)] = GPU_TA_TEXTURE;
        d.w[gperm_Word(0, GPERM_S_COLOROP)] = GPU_TOP_SELECTARG1;
        // The picture's alpha channel is spread over red, green and blue; its own colours are not
        // used.
        d.w[gperm_Word(0, GPERM_S_COLORARG1)] = GPU_TA_TEXTURE | GPU_TA_ALPHAREPLICATE;
        // Clamping keeps the picture from repeating across the grid outside the shadow square.
        mat = ghw_CreateStageMaterial1(t, &d, GMAT_NO_CULL | GMAT_CLAMP0);
    }
    if (g_itemShadowCount < int32_t(sizeof g_itemShadows / sizeof g_itemShadows[0]))
        g_itemShadows[g_itemShadowCount++] = {item, mat, mat ? mat->res.serial : 0};
    return mat;
}

// Drops the entries without freeing any material; the next request for an item loads its picture
// again.
void shadow_ForgetItemMaterials() { g_itemShadowCount = 0; }

/*
 * Renders the scope or night-vision view into a 512 x 512 target, unwraps its edge into a 64 x 16
 * rim strip and, with pixel shaders, filters it into a half-size processed target. scope_FrameCase
 * picks a case from the player's state, scope_RenderFrameView fills the targets and
 * scope_DrawFrame puts them on screen, in that order and with the same case value. The functions
 * share scope_State. scope_ReadCaps has to come before the resources and shaders are created,
 * since both depend on its pixelShaders flag.
 */
#include "terrain_fx/scope/scope.h"

#include "foundation/math/fixmath.h"
#include "foundation/text/config.h"
#include "glib2/perm/perm.h"
#include "mission/session/game.h"
#include "platform/gpu/gpu.h"
#include "render/draw2d/draw2d.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/gsys_light.h"
#include "render/world/render.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/scope/scope_internal.h"
#include "terrain_fx/shadows/shadow.h"
#include "terrain_fx/sky/clouds.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn_draw.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"
#include "world/player/camera.h"
#include "world/player/person_input.h"
#include "world/player/player.h"
#include "world/view/view.h"

#include <cstring>

ScopeState scope_State;

// Takes position and angles from the current camera and replaces just the field of view. The
// target size and the right and bottom edges stay zero, so the caller fills them in before
// view_Setup.
CameraDesc scope_CameraDesc(Fixed16 fov)
{
    Placement cam;
    camera_GetPlacement(&cam);
    CameraDesc d{};
    d.pos = cam.pos;
    for (int i = 0; i < 3; ++i)
        d.angle[i] = cam.ang[i];
    d.fov = fov;
    return d;
}

namespace {

ScopeState& S = scope_State;

enum : uint32_t { kScopeFvf = 0x444, kScopeStride = 52 };

// Our shader texts for the assembler: each body is the ps.1.1 program it stands for,
// with that model's clamp of every result to -1..1 (sat: 0..1).
const char kGrey[] = "ps.1.1\ndcl_2d t0\n"
                     "t0 = texture(s0, tc0.xy);\n"
                     "r0 = clamp(vec4(dot(t0.rgb, vec3(0.30, 0.60, 0.10))), -1.0, 1.0);\n"
                     "r0 = r0 * v0 * 4.0;\n";
// The running mixes add up to an even average: 1/2 of the second tap, then 1/3 of the third, then
// 1/4 of the fourth leave each tap with a quarter. The zero weight in the last place keeps the
// first tap's alpha.
const char kBox[] = "ps.1.1\ndcl_2d t0\ndcl_2d t1\ndcl_2d t2\ndcl_2d t3\n"
                    "t0 = texture(s0, tc0.xy);\nt1 = texture(s1, tc1.xy);\n"
                    "t2 = texture(s2, tc2.xy);\nt3 = texture(s3, tc3.xy);\n"
                    "r0 = t0;\n"
                    "r0 = mix(r0, t1, vec4(0.50, 0.50, 0.50, 0.0));\n"
                    "r0 = mix(r0, t2, vec4(0.333, 0.333, 0.333, 0.0));\n"
                    "r0 = mix(r0, t3, vec4(0.25, 0.25, 0.25, 0.0));\n";
// The brightness weights add up to 2, so mid grey already reaches the clamp at 1. Black comes out
// as green 0.2 and white as (0.2, 0.8, 0.2), which keeps dark areas from going fully black.
const char kGreen[] = "ps.1.1\ndcl_2d t0\n"
                      "t0 = texture(s0, tc0.xy);\n"
                      "r0 = clamp(vec4(dot(t0.rgb, vec3(0.50, 1.00, 0.50))), -1.0, 1.0);\n"
                      "r0 = r0 * vec4(0.20, 0.60, 0.20, 0.0) + vec4(0.00, 0.20, 0.00, 0.0);\n";
// Squaring favours bright spots, and the 0.15 taken off removes the dim rest. Four taps of 0.2 sum
// to 0.16 and leave 0.01; four of 0.5 sum to 1 and leave 0.85, which gives green 0.51. The alpha
// of 0.16 sets how fast the old image fades under the blend chosen in scope_InitShaders.
const char kAfterglow[] = "ps.1.1\ndcl_2d t0\ndcl_2d t1\ndcl_2d t2\ndcl_2d t3\n"
                          "t0 = texture(s0, tc0.xy);\nt1 = texture(s1, tc1.xy);\n"
                          "t2 = texture(s2, tc2.xy);\nt3 = texture(s3, tc3.xy);\n"
                          "r0 = t0 * t0;\n"
                          "r0 = clamp(t1 * t1 + r0, -1.0, 1.0);\n"
                          "r0 = clamp(t2 * t2 + r0, -1.0, 1.0);\n"
                          "r0 = clamp(t3 * t3 + r0, -1.0, 1.0);\n"
                          "r0 = clamp(vec4(dot(r0.rgb, vec3(0.30, 0.60, 0.10))), -1.0, 1.0);\n"
                          "r0 = clamp(r0 - vec4(0.15, 0.15, 0.15, 0.0), 0.0, 1.0);\n"
                          "r0 = r0 * vec4(0.20, 0.60, 0.20, 0.0);\n"
                          "r0.a = 0.16;\n";

// The layout has to match the vertex format and stride handed to the device: 16 bytes of position,
// 4 of colour and 32 of texture coordinates make 52.
struct ScopeQuadVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float tc[4][2];
};
static_assert(sizeof(ScopeQuadVertex) == kScopeStride, "the scope vertex is 52 bytes");

// Returns 0 when there is no device or when assembling or creating fails. The assembled code is
// needed only until the shader exists, so it is released whether or not creation worked.
uint32_t makeShader(const char* text, size_t length)
{
    GpuDevice* d = ghw_GetDevice();
    GpuShaderCode* code = nullptr;
    uint32_t handle = 0;
    if (!d || gpu_AssembleShader(text, uint32_t(length), &code, nullptr) != GPU_OK)
        return 0;
    if (d->CreatePixelShader(code, &handle) != GPU_OK)
        handle = 0;
    gpu_ReleaseShaderCode(code);
    return handle;
}

// Source times one plus target times zero: the drawn pixels replace what the target held.
GStageDesc opaqueDesc()
{
    GStageDesc d{};
    d.w[GPERM_W_SRC] = GPU_BLEND_ONE;
    d.w[GPERM_W_DST] = GPU_BLEND_ZERO;
    return d;
}

void setStage(GStageDesc& d, int32_t stage, uint32_t colourOp, uint32_t c1, uint32_t c2, uint32_t alphaOp, uint32_t a1,
              uint32_t a2)
{
    d.w[gperm_Word(stage, GPERM_S_COLOROP)] = colourOp;
    d.w[gperm_Word(stage, GPERM_S_COLORARG1)] = c1;
    d.w[gperm_Word(stage, GPERM_S_COLORARG2)] = c2;
    d.w[gperm_Word(stage, GPERM_S_ALPHAOP)] = alphaOp;
    d.w[gperm_Word(stage, GPERM_S_ALPHAARG1)] = a1;
    d.w[gperm_Word(stage, GPERM_S_ALPHAARG2)] = a2;
}

// The fixed-function night-vision stages, by what the device can do.
GStageDesc nightStages()
{
    GpuCaps caps{};
    if (GpuDevice* d = ghw_GetDevice())
        d->GetDeviceCaps(&caps);
    // The capability mask keeps operation n in bit n - 1. Without a device the caps stay zero,
    // which selects the single-stage form below.
    const bool dot3 = (caps.textureOpCaps >> (GPU_TOP_DOTPRODUCT3 - 1)) & 1u;
    GStageDesc d{};
    d.w[GPERM_W_BLEND] = 1;
    if (!dot3) {
        d.w[GPERM_W_COUNT] = 1;
        d.w[GPERM_W_SRC] = GPU_BLEND_ONE;
        d.w[GPERM_W_DST] = GPU_BLEND_ONE;
        setStage(d, 0, GPU_TOP_SELECTARG2, GPU_TA_TEXTURE, GPU_TA_DIFFUSE, GPU_TOP_MODULATE4X, GPU_TA_TEXTURE,
                 GPU_TA_DIFFUSE);
        return d;
    }
    // The dot product is taken against the texture factor, so scope_DrawProcessed has to set that
    // before it draws with this material.
    setStage(d, 0, GPU_TOP_DOTPRODUCT3, GPU_TA_TEXTURE, GPU_TA_TFACTOR, GPU_TOP_DOTPRODUCT3, GPU_TA_TEXTURE,
             GPU_TA_TFACTOR);
    if (caps.maxSimultaneousTextures >= 3) {
        d.w[GPERM_W_COUNT] = 3;
        d.w[GPERM_W_SRC] = GPU_BLEND_ONE;
        d.w[GPERM_W_DST] = GPU_BLEND_ONE;
        setStage(d, 1, GPU_TOP_SELECTARG2, GPU_TA_CURRENT, GPU_TA_CURRENT, GPU_TOP_MODULATE, GPU_TA_CURRENT,
                 GPU_TA_CURRENT);
        setStage(d, 2, GPU_TOP_SELECTARG2, GPU_TA_DIFFUSE, GPU_TA_CURRENT, GPU_TOP_MODULATE4X, GPU_TA_DIFFUSE,
                 GPU_TA_CURRENT);
    } else {
        d.w[GPERM_W_COUNT] = 2;
        d.w[GPERM_W_SRC] = GPU_BLEND_SRCALPHA;
        d.w[GPERM_W_DST] = GPU_BLEND_ONE;
        setStage(d, 1, GPU_TOP_SELECTARG2, GPU_TA_DIFFUSE, GPU_TA_CURRENT, GPU_TOP_MODULATE4X, GPU_TA_DIFFUSE,
                 GPU_TA_CURRENT);
    }
    return d;
}

// Takes the pointer by reference and clears it, so that releasing twice does nothing the second
// time.
void release(GMaterial*& m)
{
    if (m)
        ghw_ReleaseMaterial(m);
    m = nullptr;
}

void destroy(GTarget*& t)
{
    if (t)
        ghw_DestroyTarget(t);
    t = nullptr;
}

void createResources()
{
    // A reset that failed once calls the re-create hook again: keep what exists.
    if (S.image)
        return;
    // The processed target is half the image on each side, 256 x 256; drawTaps and the tap offsets
    // rely on that ratio.
    S.size = 512;
    S.image = ghw_CreateTarget(S.size, S.size);
    S.processed = ghw_CreateTarget(S.size / 2, S.size / 2);
    S.rim = ghw_CreateTarget(64, 16);
    // Only the shader passes draw from this buffer. Without shaders it is never created, and
    // drawTaps checks for that.
    if (S.pixelShaders)
        S.vb.Create(kScopeFvf, kScopeStride, 100);
}

// Clearing the image pointer is what lets createResources run again after a reset, as it returns
// early while an image exists.
void destroyResources()
{
    S.vb.Release();
    destroy(S.image);
    destroy(S.processed);
    destroy(S.rim);
}

// Drops the fraction of a 16.16 distance, so the terrain's far limit is in whole units.
Fixed16 fogUnits() { return sky_FogDistance >> 16; }

// The world from the view camera into the scope image, then its rim unwrapped into the strip.
void renderView(Fixed16 fov, float aspect, bool weapon, bool parts, uint32_t tint)
{
    if (!S.image || !S.rim)
        return;
    const int32_t s = S.size;
    CameraDesc d = scope_CameraDesc(fov);
    // The target takes the size but the edges are inclusive, so a 512 wide view ends at column
    // 511.
    d.target[0] = s;
    d.target[1] = s;
    d.right = s - 1;
    d.bottom = s - 1;
    // This sets up the shared main view in place, so whatever it held before is replaced.
    ViewRecord& v = render_MainView;
    if (view_Setup(&v, &d) != 0)
        return;
    const bool terrain = (game_StartSettings.renderBits & 0x02) == 0;
    TerrainView t{};
    if (terrain) {
        std::memcpy(t.view, &v.d3dView, sizeof t.view);
        // The terrain uses other axes than the world: its x is minus world y, its y is world z and
        // its z is world x. Dividing by 65536 turns 16.16 values into floats.
        t.eye[0] = -static_cast<float>(v.pos.y) / 65536.0f;
        t.eye[1] = static_cast<float>(v.pos.z) / 65536.0f;
        t.eye[2] = static_cast<float>(v.pos.x) / 65536.0f;
        t.lodMultiplier = 0.33f;
        t.farDistance = static_cast<float>(fogUnits());
        t.detailPatches = 1;
        t.depthLimit = 4;
        polytrn_BuildView(&t);
    }
    // Clearing to the sky's fog colour lets the parts nothing is drawn on match the fogged
    // distance.
    const uint32_t clear = 0xFF000000u | sky_GetSkyFogColor();
    if (ghw_SelectTarget(S.image, clear, kScopeFarDepth) != 0)
        return;
    Ghw.BeginScene();
    // Applied again before each world pass, so that no pass depends on the viewport or matrices
    // left by the one before it.
    const auto viewport = [&] {
        gsys_SetViewport(uint32_t(v.left), uint32_t(v.top), uint32_t(v.width), uint32_t(v.height));
        gsys_SetViewMatrixAspect(&v.d3dView, static_cast<float>(v.fov) / 65536.0f, 1.0f, aspect);
    };
    viewport();
    gsys_ResetMaterialState();
    Ghw.SetFogMode(1);
    clouds_DrawLayer();
    if (weapon)
        player_DrawWeaponModelEx(aspect);
    Ghw.SetFogMode(1);
    viewport();
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0);
    if (terrain) {
        polytrn_Draw(&t);
        if (config_Block.shadow_quality > 0)
            shadow_ProjectOnTerrain();
    }
    viewport();
    // The scale is global, so it has to go back to 1 after the world is drawn, or the particles of
    // later views would keep the halved setting.
    part_SetDetailScale(0.5f);
    render_World(&v);
    part_SetDetailScale(1.0f);
    if (parts) {
        // The sights are laid out from the shared screen record. It is switched to the square
        // target for that call and then restored, or later 2D drawing would use the scope's size.
        const ScreenRect saved = draw2d_Screen;
        draw2d_Screen.width = s;
        draw2d_Screen.height = s;
        draw2d_FullViewport(&draw2d_Screen);
        player_DrawSights();
        draw2d_Screen = saved;
    }
    if (tint) {
        Ghw.SelectMaterial(Ghw.GetDefaultMaterial(2), 0x300000);
        Ghw.SetDrawColor(tint);
        Ghw.SetDrawDepth(0.5f);
        const float tex[4] = {0, 0, 1, 1};
        const float rect[4] = {float(v.left), float(v.top), float(v.right), float(v.bottom)};
        Ghw.DrawTexturedRect(tex, rect);
    }
    Ghw.EndScene();
    // The image has to stop being the render target before the rim pass below can sample it as a
    // texture.
    ghw_UnselectTarget(S.image);

    // The rim strip: 64 columns around the circle, 16 rows from inside out, over eight turned copies.
    if (ghw_SelectTarget(S.rim, 0xFFFF0000u, kScopeFarDepth) != 0)
        return;
    Ghw.BeginScene();
    Ghw.SelectMaterial(S.grey, 0x700000);
    ghw_SetTargetTexture(S.image, 0);
    ghw_SetTargetTexture(S.image, 1);
    for (int32_t k = 0; k < 8; ++k) {
        const uint32_t alpha = 255u / uint32_t(k + 1);
        // Alpha falls with each copy, 255, 127, 85 and so on down to 31. The colour 0x3F is about
        // a quarter, which the shader's factor of four brings back to nearly full brightness.
        const uint32_t colour = alpha << 24 | 0x3F3F3Fu;
        // Radii are in texture units, where 0.5 reaches the edge of the image. From the first copy
        // to the last, the inner one shrinks from 0.48 to 0.41 and the outer one from 0.5 to
        // 0.465.
        const float inner = 0.48f - 0.01f * float(k), outer = 0.5f - 0.005f * float(k);
        // A full turn is 2^32, so a column is 2^26. The copies start half a column back and
        // advance by an eighth each, which spreads them from -4/8 to +3/8 of a column. The
        // unsigned wrap below zero is intended by the angle type.
        const BinAngle start = BinAngle(uint32_t(0) - (1u << 25) + uint32_t(k) * (1u << 23));
        // Column 64 lands on the angle of column 0 again and closes the circle. The 65 steps of
        // two vertices make the 130 drawn below, so the strip array needs at least that many.
        for (int32_t j = 0; j <= 64; ++j) {
            Fixed22 sn = 0, cs = 0;
            math_SinCosFast(BinAngle(start + uint32_t(j) * (1u << 26)), &sn, &cs);
            const float fs = float(sn) / 4194304.0f, fc = float(cs) / 4194304.0f;
            GhwScreenVertex* p = &S.strip[2 * j];
            // Sine is subtracted because v runs down the image while the angle runs upwards.
            p[0] = GhwScreenVertex{float(j), 0.0f, 0.5f, 1.0f, colour, 0, 0.5f + fc * inner, 0.5f - fs * inner, 0, 0};
            p[1] = GhwScreenVertex{float(j), 16.0f, 0.5f, 1.0f, colour, 0, 0.5f + fc * outer, 0.5f - fs * outer, 0, 0};
            p[0].u1 = p[0].u0;
            p[0].v1 = p[0].v0;
            p[1].u1 = p[1].u0;
            p[1].v1 = p[1].v0;
        }
        Ghw.DrawPrimitive(GPU_PT_TRIANGLESTRIP, S.strip, 130);
    }
    Ghw.EndScene();
    ghw_UnselectTarget(S.rim);
}

// Four taps per pixel over the scope image into the processed image; false when the buffer would not lock.
bool drawTaps(GMaterial* material, const float taps[4][2])
{
    GpuDevice* dev = ghw_GetDevice();
    if (!dev || !S.vb.buffer())
        return false;
    // The lock reports where its four vertices begin, and the draw call has to start from there
    // because the buffer holds more than one quad.
    uint32_t start = 0;
    void* data = nullptr;
    if (S.vb.Lock(4, &start, &data) != 0)
        return false;
    const float half = float(S.size / 2);
    ScopeQuadVertex q[4] = {};
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of the index gives the column and bit 1 the row: top left, top right, bottom left,
        // bottom right, the order a two-triangle strip needs.
        const float u = float(i & 1), v = float((i >> 1) & 1);
        q[i].x = u * half;
        q[i].y = v * half;
        q[i].z = 0.5f;
        // The same value at each corner, so texture coordinates are interpolated evenly without
        // perspective.
        q[i].rhw = 0.5f;
        q[i].diffuse = 0xFFFFFFFFu;
        for (int k = 0; k < 4; ++k) {
            q[i].tc[k][0] = u + taps[k][0];
            q[i].tc[k][1] = v + taps[k][1];
        }
    }
    std::memcpy(data, q, sizeof q);
    S.vb.Unlock();
    dev->SetVertexShader(kScopeFvf);
    dev->SetStreamSource(0, S.vb.buffer(), kScopeStride);
    Ghw.SelectMaterial(material, 0x400000);
    for (int32_t stage = 0; stage < 4; ++stage)
        ghw_SetTargetTexture(S.image, stage);
    // The last argument counts triangles, not vertices.
    dev->DrawPrimitive(GPU_PT_TRIANGLESTRIP, start, 2);
    return true;
}

void postProcessBox()
{
    if (!S.processed || !S.box || ghw_SelectTarget(S.processed, 0xFF000000u, kScopeFarDepth) != 0)
        return;
    Ghw.BeginScene();
    // 2/512 is two texels of the image and so one pixel of the half-size target; the four taps sit
    // at the corners of a square that wide.
    const float t = 2.0f / float(S.size);
    const float taps[4][2] = {{0, 0}, {t, 0}, {0, t}, {t, t}};
    drawTaps(S.box, taps);
    Ghw.EndScene();
    ghw_UnselectTarget(S.processed);
}

void postProcessNight()
{
    if (!S.processed || !S.afterglow)
        return;
    Ghw.BeginScene();
    // Only depth is cleared: last frame's image stays for the afterglow.
    if (ghw_SelectTarget(S.processed, GHW_TARGET_NOCLEAR, kScopeFarDepth) == 0) {
        for (int32_t n = 0; n < 2; ++n) {
            // The first pass taps diagonally at 1.5 texels, the second along the axes at 3, which
            // widens the glow. Each pass keeps 0.84 of what is there, so about 0.71 of the last
            // frame's image survives a frame.
            const float d = 1.5f / float(S.size) * float(n + 1);
            const float diagonal[4][2] = {{-d, -d}, {d, -d}, {-d, d}, {d, d}};
            const float cross[4][2] = {{-d, 0}, {d, 0}, {0, -d}, {0, d}};
            drawTaps(S.afterglow, n == 0 ? diagonal : cross);
        }
        ghw_UnselectTarget(S.processed);
    }
    Ghw.EndScene();
}

struct ViewRow {
    Fixed16 fov;
    float aspect;
    bool weapon, parts;
    bool night; // tinted without shaders, afterglow with them
};

void renderRow(const ViewRow& r)
{
    // The tint stands in for the night shaders, so it is passed only when there are none. Without
    // shaders the processed target is left as it is.
    renderView(r.fov, r.aspect, r.weapon, r.parts, r.night && !S.pixelShaders ? 0x80FFFFFFu : 0u);
    if (!S.pixelShaders)
        return;
    if (r.night)
        postProcessNight();
    else
        postProcessBox();
}

} // namespace

int32_t scope_IsActive()
{
    const dcb* p = obj_Player;
    if (!p)
        return 0;
    // Both zooms are needed because several checks below are looser for a sighted weapon than for
    // a scope.
    const bool scoped = player_ScopeZoom() != 0, sighted = player_SightZoom() != 0;
    if (p->flags & (DCB_DEAD | 0x2000u))
        return 0;
    // The view is allowed in first person, or in other camera modes when the gun is set to be
    // shown.
    if (!(config_Block.showgun != 0 || camera_View.mode == CAMERA_FIRST))
        return 0;
    uint32_t state = 0;
    // Copied bytewise because the field lies in a raw byte array, where reading it through a cast
    // pointer would break aliasing rules.
    std::memcpy(&state, p->bytes8 + 4, 4);
    // Moving, only a sighted weapon keeps its view.
    if ((state & 0x180000u) && !sighted)
        return 0;
    if (!scoped && !sighted)
        return 0;
    // 0x7333 is 0.45 in 16.16. With the water at 16.0 the view shuts off below 15.55. The 64-bit
    // sums keep the subtraction from overflowing near the lowest level.
    if (!sighted && (p->flags & 0x20000u) && int64_t(p->pos.pos.z) < int64_t(sky_Env.waterLevel) - 0x7333)
        return 0;
    return 1;
}

// Both the created materials and the drawing paths follow this flag, so changing it later without
// recreating them would leave the box, afterglow and overlay materials missing.
void scope_ReadCaps()
{
    GhwCaps caps{};
    Ghw.GetCaps(&caps);
    S.pixelShaders = caps.hwPixelShaders ? 1 : 0;
}

void scope_CreateRTargetResources()
{
    ghw_WriteLog("scope_CreateRTargetResources()\n");
    createResources();
}

void scope_PostResetCB()
{
    ghw_WriteLog("scope_PostResetCB()\n");
    ghw_WriteLog("scope_CreateRTargetResources()\n");
    createResources();
}

void scope_DestroyRTargetResources()
{
    ghw_WriteLog("scope_DestroyRTargetResources()\n");
    destroyResources();
}

// Runs before a device reset, with scope_PostResetCB after it. Shaders and materials are not
// touched by either.
void scope_PreResetCB()
{
    ghw_WriteLog("scope_PreResetCB()\n");
    ghw_WriteLog("scope_DestroyRTargetResources()\n");
    destroyResources();
}

void scope_InitShaders()
{
    S.lens = ghw_CreateMaterial(nullptr, 0x621);
    S.rimMask = ghw_CreateMaterial2(nullptr, nullptr, 0x400600, 2);
    const GStageDesc opaque = opaqueDesc();
    if (S.pixelShaders) {
        // The length passed leaves out the terminating zero that sizeof counts.
        S.shader[0] = makeShader(kGrey, sizeof kGrey - 1);
        S.shader[1] = makeShader(kBox, sizeof kBox - 1);
        S.shader[2] = makeShader(kGreen, sizeof kGreen - 1);
        S.shader[3] = makeShader(kAfterglow, sizeof kAfterglow - 1);
        S.grey = ghw_CreateShaderMaterial2(nullptr, nullptr, &opaque, S.shader[0], 0x400000);
        S.box = ghw_CreateShaderMaterial4(nullptr, nullptr, nullptr, nullptr, &opaque, S.shader[1], 0x400000);
        S.green = ghw_CreateShaderMaterial2(nullptr, nullptr, &opaque, S.shader[2], 0x400000);
        GStageDesc glow{};
        glow.w[GPERM_W_SRC] = GPU_BLEND_ONE;
        // The new glow is added in full to the old image times 1 - 0.16. With zero as the target
        // factor there would be no trail.
        glow.w[GPERM_W_DST] = GPU_BLEND_INVSRCALPHA;
        glow.w[GPERM_W_BLEND] = 1;
        S.afterglow = ghw_CreateShaderMaterial4(nullptr, nullptr, nullptr, nullptr, &glow, S.shader[3], 0x400000);
        S.overlay = ghw_CreateMaterial(nullptr, 0x602);
    } else {
        S.grey = ghw_CreateMaterial2(nullptr, nullptr, 0x400621, 2);
        const GStageDesc night = nightStages();
        S.green = ghw_CreateStageMaterial2(nullptr, nullptr, &night, 0x400000);
    }
}

void scope_ReleaseShaders()
{
    // Handles can be deleted only through a device, but they are zeroed even without one so that
    // none is used again. The materials built on them follow after.
    if (GpuDevice* d = ghw_GetDevice())
        for (uint32_t& h : S.shader)
            if (h)
                d->DeletePixelShader(h);
    for (uint32_t& h : S.shader)
        h = 0;
    for (GMaterial** m : {&S.lens, &S.rimMask, &S.grey, &S.box, &S.green, &S.afterglow, &S.overlay})
        release(*m);
}

// The fields of view are 16.16: 0xD5555 is 13.33, 0x500000 is 80 and 0x400000 is 64. The two
// narrow rows differ only in the night flag, which picks afterglow over the box filter.
void scope_RenderViewA() { renderRow({0xD5555, 1.0f, false, false, false}); }
void scope_RenderViewB() { renderRow({0x500000, 0.75f, true, false, true}); }
void scope_RenderViewC() { renderRow({0xD5555, 1.0f, false, false, true}); }
void scope_RenderViewD() { renderRow({0x400000, 0.75f, false, true, true}); }

void scope_DrawProcessed()
{
    const ScreenRect& r = draw2d_Screen;
    const float tex[4] = {0, 0, 1, 1};
    const float rect[4] = {float(r.clipLeft), float(r.clipTop), float(r.clipRight), float(r.clipBottom)};
    Ghw.SetDrawDepth(0.5f);
    if (S.pixelShaders) {
        Ghw.SetDrawColor(0xFF408040u);
        Ghw.SelectMaterial(S.green, 0x300000);
        ghw_SetTargetTexture(S.image, 0);
        Ghw.DrawTexturedRect(tex, rect);
        Ghw.SetDrawColor(0xFF808080u);
        // The overlay goes on second, over the green picture, and takes its texture from the
        // processed target.
        Ghw.SelectMaterial(S.overlay, 0x400000);
        ghw_SetTargetTexture(S.processed, 0);
        Ghw.DrawTexturedRect(tex, rect);
    } else {
        // A plain dark green is laid down first. The night stages add to the target, so this
        // becomes the darkest colour the picture can have.
        Ghw.SetDrawColor(0xFF084808u);
        Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0);
        Ghw.DrawTexturedRect(tex, rect);
        Ghw.SetDrawColor(0xFF308030u);
        Ghw.SetTextureFactor(0x20B0E0B0u);
        Ghw.SelectMaterial(S.green, 0x300000);
        ghw_SetTargetTexture(S.image, 0);
        Ghw.DrawTexturedRect(tex, rect);
    }
    // Leaves the default material selected, so that later drawing does not inherit the scope's
    // stages.
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0);
}

int32_t scope_FrameCase()
{
    if (!obj_Player)
        return SCOPE_FRAME_NONE;
    const bool active = scope_IsActive() != 0;
    // Both depend on the active check, so a dead or moving player with night vision falls through
    // to case B, the unzoomed night view.
    const bool scoped = active && player_ScopeZoom() != 0, sighted = active && player_SightZoom() != 0;
    const bool night = player_State.nightVision != 0 && camera_View.mode == CAMERA_FIRST;
    if (night)
        return scoped ? SCOPE_FRAME_C : sighted ? SCOPE_FRAME_D : SCOPE_FRAME_B;
    // A sighted weapon by day gets no separate view; only a scope does.
    return scoped ? SCOPE_FRAME_A : SCOPE_FRAME_NONE;
}

void scope_RenderFrameView(int32_t c)
{
    switch (c) {
    case SCOPE_FRAME_A:
        scope_RenderViewA();
        break;
    case SCOPE_FRAME_B:
        scope_RenderViewB();
        break;
    case SCOPE_FRAME_C:
        scope_RenderViewC();
        break;
    case SCOPE_FRAME_D:
        scope_RenderViewD();
        break;
    default:
        break;
    }
}

void scope_DrawFrame(int32_t c)
{
    // Returns before the clear, as clearing here would wipe the normal frame.
    if (c == SCOPE_FRAME_NONE)
        return;
    // The plain lens is cleared too: its outer mask ends at 0.94 of the screen height from
    // the centre, short of the corners of a wide screen, which would keep the last frame.
    Ghw.SetClearColor(0);
    Ghw.SetClearDepth(0.99997f);
    Ghw.Clear(nullptr, 3);
    if (c == SCOPE_FRAME_A) {
        scope_DrawMask0();
        return;
    }
    // The remaining cases are the night ones: C goes through the lens mask, while B and D fill the
    // clip rectangle.
    gsys_LightingOff();
    if (c == SCOPE_FRAME_C)
        scope_DrawMask1();
    else
        scope_DrawProcessed();
}

// Null before the resources are created and between the two reset callbacks, and the pointers
// change with each rebuild, so callers should fetch them anew.
GTarget* scope_ImageTarget() { return S.image; }
GTarget* scope_ProcessedTarget() { return S.processed; }
GTarget* scope_RimTarget() { return S.rim; }
int32_t scope_PixelShaders() { return S.pixelShaders; }

/*
 * Animates the water's noise and bump images, renders the mirrored scene into a texture and draws
 * the surface with both. water_Init settles the quality and makes the textures and materials; the
 * reflection target and the vertex buffer have their own create and release calls. In a frame
 * water_RenderReflection must come before water_DrawPass, which samples the target at qualities 2
 * and 3, while quality 1 uses a cloud texture or plain noise instead. Everything is shared through
 * the single state W. A water level of 0 means no water, and both steps then draw nothing.
 */
#include "terrain_fx/water/water.h"

#include "foundation/files/file.h"
#include "foundation/image/pcx.h"
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "foundation/text/config.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/material.h"
#include "glib2/resources/target.h"
#include "platform/gpu/gpu.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/gsys_light.h"
#include "render/world/gsys_translucent.h"
#include "render/world/render.h"
#include "terrain_fx/scope/scope.h"
#include "terrain_fx/sky/clouds.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn_draw.h"
#include "terrain_fx/water/wake.h"
#include "world/objects/obj.h"
#include "world/player/camera.h"
#include "world/player/person_input.h"
#include "world/view/view.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Must be a power of two, because wrap masks with N - 1.
constexpr int N = WATER_NOISE_SIZE;
// Just under 1, by 1/32768; the depth the reflection target is cleared to.
constexpr float kFarDepth = 0.999969482421875f;

// ps.1.1: the bump texel (stage 0), expanded, through the 3 x 2 matrix of sets 1
// and 2 gives the reflection lookup (stage 2); stage 3 is the noise.
const char kSurfaceShader[] = "ps.1.1\ndcl_2d t0\ndcl_2d t2\ndcl_2d t3\n"
                              "t0 = texture(s0, tc0.xy);\n"
                              "t2 = texture(s2, vec2(dot(tc1.xyz, bx2(t0).xyz), dot(tc2.xyz, bx2(t0).xyz)));\n"
                              "t3 = texture(s3, tc3.xy);\n"
                              "r0 = t2;\n"
                              "r0.rgb = clamp(r0.rgb * v0.rgb * 2.0, 0.0, 1.0);\n"
                              "r0.rgb = r0.rgb * t3.rgb * 4.0;\n"
                              "r0.a = t3.a * v0.a * 2.0;\n";

// Images, settings and device handles of the water. Null or 0 handles mean the object does not
// exist, and the drawing code tests the material it needs for that.
struct WaterState {
    uint8_t seed[N * N];
    int8_t sine[256];
    // Two planes, because boxPass cannot write over its own input.
    uint8_t work[2][N * N];
    uint32_t noise[N * N];
    uint32_t bump[N * N];
    BinAngle ripple = 0;
    int32_t quality = 1;
    GTexture *sky1 = nullptr, *sky2 = nullptr, *noiseTex = nullptr, *bumpTex = nullptr;
    GMaterial *noiseOnly = nullptr, *noiseSky = nullptr, *surface = nullptr, *above = nullptr, *below = nullptr,
              *plain = nullptr;
    uint32_t shader = 0;
    GTarget* target = nullptr;
    int32_t targetSize = 0;
    GDynamicVB vb;
};
WaterState W;

// Makes the images tile: -1 becomes N - 1 and N becomes 0.
inline int wrap(int i) { return i & (N - 1); }

uint8_t clampByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Averages each texel with those to the right, below and diagonally below. The planes must differ,
// since the last row and column read the first ones again.
void boxPass(const uint8_t* from, uint8_t* to)
{
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            to[y * N + x] = static_cast<uint8_t>((from[y * N + x] + from[y * N + wrap(x + 1)] +
                                                  from[wrap(y + 1) * N + x] + from[wrap(y + 1) * N + wrap(x + 1)]) >>
                                                 2);
}

// Fills *out once; a texture already there is kept. A name that is empty, a file that does not
// exist or one that fails to load leads to the checker pattern, so the materials still get a
// picture.
void loadCloudMap(GTexture** out, const char* textureName, const char* file, uint32_t extra, uint32_t flags)
{
    if (*out)
        return;
    if (file[0] && file_Exists(file)) {
        if (uint8_t* px = static_cast<uint8_t*>(pcx_LoadImage(file))) {
            const PcxImageInfo* info = pcx_GetImageInfo();
            uint32_t palette[256];
            // Palette entries become opaque 32-bit colours, red in bits 16 to 23.
            for (int i = 0; i < 256; ++i)
                palette[i] = 0xFF000000u | uint32_t(info->palette[i][0]) << 16 | uint32_t(info->palette[i][1]) << 8 |
                    info->palette[i][2];
            *out = Ghw.CreateTextureFromMipLevels(textureName, px, palette, int32_t(info->width), int32_t(info->height),
                                                  extra, flags);
            // The image belongs to this function once loaded and is freed after the texture has
            // been made from it.
            mem_FreeMem(px);
            return;
        }
    }
    // The built-in stand-in: 2 x 2 cells, the top-left one transparent black.
    uint32_t checker[64];
    // The cell at (0, 0) has an even sum and is transparent; x = 2, y = 0 gives 1 and is white.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checker[y * 8 + x] = ((x >> 1) + (y >> 1)) & 1 ? 0xFFFFFFFFu : 0x00000000u;
    *out = Ghw.CreateTextureFromPixels(textureName, checker, 8, 8, extra, flags);
}

// A failure is not reported: W.shader stays 0 and water_Init carries on to build the materials
// with it.
void makeShader()
{
    GpuDevice* d = ghw_GetDevice();
    GpuShaderCode* code = nullptr;
    // The length leaves out the string's terminating zero.
    if (!d || gpu_AssembleShader(kSurfaceShader, uint32_t(sizeof kSurfaceShader - 1), &code, nullptr) != GPU_OK)
        return;
    if (d->CreatePixelShader(code, &W.shader) != GPU_OK)
        W.shader = 0;
    gpu_ReleaseShaderCode(code);
}

GStageDesc blendDesc(uint32_t source, uint32_t dest, uint32_t blending)
{
    GStageDesc d{};
    d.w[1] = source;
    d.w[2] = dest;
    d.w[3] = blending;
    return d;
}

// Clears the handle after release, so water_FreeTextures can run twice or after a partial
// water_Init.
template <typename T> void releaseMaterial(T*& m)
{
    if (m)
        Ghw.ReleaseMaterial(m);
    m = nullptr;
}
void releaseTexture(GTexture*& t)
{
    if (t)
        Ghw.ReleaseTexture(t);
    t = nullptr;
}

void selectDefault1() { Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0); }

} // namespace

// These accessors point into W itself. The next water_AnimateNoise overwrites the two images, so a
// caller comparing updates must copy them.
const uint32_t* water_NoiseImage() { return W.noise; }
const uint32_t* water_BumpImage() { return W.bump; }
const uint8_t* water_SeedPlane() { return W.seed; }
int32_t water_Quality() { return W.quality; }
BinAngle water_RipplePhase() { return W.ripple; }
GTarget* water_ReflectionTarget() { return W.target; }
GDynamicVB* water_VertexBuffer() { return &W.vb; }

// Draws N * N numbers from the shared random generator, so the same seed gives the same plane.
// They are stretched to bytes using the smallest and largest drawn.
void water_InitNoise()
{
    std::vector<int32_t> v(size_t(N) * N);
    int32_t smallest = 0x40000000, largest = -0x40000000;
    for (int32_t& x : v) {
        x = math_Random2() * 2 - 65536;
        smallest = x < smallest ? x : smallest;
        largest = x > largest ? x : largest;
    }
    const int32_t range = largest - smallest;
    // With a range of 65536 the divisor is 65792 and the largest value maps to 255. Dividing by
    // the range alone would give 256, which wraps to 0 in a byte.
    const int32_t divisor = range + (range >> 8);
    for (size_t i = 0; i < v.size(); ++i)
        // All values equal (no range): a flat plane of 0.
        W.seed[i] = divisor > 0 ? static_cast<uint8_t>(int64_t(v[i] - smallest) * 256 / divisor) : 0;
    // Entries lie within -64..64, which fits int8_t and leaves water_AnimateNoise values around
    // 128.
    for (int i = 0; i < 256; ++i)
        W.sine[i] = static_cast<int8_t>(std::trunc(64.0 * std::sin(i * 2.0 * 3.14159265358979323846 / 256.0)));
}

// Builds both images from the counter and the seed plane alone, so repeated calls in one update
// give the same result. The textures are updated if they exist; the arrays are filled either way.
void water_AnimateNoise(uint32_t n)
{
    // One step of 0x1000000 is 1/256 of the 32-bit range, so the phase returns to its start after
    // 256 updates.
    W.ripple = static_cast<BinAngle>(n * 3u * 0x1000000u);
    const uint32_t h = n >> 1;
    uint8_t* first = W.work[0];
    uint8_t* second = W.work[1];
    for (int i = 0; i < N * N; ++i) {
        const uint32_t s = W.seed[i];
        // The seed sets a texel's place in the sine table and its low bit the speed: with h = 5,
        // seed 10 reads entry 20 and seed 11 reads entry 31. Both speeds loop without a jump.
        const uint32_t k = (s & 1) ? 2 : 1;
        first[i] = clampByte(W.sine[(s + k * 2 * h) & 255] + 128);
    }
    // Two passes bring the result back to the first plane; the loop below applies the third
    // average itself.
    boxPass(first, second);
    boxPass(second, first);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const int mean = (first[y * N + x] + first[y * N + wrap(x + 1)] + first[wrap(y + 1) * N + x] +
                              first[wrap(y + 1) * N + wrap(x + 1)]) >>
                2;
            // Folds the wave at its middle, so it is brightest where it crosses 128. A mean of 128
            // gives level 128 and alpha 223; means of 64 and 192 both give level 64 and alpha 247.
            const int m = mean - 128;
            const uint32_t a = uint32_t(128 - (m < 0 ? -m : m));
            W.noise[y * N + x] = (255u - ((a * a) >> 9)) << 24 | a * 0x010101u;
        }
    if (W.noiseTex)
        Ghw.UpdateTexture(W.noiseTex, W.noise);
    // Needs a loop of its own: the first row and column read the last ones of the finished noise
    // image.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const int b = int(W.noise[y * N + x] & 255);
            // Slope against the left neighbour, centred on 128: levels 90 then 100 give 148, and
            // equal levels give 128.
            const int du = clampByte(2 * (b - int(W.noise[y * N + wrap(x - 1)] & 255)) + 128);
            const int dv = clampByte(2 * (b - int(W.noise[wrap(y - 1) * N + x] & 255)) + 128);
            W.bump[y * N + x] = uint32_t(du) << 16 | uint32_t(dv) << 8 | 0xFFu;
        }
    if (W.bumpTex)
        Ghw.UpdateTexture(W.bumpTex, W.bump);
}

void water_Init()
{
    // Writes the lowered quality back to the shared configuration too, so other readers see 2
    // instead of 3. The clamp below changes W.quality alone.
    if (config_Block.water_quality >= 3 && !gsys_Caps().hwPixelShaders)
        config_Block.water_quality = 2;
    W.quality = config_Block.water_quality < 1 ? 1 : config_Block.water_quality > 3 ? 3 : config_Block.water_quality;
    const uint32_t f = (config_Block.texture_res > 0 ? 0x10000u : 0u) | (W.quality >= 2 ? 1u : 0u);
    loadCloudMap(&W.sky1, "sky1", sky_Env.cloudMap1, 1, f);
    loadCloudMap(&W.sky2, "sky2", sky_Env.cloudMap2, 0, f);
    water_InitNoise();
    // The textures are created from whatever W holds at this point; water_DrawPass fills in the
    // real images through water_AnimateNoise before drawing.
    W.noiseTex = Ghw.CreateTextureFromPixels("w2a", W.noise, N, N, 0, 0x20140000u);
    W.bumpTex = Ghw.CreateTextureFromPixels("w2b", W.bump, N, N, 0, 0x20140000u);
    W.noiseOnly = Ghw.CreateMaterial(W.noiseTex, 0x621);
    W.noiseSky = Ghw.CreateMaterial2(W.noiseTex, W.sky1, 0x20651, 0);
    // Just the material for the chosen quality is made, the other handles staying null, so a new
    // quality takes effect through water_FreeTextures and another water_Init.
    if (W.quality == 2)
        W.surface = Ghw.CreateMaterial2(W.sky2, W.noiseTex, 0x102065B, 7);
    if (W.quality == 3) {
        makeShader();
        const GStageDesc up = blendDesc(6, 5, 1), down = blendDesc(2, 1, 0);
        // The order follows the shader's stages: bump in 0, nothing in 1, the reflection in 2 and
        // noise in 3. The cloud texture holds stage 2 until water_DrawPass puts the target there.
        W.above = ghw_CreateShaderMaterial4(W.bumpTex, nullptr, W.sky2, W.noiseTex, &up, W.shader, 0x20000);
        W.below = ghw_CreateShaderMaterial4(W.bumpTex, nullptr, W.sky2, W.noiseTex, &down, W.shader, 0x20000);
    }
    W.plain = Ghw.CreateMaterial(nullptr, 0x222);
}

// Materials go before the textures they refer to. Without a device the shader handle is simply
// cleared.
void water_FreeTextures()
{
    releaseMaterial(W.noiseOnly);
    releaseMaterial(W.noiseSky);
    releaseMaterial(W.surface);
    releaseMaterial(W.above);
    releaseMaterial(W.below);
    releaseMaterial(W.plain);
    releaseTexture(W.sky1);
    releaseTexture(W.sky2);
    releaseTexture(W.noiseTex);
    releaseTexture(W.bumpTex);
    if (W.shader) {
        if (GpuDevice* d = ghw_GetDevice())
            d->DeletePixelShader(W.shader);
        W.shader = 0;
    }
}

void water_CreateReflectionTarget()
{
    // No debug display flags exist in this build: the normal 256 x 256.
    W.targetSize = 256;
    W.target = ghw_CreateTarget(W.targetSize, W.targetSize);
}

void water_ReleaseReflectionTarget()
{
    if (W.target)
        ghw_DestroyTarget(W.target);
    W.target = nullptr;
}

void water_PostResetCB()
{
    if (!W.vb.buffer())
        W.vb.Create(WATER_SHADER_FVF, 64, WATER_VB_VERTICES);
}

void water_PreResetCB()
{
    if (W.vb.buffer())
        W.vb.Release();
}

// Pass 0 draws the surface seen from above and pass 1 from below, so at most one of them draws for
// a given camera. The material state and mirror culling are reset even when nothing is drawn.
void water_DrawPass(int32_t pass)
{
    gsys_ResetMaterialState();
    gsys_SetMirrorCull(0);
    const Fixed16 L = sky_WaterLevel;
    const Fixed16 camZ = render_MainView.pos.z;
    // A camera exactly on the level is refused by both passes.
    if (L == 0 || (pass == 0 && camZ <= L) || (pass == 1 && camZ >= L))
        return;
    water_AnimateNoise(obj_WorldUpdateCounter);
    water_SetDepthConstants(sky_FogDistance);
    if (pass == 0) {
        if (W.noiseSky) {
            if (W.quality == 1) {
                Ghw.SelectMaterial(W.noiseSky, 0x100000);
                Ghw.SetAlphaRef(0x20);
                // Worked in 64 bits before narrowing. A camera at 100, clouds at 500 and water at
                // 20 give -380.
                const Fixed16 skyH =
                    static_cast<Fixed16>(int64_t(camZ) - int64_t(sky_Env.cloudHeight.current) + int64_t(L));
                water_DrawGrid(L, 0, 1.0f / 8192.0f, skyH, WaterGridMode::Grey);
            } else if (W.quality == 2 && W.surface) {
                Ghw.SelectMaterial(W.surface, 0x500000);
                Ghw.SetAlphaRef(0x20);
                // Takes the place of the cloud texture at stage 0, so it has to follow the
                // material selection.
                ghw_SetTargetTexture(W.target, 0);
                water_DrawGrid(L, 0, 0.0f, 0, WaterGridMode::Reflection);
                selectDefault1();
            } else if (W.quality == 3 && W.above) {
                Ghw.SelectMaterial(W.above, 0x500000);
                ghw_SetTargetTexture(W.target, 2);
                Ghw.SetAlphaRef(0x20);
                water_DrawShaderGrid(L, 0);
                selectDefault1();
            }
        }
        // Wakes go on top of the surface, and are drawn even when the surface material is absent.
        wake_DrawAll();
        return;
    }
    if (W.quality == 1) {
        if (W.noiseOnly) {
            Ghw.SelectMaterial(W.noiseOnly, 0x500000);
            water_DrawGrid(L, 1, 0.0f, 0, WaterGridMode::Grey);
        }
    } else if (W.quality == 2 && W.surface) {
        Ghw.SelectMaterial(W.surface, 0x500000);
        Ghw.SetAlphaRef(0x20);
        ghw_SetTargetTexture(W.target, 0);
        water_DrawGrid(L, 1, 0.0f, 0, WaterGridMode::Reflection);
        selectDefault1();
    } else if (W.quality == 3 && W.below) {
        Ghw.SelectMaterial(W.below, 0x500000);
        ghw_SetTargetTexture(W.target, 2);
        Ghw.SetAlphaRef(0x20);
        water_DrawShaderGrid(L, 1);
        selectDefault1();
    }
}

// Renders the scene into the target from the camera mirrored in the water plane. It overwrites
// render_MainView and does not restore it, so the caller must save the view or set it up again.
void water_RenderReflection(const Placement* camera)
{
    const Fixed16 L = sky_WaterLevel;
    if (W.quality < 2 || L == 0 || !W.target)
        return;
    double zoom = 1.0;
    float aspect = 0.75f;
    if (scope_IsActive()) {
        // A sight zoom is tested last and replaces the scope's zoom factor, but an aspect of 1 set
        // by the scope stays.
        if (player_ScopeZoom() != 0) {
            zoom = 1.0 / 6.0;
            aspect = 1.0f;
        }
        if (player_SightZoom() != 0)
            zoom = 0.8;
    }
    Placement p = *camera;
    // A camera under the surface is used as it stands, without mirroring.
    const bool below = p.pos.z < L;
    if (!below) {
        // With the level at 20, a camera at 140 moves to -100. The two angles change sign and
        // ang[0] keeps its heading; negating as unsigned avoids overflow at the smallest value.
        p.pos.z = static_cast<Fixed16>(2 * int64_t(L) - int64_t(p.pos.z));
        p.ang[1] = static_cast<BinAngle>(0u - static_cast<uint32_t>(p.ang[1]));
        p.ang[2] = static_cast<BinAngle>(0u - static_cast<uint32_t>(p.ang[2]));
    }
    const int32_t S = W.targetSize;
    CameraDesc d{};
    d.pos = p.pos;
    for (int i = 0; i < 3; ++i)
        d.angle[i] = p.ang[i];
    d.target[0] = d.target[1] = S;
    d.right = d.bottom = S - 1;
    d.fov = static_cast<Fixed16>(std::trunc(double(sky_Env.fov.current) * zoom));
    if (view_Setup(&render_MainView, &d) != 0)
        return;
    // A reference, not a copy: the viewport and projection below read render_MainView as
    // view_Setup left it.
    const ViewRecord& v = render_MainView;

    TerrainView t{};
    std::memcpy(t.view, v.d3dView.m, sizeof t.view);
    // Game axes to device axes: (x, y, z) becomes (-y, z, x), with 16 fraction bits turned into
    // floats.
    t.eye[0] = -static_cast<float>(v.pos.y) / 65536.0f;
    t.eye[1] = static_cast<float>(v.pos.z) / 65536.0f;
    t.eye[2] = static_cast<float>(v.pos.x) / 65536.0f;
    t.clipHeight = static_cast<float>(L) / 65536.0f - 0.1f;
    t.clipMode = 1;
    t.lodMultiplier = 0.33f;
    t.farDistance = static_cast<float>(sky_FogDistance >> 16);
    t.depthLimit = 4;
    polytrn_BuildView(&t);

    const uint32_t clear = 0xFF000000u | sky_GetSkyFogColor();
    // Leaves before BeginScene, so a target that cannot be selected needs no clean-up here.
    if (ghw_SelectTarget(W.target, clear, kFarDepth) != 0)
        return;
    Ghw.BeginScene();
    gsys_SetViewport(uint32_t(v.left), uint32_t(v.top), uint32_t(v.width), uint32_t(v.height));
    gsys_SetViewMatrixAspect(&v.d3dView, static_cast<float>(v.fov) / 65536.0f, 1.0f, aspect);
    gsys_ResetMaterialState();
    gsys_SetFogPreset1();
    clouds_DrawLayer();
    selectDefault1();
    polytrn_Draw(&t);
    render_WorldReflection(below ? 1 : 0);
    if (W.quality == 3) {
        gsys_ResetMaterialState();
        Ghw.SelectMaterial(Ghw.GetDefaultMaterial(2), 0x300000);
        if (GpuDevice* dev = ghw_GetDevice()) {
            // Set after the material, whose selection could otherwise replace them; the quad then
            // scales what is already in the target. 0x40 / 0xFF times 4 is about 1.004.
            dev->SetRenderState(GPU_RS_SRCBLEND, 9);
            dev->SetRenderState(GPU_RS_DESTBLEND, 1);
        }
        // Scales the reflection by 0x40 / 0xFF; the shader's x 4 brings it back.
        const float s = float(S);
        GhwScreenVertex q[4] = {};
        const float xy[4][2] = {{0, 0}, {s, 0}, {0, s}, {s, s}};
        for (int i = 0; i < 4; ++i) {
            q[i].x = xy[i][0];
            q[i].y = xy[i][1];
            q[i].z = 0.5f;
            q[i].rhw = 0.5f;
            q[i].diffuse = 0xFF404040u;
            q[i].u0 = xy[i][0] / s;
            q[i].v0 = xy[i][1] / s;
        }
        Ghw.DrawPrimitive(GPU_PT_TRIANGLESTRIP, q, 4);
        // Changes the blend pair again before the sun and the translucent list are drawn.
        if (GpuDevice* dev = ghw_GetDevice()) {
            dev->SetRenderState(GPU_RS_SRCBLEND, 5);
            dev->SetRenderState(GPU_RS_DESTBLEND, 6);
        }
    }
    // Drawn after the scaling quad, so at quality 3 the sun and translucent objects keep their
    // full value in the target.
    sky_DrawSun();
    gsys_DrawTranslucentList();
    gsys_LightingOff();
    Ghw.SelectMaterial(W.plain, 0x700000);
    Ghw.SetDrawColor(0xFF000000u);
    Ghw.SetDrawDepth(0.1f);
    const float tex[4] = {0, 0, 1, 1};
    const float scr[4] = {0, 0, float(S), float(S)};
    Ghw.DrawTexturedRect(tex, scr);
    Ghw.EndScene();
    ghw_UnselectTarget(W.target);
}

// The variant for use inside a frame whose main view is already set up; the saved view is put back
// whether or not a reflection was drawn.
void water_RenderMainReflection()
{
    Placement cam;
    camera_GetPlacement(&cam);
    // The frame has set up its main view before this pass: keep it.
    const ViewRecord main = render_MainView;
    water_RenderReflection(&cam);
    render_MainView = main;
}

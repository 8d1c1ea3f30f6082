/*
 * Builds a dome mesh of 17 rings by 17 vertices, keeps it in two device buffers and draws it
 * around the camera with one or two cloud images. All state sits in the single object g. Drawing
 * needs the material from clouds_Load and the buffers from clouds_PostResetCB; if either is
 * missing, clouds_Draw returns before it changes a device state. Colour and scroll are read from
 * sky_Env at each draw, while the height is baked into the mesh.
 */
#include "terrain_fx/sky/clouds.h"

#include <cmath>
#include <cstring>

#include "glib2/device/ghw.h"
#include "platform/gpu/gpu.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/gsys_texture.h"
#include "terrain_fx/sky/sky.h"

namespace {

constexpr uint32_t kFvf = 0x2C2;
constexpr int kSide = 17;                // vertices a ring
constexpr int kVertices = kSide * kSide; // 289
constexpr int kIndices = 16 * 16 * 6;    // 1536
// Must match the writes in build: position 12 bytes, two 32-bit words 8, two texture coordinate
// pairs 16, together 36.
constexpr uint32_t kVertexBytes = 36;

struct CloudLayer {
    GpuVertexBuffer* vb = nullptr;
    GpuIndexBuffer* ib = nullptr;
    GTexture* tex1 = nullptr;
    GTexture* tex2 = nullptr;
    GMaterial* material = nullptr;
    float height = 500.0f;
} g;

void putFloat(uint8_t* p, float f) { std::memcpy(p, &f, 4); }
void putWord(uint8_t* p, uint32_t w) { std::memcpy(p, &w, 4); }

void build()
{
    if (!g.vb || !g.ib)
        return;
    uint8_t* ip = nullptr;
    if (g.ib->Lock(0, 0, &ip, 0) == GPU_OK) {
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j) {
                // b is the cell's inner corner, b + 17 the same spoke one ring out, b + 18 its
                // neighbour there. Cell 0 gives 0, 18, 17 and 0, 1, 18.
                const uint16_t b = static_cast<uint16_t>(i * kSide + j);
                const uint16_t tri[6] = {b, static_cast<uint16_t>(b + 18), static_cast<uint16_t>(b + 17),
                                         b, static_cast<uint16_t>(b + 1),  static_cast<uint16_t>(b + 18)};
                std::memcpy(ip + (i * 16 + j) * 12, tri, 12);
            }
        g.ib->Unlock();
    }
    uint8_t* vp = nullptr;
    if (g.vb->Lock(0, 0, &vp, 0) != GPU_OK)
        return;
    // A spherical cap of radius 3840 over a rim of 1280: full height in the centre, 0 on the rim.
    const double R = 3840.0, rim = std::sqrt(R * R - 1280.0 * 1280.0);
    for (int r = 0; r < kSide; ++r)
        for (int s = 0; s < kSide; ++s) {
            // Rings lie 80 units apart, so ring 16 reaches the rim at 1280. Spoke 16 is a full
            // turn and repeats the position of spoke 0, so the index loop needs no wrap at the
            // seam.
            const double d = r * 80.0, a = s * M_PI / 8.0;
            const float x = static_cast<float>(std::sin(a) * d), z = static_cast<float>(std::cos(a) * d);
            // With height 500, ring 8 (d = 640) gives about 165.9 * 500 / 219.6 = 378.
            const float y = static_cast<float>((std::sqrt(R * R - d * d) - rim) * g.height / (R - rim));
            uint8_t* v = vp + (r * kSide + s) * kVertexBytes;
            putFloat(v, x);
            putFloat(v + 4, y);
            putFloat(v + 8, z);
            putWord(v + 12, 0xFF606060u);
            putWord(v + 16, 0);
            putFloat(v + 20, x / 480.0f);
            putFloat(v + 24, z / 480.0f);
            putFloat(v + 28, x / 1024.0f);
            putFloat(v + 32, z / 1024.0f);
        }
    g.vb->Unlock();
}

GpuMatrix scroll(float u, float v)
{
    GpuMatrix m;
    gpu_MatrixIdentity(&m);
    // Two-coordinate sets are transformed as (u, v, 1): the third row translates.
    m.m[2][0] = u;
    m.m[2][1] = v;
    return m;
}

} // namespace

void clouds_Load()
{
    g.tex1 = gsys_LoadTextureAlphaMap(sky_Env.cloudMap1, nullptr, 0, GSYS_TEX_ALPHA);
    g.tex2 = gsys_LoadTextureAlphaMap(sky_Env.cloudMap2, nullptr, 0, GSYS_TEX_ALPHA);
    if (!g.tex1)
        g.material = nullptr;
    else if (g.tex2)
        g.material = Ghw.CreateMaterial2(g.tex1, g.tex2, 0x20600, 2);
    else
        g.material = Ghw.CreateMaterial(g.tex1, 0x20600);
}

void clouds_FreeTextures()
{
    // The material goes before the textures it was made from. Clearing the pointers makes a second
    // call harmless and stops clouds_Draw.
    if (g.material)
        Ghw.ReleaseMaterial(g.material);
    if (g.tex1)
        Ghw.ReleaseTexture(g.tex1);
    if (g.tex2)
        Ghw.ReleaseTexture(g.tex2);
    g.material = nullptr;
    g.tex1 = g.tex2 = nullptr;
}

void clouds_PostResetCB()
{
    GpuDevice* dev = ghw_GetDevice();
    if (!dev)
        return;
    // Only a missing buffer is made, so the call can be repeated. A failed creation leaves null,
    // which build and clouds_Draw both test.
    if (!g.ib &&
        dev->CreateIndexBuffer(kIndices * 2, GPU_USAGE_WRITEONLY, GPU_FMT_INDEX16, GPU_POOL_DEFAULT, &g.ib) != GPU_OK)
        g.ib = nullptr;
    if (!g.vb &&
        dev->CreateVertexBuffer(kVertices * kVertexBytes, GPU_USAGE_WRITEONLY, kFvf, GPU_POOL_DEFAULT, &g.vb) != GPU_OK)
        g.vb = nullptr;
    build();
}

void clouds_PreResetCB()
{
    if (g.vb)
        g.vb->Release();
    if (g.ib)
        g.ib->Release();
    g.vb = nullptr;
    g.ib = nullptr;
}

void clouds_SetHeight(float height)
{
    // Stored before the rebuild: without buffers build returns at once, and the height is used
    // when clouds_PostResetCB builds the mesh.
    g.height = height;
    build();
}

float clouds_Height() { return g.height; }

void clouds_Draw()
{
    GpuDevice* dev = ghw_GetDevice();
    if (!g.material || !g.vb || !g.ib || !dev)
        return;
    // Taking the colours from the material makes the lighting ignore the colour words in the
    // vertices. White ambient light times the material's ambient then gives the cloud colour
    // itself.
    dev->SetRenderState(GPU_RS_DIFFUSEMATERIALSOURCE, GPU_MCS_MATERIAL);
    dev->SetRenderState(GPU_RS_AMBIENTMATERIALSOURCE, GPU_MCS_MATERIAL);
    dev->SetRenderState(GPU_RS_EMISSIVEMATERIALSOURCE, GPU_MCS_MATERIAL);
    dev->SetRenderState(GPU_RS_AMBIENT, 0xFFFFFF);
    dev->SetRenderState(GPU_RS_LIGHTING, 1);

    // Follows the camera across, but rises only a quarter as fast.
    const D3DMATRIX& inv = gsys_InverseViewMatrix();
    D3DMATRIX world{};
    world.m[0][0] = world.m[1][1] = world.m[2][2] = world.m[3][3] = 1.0f;
    world.m[3][0] = inv.m[3][0];
    // A camera at height 400 puts the rim at 100.
    world.m[3][1] = inv.m[3][1] * 0.25f;
    world.m[3][2] = inv.m[3][2];
    gsys_SetWorldMatrix(&world);

    const uint32_t c = sky_Env.cloud.current;
    GpuMaterial m{};
    m.ambient = {static_cast<float>((c >> 16) & 255) / 255.0f, static_cast<float>((c >> 8) & 255) / 255.0f,
                 static_cast<float>(c & 255) / 255.0f, 0.0f};
    // Black diffuse keeps lights from adding to the colour; its alpha of 1 is the alpha of the lit
    // vertices.
    m.diffuse = {0.0f, 0.0f, 0.0f, 1.0f};
    dev->SetMaterial(&m);
    Ghw.SelectMaterial(g.material, 0x300000);

    // At S = 2^30 the first image has moved by one whole repeat both ways, the second by 0.5 and
    // -0.25. A full 32-bit wrap of S moves them by 4, 2 and 1 whole repeats, so tiling images do
    // not jump.
    const int32_t S = sky_Env.cloudScroll;
    const float k = 1.0f / 1048576.0f;
    const GpuMatrix t0 = scroll(static_cast<float>(S >> 10) * k, static_cast<float>(S >> 10) * k);
    const GpuMatrix t1 = scroll(static_cast<float>(S >> 11) * k, -static_cast<float>(S >> 12) * k);
    Ghw.SetTexCoordGen(0, 8, &t0);
    Ghw.SetTexCoordGen(1, 8, &t1);

    dev->SetStreamSource(0, g.vb, kVertexBytes);
    dev->SetIndices(g.ib, 0);
    dev->SetVertexShader(kFvf);
    dev->DrawIndexedPrimitive(GPU_PT_TRIANGLELIST, 0, kVertices, 0, kIndices / 3);

    // Drops the scroll matrices from both stages so that later draws do not inherit them.
    Ghw.SetTexCoordGen(0, 1, nullptr);
    Ghw.SetTexCoordGen(1, 1, nullptr);
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0);
}

void clouds_DrawLayer()
{
    gsys_SetFogColor(sky_Env.skyFog.current);
    clouds_Draw();
    gsys_SetFogColor(sky_Env.fog.current);
}

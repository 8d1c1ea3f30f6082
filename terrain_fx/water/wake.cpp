/*
 * Keeps the wakes in one fixed table and draws each as the same disc mesh laid at the water level.
 * wake_Add fills a slot, wake_Update fades and removes entries, and wake_DrawAll walks the table
 * up to its first free slot, so removal has to keep the used entries packed at the front. Drawing
 * needs both disc buffers and the two-texture material, which are created separately, and does
 * nothing while one of them is absent. The primitive buffers are created and released here as well
 * but take no part in drawing wakes.
 */
#include "terrain_fx/water/wake.h"

#include "foundation/math/fmath.h"
#include "glib2/device/ghw.h"
#include "platform/gpu/gpu.h"
#include "render/gsys/gsys_texture.h"
#include "terrain_fx/effects/prim.h"
#include "terrain_fx/sky/sky.h"
#include "world/objects/obj.h"

#include <cmath>
#include <cstring>

namespace {

// Must describe the layout of DiscVertex: it is given both when the vertex buffer is created and
// when the disc is drawn.
constexpr uint32_t kDiscFvf = 0x2C2;
constexpr uint32_t kDiscStride = 36;

struct DiscVertex {
    float x, y, z;
    uint32_t diffuse, specular;
    float u0, v0, u1, v1;
};
static_assert(sizeof(DiscVertex) == kDiscStride, "the disc vertex is 36 bytes");

// Free slots are all zero, at start and after a removal; wake_Add relies on this for the field it
// does not set.
WakeRecord g_table[WAKE_MAX];
GDynamicVB g_primVB; // static objects: nothing happens at program exit
GDynamicIB g_primIB;
GpuVertexBuffer* g_discVB = nullptr;
GpuIndexBuffer* g_discIB = nullptr;
GTexture *g_wake = nullptr, *g_grad = nullptr;
GMaterial* g_material = nullptr;

// Writes 9 rings of 19 points, point s of ring r at index 19 * r + s, then two triangles for each
// of the 8 x 18 cells. A buffer that is absent or cannot be locked is skipped.
void fillDisc()
{
    uint8_t* p = nullptr;
    if (g_discVB && g_discVB->Lock(0, 0, &p, 0) == GPU_OK) {
        for (int r = 0; r <= 8; ++r)
            for (int s = 0; s <= 18; ++s) {
                // Steps of 20 degrees. Point 18 lies where point 0 does but has its own texture
                // coordinates, so the texture closes round the disc without running backwards in
                // the last cell.
                const double angle = s * 20.0 * 3.14159265358979323846 / 180.0;
                // Radii run from 0.25 to 20.25; the 0.1 keeps the inner ring from collapsing into
                // one point.
                const double radius = (r + 0.1) * 2.5;
                DiscVertex v{};
                v.x = static_cast<float>(std::sin(angle) * radius);
                v.z = static_cast<float>(std::cos(angle) * radius);
                v.diffuse = 0xFF606060u;
                // The first set repeats the texture 4 times round and twice outwards; the second
                // spans its texture once each way.
                v.u0 = float(s) * 4.0f / 18.0f;
                v.v0 = float(r) * 0.25f;
                v.u1 = float(s) / 18.0f;
                v.v1 = float(r) / 8.0f;
                std::memcpy(p + size_t(19 * r + s) * kDiscStride, &v, sizeof v);
            }
        g_discVB->Unlock();
    }
    if (g_discIB && g_discIB->Lock(0, 0, &p, 0) == GPU_OK) {
        uint16_t* i = reinterpret_cast<uint16_t*>(p);
        for (int r = 0; r < 8; ++r)
            for (int s = 0; s < 18; ++s) {
                const uint16_t b = static_cast<uint16_t>(19 * r + s);
                // Cell 0 gives 0, 19, 20 and 0, 20, 1. The last cell starts at 19 * 7 + 17 = 150
                // and reaches 170, the last vertex.
                const uint16_t tri[6] = {b, uint16_t(b + 19), uint16_t(b + 20), b, uint16_t(b + 20), uint16_t(b + 1)};
                std::memcpy(i, tri, sizeof tri);
                i += 6;
            }
        g_discIB->Unlock();
    }
}

} // namespace

const WakeRecord* wake_Table() { return g_table; }

int32_t wake_Count()
{
    int32_t n = 0;
    while (n < WAKE_MAX && g_table[n].inUse)
        ++n;
    return n;
}

// The same spot added twice takes two entries. The current value stays 0 from the cleared slot
// until the next wake_Update.
void wake_Add(Fixed16 x, Fixed16 y, float strength)
{
    for (WakeRecord& w : g_table)
        if (!w.inUse) {
            w.inUse = 1;
            // Clearing bits rounds down, also below zero: 5.5 becomes 4 and -1 becomes -2.
            w.x = static_cast<Fixed16>(static_cast<uint32_t>(x) & ~0x1FFFFu);
            w.y = static_cast<Fixed16>(static_cast<uint32_t>(y) & ~0x1FFFFu);
            w.strength = strength;
            w.age = 0;
            return;
        }
}

void wake_Update()
{
    for (int i = 0; i < WAKE_MAX;) {
        WakeRecord& w = g_table[i];
        if (!w.inUse) {
            ++i;
            continue;
        }
        ++w.age;
        // Age 1 gives 1/12 of the strength and age 11 gives 11/12. Age 12 reaches full strength,
        // (32 - 12) * 0.05 = 1, and age 31 is down to 0.05.
        if (w.age < 12) {
            w.current = float(w.age) * (1.0f / 12.0f) * w.strength;
        } else if (w.age < WAKE_LIFE) {
            w.current = float(32 - w.age) * 0.05f * w.strength;
        } else {
            // Later entries move down; the one that moved here is aged in this same pass.
            std::memmove(&g_table[i], &g_table[i + 1], sizeof(WakeRecord) * size_t(WAKE_MAX - 1 - i));
            g_table[WAKE_MAX - 1] = WakeRecord{};
            continue;
        }
        ++i;
    }
}

void wake_DrawAll()
{
    GpuDevice* d = ghw_GetDevice();
    if (!g_material || !d || !g_discVB || !g_discIB)
        return;
    const uint32_t n = obj_WorldUpdateCounter;
    for (int i = 0; i < WAKE_MAX && g_table[i].inUse; ++i) {
        const WakeRecord& w = g_table[i];
        // Colour is taken from the material instead of the vertices, so one shared mesh can show a
        // different strength for each wake.
        d->SetRenderState(GPU_RS_COLORVERTEX, 0);
        d->SetRenderState(GPU_RS_DIFFUSEMATERIALSOURCE, 0);
        d->SetRenderState(GPU_RS_SPECULARMATERIALSOURCE, 0);
        d->SetRenderState(GPU_RS_AMBIENT, 0x00FFFFFFu);
        d->SetRenderState(GPU_RS_LIGHTING, 1);
        GpuMaterial m{};
        m.diffuse = {0.0f, 0.0f, 0.0f, w.current};
        m.ambient = {0.4f, 0.4f, 0.4f, 0.0f};
        d->SetMaterial(&m);
        const GameVector at{w.x, w.y, sky_WaterLevel};
        float pos[3];
        math_GameToD3DVector(pos, &at);
        GpuMatrix world;
        gpu_MatrixIdentity(&world);
        world.m[3][0] = pos[0];
        world.m[3][1] = pos[1];
        world.m[3][2] = pos[2];
        d->SetTransform(GPU_TS_WORLD, &world);
        Ghw.SelectMaterial(g_material, 0x100000);
        // The wake texture drifts while the gradient stays.
        GpuMatrix tex;
        gpu_MatrixIdentity(&tex);
        // Both offsets wrap after a whole number of texture repeats, 1 in u after 512 updates and
        // 12 in v after 1024, so the drift does not jump.
        tex.m[2][0] = float(n & 511) / 512.0f;
        tex.m[2][1] = -float(n & 1023) * 0.01171875f;
        Ghw.SetTexCoordGen(0, 8, &tex);
        d->SetStreamSource(0, g_discVB, kDiscStride);
        d->SetIndices(g_discIB, 0);
        d->SetVertexShader(kDiscFvf);
        d->DrawIndexedPrimitive(GPU_PT_TRIANGLELIST, 0, WAKE_DISC_VERTICES, 0, WAKE_DISC_INDICES / 3);
        Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0);
    }
}

GDynamicVB* wake_PrimVB() { return &g_primVB; }

void wake_CreatePrimBuffers()
{
    if (!g_primVB.buffer())
        g_primVB.Create(PRIM_FVF, sizeof(PrimVertex), WAKE_PRIM_VERTICES);
    if (!g_primIB.buffer())
        g_primIB.Create(WAKE_PRIM_VERTICES);
}

void wake_ReleasePrimBuffers()
{
    if (g_primIB.buffer())
        g_primIB.Release();
    if (g_primVB.buffer())
        g_primVB.Release();
}

// Makes whichever buffer is absent and writes the mesh again in both. A failed creation leaves a
// null handle, which wake_DrawAll tests.
void wake_CreateDiscBuffers()
{
    GpuDevice* d = ghw_GetDevice();
    if (!d)
        return;
    if (!g_discVB &&
        d->CreateVertexBuffer(WAKE_DISC_VERTICES * kDiscStride, GPU_USAGE_WRITEONLY, kDiscFvf, GPU_POOL_DEFAULT,
                              &g_discVB) != GPU_OK)
        g_discVB = nullptr;
    if (!g_discIB &&
        d->CreateIndexBuffer(WAKE_DISC_INDICES * 2, GPU_USAGE_WRITEONLY, GPU_FMT_INDEX16, GPU_POOL_DEFAULT,
                             &g_discIB) != GPU_OK)
        g_discIB = nullptr;
    fillDisc();
}

void wake_ReleaseDiscBuffers()
{
    if (g_discIB)
        g_discIB->Release();
    // Cleared because wake_CreateDiscBuffers skips a handle that is still set.
    g_discIB = nullptr;
    if (g_discVB)
        g_discVB->Release();
    g_discVB = nullptr;
}

void wake_CreateBuffers()
{
    wake_CreateDiscBuffers();
    wake_CreatePrimBuffers();
}

void wake_ReleaseBuffers()
{
    wake_ReleasePrimBuffers();
    wake_ReleaseDiscBuffers();
}

bool wake_HasDisc() { return g_discVB && g_discIB; }
bool wake_HasMaterial() { return g_material != nullptr; }

// Overwrites the handles without releasing them, so call wake_FreeTextures before loading again.
// If just one texture loads it is still held, and wake_FreeTextures releases it.
void wake_LoadTextures()
{
    g_wake = gsys_LoadTextureAlphaMap("wake5.tga", nullptr, 0, 0x100000);
    g_grad = gsys_LoadTextureAlphaMap("wakegrad.tga", nullptr, 0, 0x100000);
    g_material = g_wake && g_grad ? Ghw.CreateMaterial2(g_wake, g_grad, 0x651, 2) : nullptr;
}

void wake_FreeTextures()
{
    // The material refers to both textures, so it goes first.
    if (g_material)
        Ghw.ReleaseMaterial(g_material);
    if (g_wake)
        Ghw.ReleaseTexture(g_wake);
    if (g_grad)
        Ghw.ReleaseTexture(g_grad);
    g_material = nullptr;
    g_wake = g_grad = nullptr;
}

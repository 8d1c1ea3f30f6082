// The sample terrain drawn from a low camera moving along the road, frame by
// frame (view build, tile and tile texture caches, draw, one pixel read back
// to wait for the GPU), against the same frame's visible triangles drawn from
// one static buffer with the same material: the ratio of the two frame times
// (goal under 1.3), and the tile caches' memory against their budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/target.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "terrain_fx/terrain/lod.h"
#include "terrain_fx/terrain/lodcache.h"
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/terrain/polytrn_data.h"
#include "terrain_fx/terrain/polytrn_draw.h"
#include "testsupport/tempdir.h"
#include "testsupport/terrain_sample.h"
#include "tools/datakit/bms_writer.h"
#include "tools/datakit/sample.h"

namespace {

// Moves a camera a fixed step per iteration and times each view twice, first through the terrain
// code and then as a plain triangle list. polytrn_BuildView chooses the patches, polytrn_Draw
// draws them, and gatherTriangles then decodes that same draw list into world positions for the
// static buffer. This order matters, because the list read is the one left by the latest build.
// Both sides end in sync, so the GPU's work is counted. After the loop the sums become means, and
// the cache sizes are read before the sample is freed.
const int kW = 640, kH = 480;

// t counts frames and z grows by 2 units a frame, so 200 frames run from z = 100 to 498. The
// sideways swing of 40 units repeats every 1024 units of z. At t = 0 x is about 617, and the view
// looks 100 units ahead, 10 across and 8 down.
TerrainView viewAt(float t)
{
    // Along the columns over the road's rows, 25 units above the ground.
    float z = 100.0f + 2.0f * t, x = 640.0f - 40.0f * std::sin(z * 6.2831853f / 1024.0f);
    // Terrain queries use fixed point and other axes than the renderer: the first argument is the
    // view's z and the second its negated x.
    float h = (float)polytrn_GetHeight((Fixed16)(z * 65536.0f), (Fixed16)(-x * 65536.0f)) / 65536.0f + 25.0f;
    return terrain_ViewFrom(x, h, z, x + 10.0f, h - 8.0f, z + 100.0f);
}

// Without this wait the clock would stop once the commands were handed over, with the drawing
// still to come.
void sync(GpuDevice* dev)
{
    uint32_t px = 0;
    dev->ReadPixels(0, 0, 1, 1, &px);
    benchmark::DoNotOptimize(px);
}

// The drawn patches' triangles as one list of world-placed vertices.
size_t gatherTriangles(std::vector<LodVertex>* out)
{
    out->clear();
    int32_t n = 0;
    const TerrainPatch* list = polytrn_GetDrawList(&n);
    std::vector<uint8_t> raw;
    std::vector<uint16_t> idx;
    for (int32_t k = 0; k < n; ++k) {
        const TerrainPatch& p = list[k];
        TileGeometryRef ref{};
        // A patch whose tile cannot be fetched is left out of the comparison.
        if (lodcache_Fetch(p.depth, p.packed, p.strip, &ref) != 0)
            continue;
        const LodLevel* lv = lod_GetLevel(p.depth);
        // Sized by the level's largest tile, so any tile of that depth fits.
        raw.resize((size_t)lod_GetMaxVertices(p.depth) * lod_VertexBytes);
        idx.resize(lod_GetMaxIndices(p.depth) + 1);
        int nv = lod_ReadVertices(lv, p.packed & 0x83FF03FFu, raw.data(), lod_GetMaxVertices(p.depth));
        int m = lod_BeginStrips(lv, p.packed & 0x83FF03FFu);
        if (nv <= 0 || m <= 0)
            continue;
        // p.strip picks a position in sixteenths of the tile's m strips: with m = 32 and p.strip =
        // 8, want is 16. Strips are read in sequence from lod_BeginStrips, so the earlier ones are
        // read and overwritten, and the last one read stays in idx. When want reaches m, the loop
        // ends on strip m - 1.
        int want = m * p.strip / 16, count = 0, range = 0, kind = 0;
        for (int s = 0; s <= want && s < m; ++s)
            if (lod_ReadStrip(idx.data(), (uint32_t)idx.size(), &count, &range, &kind) != 0)
                count = 0;
        // Indices are taken in threes as separate triangles; one or two left over are dropped.
        for (int i = 0; i + 2 < count; i += 3)
            for (int c = 0; c < 3; ++c) {
                LodVertex v;
                // The raw bytes are stepped by lod_VertexBytes and copied out, which avoids
                // reading them through a possibly misaligned pointer.
                std::memcpy(&v, raw.data() + (size_t)idx[i + c] * lod_VertexBytes, sizeof v);
                // Tile vertices are relative to their sector. Adding its offset lets all patches
                // share one world matrix.
                v.x += (float)p.sectorX;
                v.z += (float)p.sectorZ;
                out->push_back(v);
            }
    }
    return out->size() / 3;
}

void BM_TerrainMovingLowCamera(benchmark::State& state)
{
    TempDir folder("bench_terrain");
    void* win = gpu_CreateHiddenWindow(kW, kH);
    if (!win || ghw_Startup() != 0) {
        state.SkipWithError("no GL");
        return;
    }
    // The interface table is cleared, then filled, and only then can Ghw.Init be called through
    // it.
    std::memset(&Ghw, 0, sizeof Ghw);
    GLib_GetInterface(&Ghw, 3);
    if (Ghw.Init(nullptr, win, 0, kW, kH, 1, 1, 32, 0) != 0) {
        state.SkipWithError("no device");
        return;
    }
    GpuDevice* dev = ghw_GetDevice();
    if (!terrain_LoadSample(folder)) {
        state.SkipWithError("no sample terrain");
        return;
    }
    gsys_Init(2000.0f);
    terrain_MakeDeviceObjects();
    gsys_SetViewport(0, 0, kW, kH);

    GpuVertexBuffer* flat = nullptr;
    // Counted in vertices: room for 200,000 separate triangles.
    const uint32_t capacity = 600000;
    if (dev->CreateVertexBuffer(capacity * lod_VertexBytes, GPU_USAGE_WRITEONLY, lodcache_Fvf, GPU_POOL_DEFAULT,
                                &flat) != GPU_OK) {
        state.SkipWithError("no static buffer");
        return;
    }
    std::vector<LodVertex> tris;
    double terrainSec = 0, staticSec = 0, buildSec = 0, triangles = 0;
    float t = 0;
    for (auto _ : state) {
        TerrainView v = viewAt(t);
        t += 1.0f;
        D3DMATRIX m;
        std::memcpy(m.m, v.view, sizeof m.m);
        gsys_SetViewMatrix(&m, 70.0f);
        auto t0 = std::chrono::steady_clock::now();
        polytrn_BuildView(&v);
        // Finishes the GPU work of the build before its time is taken, so that work is not charged
        // to the draw.
        sync(dev);
        buildSec += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        Ghw.SetClearColor(0xFF587090u);
        Ghw.Clear(nullptr, 3);
        Ghw.BeginScene();
        polytrn_Draw(&v);
        Ghw.EndScene();
        sync(dev);
        // Measured from the same t0 as the build, so terrain_ms includes build_ms and is not a
        // figure to add to it.
        terrainSec += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

        // The same triangles, placed in the world, from one static buffer (filled untimed).
        size_t n = gatherTriangles(&tris);
        // Triangles beyond the buffer's capacity are cut off, and the smaller count is what is
        // drawn and reported.
        if (n * 3 > capacity)
            n = capacity / 3;
        triangles += (double)n;
        uint8_t* p = nullptr;
        if (flat->Lock(0, (uint32_t)(n * 3 * lod_VertexBytes), &p, 0) == GPU_OK) {
            std::memcpy(p, tris.data(), n * 3 * sizeof(LodVertex));
            flat->Unlock();
        }
        int32_t count = 0;
        // The first patch's texture serves the whole list, so the static side pays for no texture
        // changes between patches.
        const TerrainPatch* list = polytrn_GetDrawList(&count);
        auto t1 = std::chrono::steady_clock::now();
        Ghw.Clear(nullptr, 3);
        Ghw.BeginScene();
        dev->SetRenderState(GPU_RS_LIGHTING, 1);
        if (count)
            polytrn_BindTileTexture(list[0].depth, list[0].packed, list[0].sectorX, list[0].sectorZ, 0);
        // The vertices already hold world positions; a world matrix left from the terrain draw
        // would move them again.
        D3DMATRIX id{};
        id.m[0][0] = id.m[1][1] = id.m[2][2] = id.m[3][3] = 1.0f;
        gsys_SetWorldMatrix(&id);
        ghw_SetCullReverse(1);
        dev->SetVertexShader(lodcache_Fvf);
        dev->SetStreamSource(0, flat, lod_VertexBytes);
        if (n)
            dev->DrawPrimitive(GPU_PT_TRIANGLELIST, 0, (uint32_t)n);
        // Culling and lighting are put back, because the next iteration's terrain draw uses the
        // same device.
        ghw_SetCullReverse(0);
        dev->SetRenderState(GPU_RS_LIGHTING, 0);
        Ghw.EndScene();
        sync(dev);
        staticSec += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    }
    double n = double(state.iterations());
    state.counters["terrain_ms"] = terrainSec / n * 1000.0;
    state.counters["static_ms"] = staticSec / n * 1000.0;
    state.counters["build_ms"] = buildSec / n * 1000.0; // selection, decodes and tile textures
    state.counters["ratio"] = staticSec > 0 ? terrainSec / staticSec : 0;
    state.counters["triangles"] = triangles / n;
    // The caches against their budget: 3, 12 and 44 slots of each level's largest
    // tile, and 72 tile textures plus the shadow target at 4 bytes a texel.
    double budget = 0;
    // A vertex counts 32 bytes and an index 2. A level 1 tile of at most 1,000 vertices and 3,000
    // indices would add 12 * (32,000 + 6,000) = 456,000 bytes. Levels that are not loaded add
    // nothing.
    for (int l = 0; l < lodcache_Levels; ++l)
        if (lod_HasLevel(l))
            budget += (l == 0 ? 3 : l == 1 ? 12 : 44) * (lod_GetMaxVertices(l) * 32.0 + lod_GetMaxIndices(l) * 2.0);
    state.counters["geometry_kb"] = lodcache_GetBytes() / 1024.0;
    state.counters["geometry_budget_kb"] = budget / 1024.0;
    double side = polytrn_data.tileTexSide, shadow = polytrn_data.shadowTargetSide;
    // Worked out from the texture sides, not measured: with both sides at 256, the 72 tiles take
    // 18,432 KB and the shadow target 256 KB.
    state.counters["tile_textures_kb"] = (polytrn_TileTextures * side * side * 4 + shadow * shadow * 4) / 1024.0;

    flat->Release();
    terrain_FreeSample();
    Ghw.Shutdown();
    ghw_ReleaseDirect3D();
    gpu_DestroyHiddenWindow(win);
}

} // namespace

BENCHMARK(BM_TerrainMovingLowCamera)->Unit(benchmark::kMillisecond)->Iterations(200);

// 500 sample models a frame through the whole drawing path (the lights near
// each object selected, the node matrices, the pass materials, the shader and
// fixed-function groups, the translucent list), six dynamic lights near each,
// against the same vertices drawn as plain indexed batches through the device
// (one world matrix an object and one draw a batch, the default material). Both sides
// are timed the same way, from the clear to one pixel read back, in turns; the
// drawing thread's own processor time and the program switches of a frame are
// given beside, since a software renderer spends its time revalidating its
// pipeline on every change of program or state rather than on the pixels; so
// are the batches whose passes the device made one draw.
#include "bench/bench_device.h"
#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "foundation/memory/mem.h"
#include "glib2/device/ghw.h"
#include "glib2/device/ghw_internal.h"
#include "platform/gpu/gpu_cpu.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/gsys_light.h"
#include "render/gsys/light.h"
#include "render/models/model.h"
#include "render/world/gsys_draw.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/sample.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const int kW = 640, kH = 480, kModels = 500, kLightsEach = 6;
uint32_t g_plainDraws = 0, g_plainTriangles = 0;

struct Instance {
    D3DMATRIX world;
    GameVector boxMin, boxMax;
};

// A 25 x 20 grid of jeeps on the ground in front of the camera, each turned its own way.
std::vector<Instance> makeInstances()
{
    std::vector<Instance> v;
    for (int i = 0; i < kModels; i++) {
        Instance in{};
        float x = float(i % 25) * 6.0f - 72.0f, z = float(i / 25) * 8.0f + 10.0f;
        math_MatrixRotationYF(&in.world, float(i) * 0.7f);
        in.world.m[3][0] = x;
        in.world.m[3][2] = z;
        float c[3] = {x, 1.0f, z};
        GameVector g;
        math_D3DToGameVector(&g, c);
        const int32_t h = 3 * 65536;
        in.boxMin = {g.x - h, g.y - h, g.z - h};
        in.boxMax = {g.x + h, g.y + h, g.z + h};
        v.push_back(in);
    }
    return v;
}

// Six small coloured lights round each jeep.
void makeLights(const std::vector<Instance>& objects)
{
    for (const Instance& o : objects)
        for (int k = 0; k < kLightsEach; k++) {
            float a = float(k) * 1.047f;
            float p[3] = {o.world.m[3][0] + 2.0f * std::cos(a), 1.5f, o.world.m[3][2] + 2.0f * std::sin(a)};
            GameVector g;
            math_D3DToGameVector(&g, p);
            light_Create(&g, 3 * 65536, 0x402010u << (k % 3), 1, -1);
        }
}

// Wall time from the clear to the pixel read back, and the drawing thread's part of it.
struct FrameTime {
    double wall, thread;
};

struct FrameStart {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    double thread = gpu_ThreadCpuSeconds();
};

FrameTime finish(GpuDevice* dev, const FrameStart& t0)
{
    Ghw.EndScene();
    uint32_t px;
    dev->ReadPixels(0, 0, 1, 1, &px);
    benchmark::DoNotOptimize(px);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0.wall).count(),
            gpu_ThreadCpuSeconds() - t0.thread};
}

FrameTime wholePathFrame(GpuDevice* dev, const ModelRecord* m, const std::vector<Instance>& objects)
{
    FrameStart t0;
    Ghw.BeginScene();
    Ghw.SetClearColor(0xFF405870u);
    Ghw.Clear(nullptr, 3);
    light_SetD3DLights();
    const RenderPart* part = m->header.parts[0];
    std::vector<D3DMATRIX> nodes(size_t(part->groupCount));
    for (const Instance& o : objects) {
        int32_t n = 0;
        light_SelectForObject(&o.boxMin, &o.boxMax, &n);
        for (D3DMATRIX& node : nodes)
            node = o.world;
        gsys_DrawModel(part, nodes.data());
    }
    gsys_FlushTranslucent();
    light_DisableD3DLights();
    return finish(dev, t0);
}

// The batches the whole path draws (those some pass gives a material, and the
// translucent ones), with their group, picked once before the timing.
struct PlainBatch {
    const NodeGroup* group;
    const IndexBatch* batch;
};
std::vector<PlainBatch> drawnBatches(const RenderPart* part)
{
    std::vector<PlainBatch> v;
    for (int32_t g = 0; g < part->groupCount; g++) {
        const NodeGroup& group = part->groups[g];
        if (group.batchListCount < 1 || !group.slots || !group.slots->primary.vb)
            continue;
        const BatchList& list = group.batchLists[0];
        for (int32_t k = 0; k < list.firstCount; k++)
            for (int32_t pass = 0; pass < GSYS_PASSES; pass++)
                if (gsys_SelectPartMaterial(part, list.first[k].material, pass) == 0) {
                    v.push_back({&group, &list.first[k]});
                    break;
                }
        for (int32_t k = 0; k < list.secondCount; k++)
            v.push_back({&group, &list.second[k]});
    }
    return v;
}

FrameTime plainFrame(GpuDevice* dev, const std::vector<PlainBatch>& batches, const std::vector<Instance>& objects)
{
    FrameStart t0;
    Ghw.BeginScene();
    Ghw.SetClearColor(0xFF405870u);
    Ghw.Clear(nullptr, 3);
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(0), 0);
    for (const Instance& o : objects) {
        GpuMatrix w;
        std::memcpy(w.m, o.world.m, sizeof w.m);
        dev->SetTransform(GPU_TS_WORLD, &w);
        const NodeGroup* last = nullptr;
        for (const PlainBatch& pb : batches) {
            const VbSlot& s = pb.group->slots->primary;
            if (pb.group != last) {
                dev->SetStreamSource(0, s.vb, s.stride);
                dev->SetVertexShader(pb.group->slots->vertexFormat);
                last = pb.group;
            }
            const IndexBatch& b = *pb.batch;
            uint32_t prims = b.primitive ? (b.indexCount >= 2 ? b.indexCount - 2u : 0u) : b.indexCount / 3u;
            if (!prims)
                continue;
            g_plainDraws++;
            g_plainTriangles += prims;
            dev->SetIndices(s.ib, s.baseVertex + uint32_t(b.baseVertex));
            dev->DrawIndexedPrimitive(b.primitive ? GPU_PT_TRIANGLESTRIP : GPU_PT_TRIANGLELIST, 0,
                                      uint32_t(b.vertexSpan > 0 ? b.vertexSpan : 0), s.baseIndex + b.firstIndex, prims);
        }
    }
    return finish(dev, t0);
}

void BM_SampleModels(benchmark::State& state)
{
    TempDir dir("bench_model_draw");
    void* win = bench_StartDevice(state, kW, kH);
    if (!win)
        return;
    if (mem_Init() != 0) {
        state.SkipWithError("no memory");
        return;
    }
    file_Init();
    math_InitSinTable();
    SampleSet set;
    sample_Models(set);
    for (const SampleFile& f : set)
        dir.write(f.name, f.bytes);
    gsys_DisableCaps(0);
    gsys_Init(1024);
    model_SetPartVariant(0);
    model_Init(0);
    int32_t loaded = 0;
    ModelRecord* jeep = model_Load("jeep01", &loaded);
    if (!jeep || !jeep->header.parts[0]) {
        state.SkipWithError("no sample model");
        return;
    }
    model_CreateVBs();
    gsys_CreateGlobalTextures();
    gsys_CreateEnvMaps();
    light_Init();
    model_LoadAllTextures();
    SceneLights l{};
    l.sunOn = l.fillOn = 1;
    l.sun[0] = l.sun[1] = l.sun[2] = 0.4f;
    l.fill[0] = l.fill[1] = l.fill[2] = 0.1f;
    l.hemisphere = 1.0f;
    gsys_ApplyLights(&l);
    gsys_SetViewport(0, 0, kW, kH);
    GpuVector3 eye{0, 30, -20}, at{0, 0, 60}, up{0, 1, 0};
    GpuMatrix g;
    gpu_MatrixLookAtLH(&g, &eye, &at, &up);
    D3DMATRIX view;
    std::memcpy(view.m, g.m, sizeof view.m);
    gsys_SetViewMatrix(&view, 70.0f);

    std::vector<Instance> objects = makeInstances();
    makeLights(objects);
    GpuDevice* dev = ghw_GetDevice();
    const std::vector<PlainBatch> batches = drawnBatches(jeep->header.parts[0]);
    // A first frame of each compiles the programs; the second counts the draws.
    wholePathFrame(dev, jeep, objects);
    plainFrame(dev, batches, objects);
    gsys_FrameReset();
    uint32_t switches = dev->programSwitches(), folded = dev->foldedDraws();
    wholePathFrame(dev, jeep, objects);
    const uint32_t pathSwitches = dev->programSwitches() - switches, pathFolded = dev->foldedDraws() - folded;
    const GsysStats pathStats = *gsys_CurrentStats();
    g_plainDraws = g_plainTriangles = 0;
    switches = dev->programSwitches();
    plainFrame(dev, batches, objects);
    const uint32_t plainSwitches = dev->programSwitches() - switches;
    const uint32_t plainDraws = g_plainDraws, plainTriangles = g_plainTriangles;
    FrameTime path{}, plain{};
    auto add = [](FrameTime* sum, FrameTime t) {
        sum->wall += t.wall;
        sum->thread += t.thread;
    };
    bool pathFirst = true;
    for (auto _ : state) {
        if (pathFirst) {
            add(&path, wholePathFrame(dev, jeep, objects));
            add(&plain, plainFrame(dev, batches, objects));
        } else {
            add(&plain, plainFrame(dev, batches, objects));
            add(&path, wholePathFrame(dev, jeep, objects));
        }
        pathFirst = !pathFirst;
    }
    const double n = double(state.iterations()), ms = 1000.0 / n;
    state.counters["path_ms"] = path.wall * ms;
    state.counters["plain_ms"] = plain.wall * ms;
    state.counters["path_thread_ms"] = path.thread * ms;
    state.counters["plain_thread_ms"] = plain.thread * ms;
    state.counters["ratio"] = plain.wall > 0 ? path.wall / plain.wall : 0;
    std::printf("sample models: %d jeeps a frame with %d dynamic lights near each (%d lights), %dx%d;\n"
                "a frame draws %u times (%u triangles) on the whole path, %u times (%u triangles) plain;\n"
                "of the whole path's, the passes of %u batches are one draw each;\n"
                "it switches programs %u times on the whole path, %u times plain;\n"
                "mean of %d frames each, in turns: whole path %.2f ms, plain indexed batches %.2f ms a frame,\n"
                "of which the drawing thread's own processor time %.2f ms and %.2f ms;\n"
                "ratio %.2f (goal under 1.5)\n",
                kModels, kLightsEach, light_Count(), kW, kH, pathStats.listCalls + pathStats.stripCalls,
                pathStats.triangles, plainDraws, plainTriangles, pathFolded, pathSwitches, plainSwitches, int(n),
                path.wall * ms, plain.wall * ms, path.thread * ms, plain.thread * ms,
                plain.wall > 0 ? path.wall / plain.wall : 0.0);
    light_Shutdown();
    model_FreeAllTextures();
    model_Shutdown();
    gsys_FreeEnvMaps();
    Ghw.Shutdown();
    ghw_ReleaseDirect3D();
    gpu_DestroyHiddenWindow(win);
}
BENCHMARK(BM_SampleModels)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

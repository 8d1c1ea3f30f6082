// 10,000 screen quads a frame through Ghw.DrawPrimitive and the shared dynamic
// buffers, against the same quads drawn by a plain GL program in the same run
// with the same work: each quad one upload into a 1600-vertex dynamic buffer and
// one draw, into a colour and depth target cleared first, with the render states
// the device draws them with, one pixel read back to wait for the GPU. Both
// sides are timed the same way, from the clear to the read-back, in turns.
#include "glib2/device/ghw.h"
#include "glib2/device/ghw_internal.h"
#include "platform/gpu/gpu_plainquads.h"
#include "testsupport/tempdir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

const int kW = 640, kH = 480, kQuads = 10000;

std::vector<GhwScreenVertex> makeQuads()
{
    std::vector<GhwScreenVertex> v(size_t(kQuads) * 4);
    for (int i = 0; i < kQuads; i++) {
        float x = float((i * 37) % (kW - 8)), y = float((i * 53) % (kH - 8));
        uint32_t c = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        GhwScreenVertex* q = &v[size_t(i) * 4];
        q[0] = {x, y, 0.5f, 1, c, 0xFF000000u, 0, 0, 0, 0};
        q[1] = {x + 8, y, 0.5f, 1, c, 0xFF000000u, 1, 0, 0, 0};
        q[2] = {x, y + 8, 0.5f, 1, c, 0xFF000000u, 0, 1, 0, 0};
        q[3] = {x + 8, y + 8, 0.5f, 1, c, 0xFF000000u, 1, 1, 0, 0};
    }
    return v;
}

// One frame through the layer; the seconds from the clear to the read-back.
double layerFrame(const GhwTable& t, GpuDevice* dev, const std::vector<GhwScreenVertex>& quads)
{
    auto t0 = std::chrono::steady_clock::now();
    t.BeginScene();
    t.SetClearColor(0xFF000000u);
    t.Clear(nullptr, 3);
    t.SelectMaterial(t.GetDefaultMaterial(1), 0x300000);
    for (int i = 0; i < kQuads; i++)
        t.DrawPrimitive(GPU_PT_TRIANGLESTRIP, &quads[size_t(i) * 4], 4);
    t.EndScene();
    uint32_t px;
    dev->ReadPixels(0, 0, 1, 1, &px);
    benchmark::DoNotOptimize(px);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

GpuPlainStates statesOf(GpuDevice* dev)
{
    GpuPlainStates s;
    dev->GetRenderState(GPU_RS_ZENABLE, &s.zEnable);
    dev->GetRenderState(GPU_RS_ZFUNC, &s.zFunc);
    dev->GetRenderState(GPU_RS_ZWRITEENABLE, &s.zWrite);
    dev->GetRenderState(GPU_RS_ALPHABLENDENABLE, &s.blend);
    dev->GetRenderState(GPU_RS_SRCBLEND, &s.srcBlend);
    dev->GetRenderState(GPU_RS_DESTBLEND, &s.destBlend);
    return s;
}

void BM_ScreenQuads(benchmark::State& state)
{
    TempDir dir("bench_gfx_quads"); // "ghw.txt" goes there
    GpuPlainQuads* plain = gpu_PlainQuadsCreate(kW, kH);
    void* win = gpu_CreateHiddenWindow(kW, kH);
    if (!plain || !win || ghw_Startup() != 0) {
        state.SkipWithError("no GL");
        return;
    }
    GhwTable t{};
    GLib_GetInterface(&t, 3);
    if (t.Init(nullptr, win, 0, kW, kH, 1, 1, 32, 0) != 0) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<GhwScreenVertex> quads = makeQuads();
    GpuDevice* dev = ghw_GetDevice();
    // A first frame of each compiles the programs; the plain side copies the states the layer drew with.
    layerFrame(t, dev, quads);
    const GpuPlainStates states = statesOf(dev);
    gpu_PlainQuadsDraw(plain, quads.data(), kQuads, states);
    double ghwSec = 0, plainSec = 0;
    bool layerFirst = true;
    for (auto _ : state) {
        if (layerFirst) {
            ghwSec += layerFrame(t, dev, quads);
            plainSec += gpu_PlainQuadsDraw(plain, quads.data(), kQuads, states);
        } else {
            plainSec += gpu_PlainQuadsDraw(plain, quads.data(), kQuads, states);
            ghwSec += layerFrame(t, dev, quads);
        }
        layerFirst = !layerFirst;
    }
    double n = double(state.iterations());
    state.counters["ghw_ms"] = ghwSec / n * 1000.0;
    state.counters["plain_ms"] = plainSec / n * 1000.0;
    state.counters["ratio"] = plainSec > 0 ? ghwSec / plainSec : 0;
    std::printf(
        "screen quads: %d quads of 8x8 pixels a frame, each one upload and one draw, into a %dx%d colour and\n"
        "depth target cleared first (depth test %s, function %u, writes %s; blending %s), one pixel read back;\n"
        "mean of %d frames each, in turns: layer %.2f ms, plain GL %.2f ms a frame, ratio %.2f (goal under 1.5)\n",
        kQuads, kW, kH, states.zEnable ? "on" : "off", states.zFunc, states.zWrite ? "on" : "off",
        states.blend ? "on" : "off", int(n), ghwSec / n * 1000.0, plainSec / n * 1000.0,
        plainSec > 0 ? ghwSec / plainSec : 0.0);
    t.Shutdown();
    ghw_ReleaseDirect3D();
    gpu_PlainQuadsDestroy(plain);
    gpu_DestroyHiddenWindow(win);
}
BENCHMARK(BM_ScreenQuads)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

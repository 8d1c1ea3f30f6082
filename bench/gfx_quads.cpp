// 10,000 screen quads a frame through Ghw.DrawPrimitive and the shared dynamic
// buffers, against the same quads drawn by a plain GL program in the same run.
#include "glib2/device/ghw.h"
#include "glib2/device/ghw_internal.h"
#include "platform/gpu/gpu_plainquads.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

void BM_ScreenQuads(benchmark::State& state)
{
    auto dir = std::filesystem::temp_directory_path() / "bench_gfx_quads";
    std::filesystem::create_directories(dir);
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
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
    double ghwSec = 0, plainSec = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        t.BeginScene();
        t.SetClearColor(0xFF000000u);
        t.Clear(nullptr, 3);
        t.SelectMaterial(t.GetDefaultMaterial(1), 0x300000);
        for (int i = 0; i < kQuads; i++)
            t.DrawPrimitive(GPU_PT_TRIANGLESTRIP, &quads[size_t(i) * 4], 4);
        t.EndScene();
        uint32_t px;
        dev->ReadPixels(0, 0, 1, 1, &px); // wait for the GPU as the plain program does
        auto t1 = std::chrono::steady_clock::now();
        gpu_PlainQuadsDraw(plain, quads.data(), kQuads);
        auto t2 = std::chrono::steady_clock::now();
        ghwSec += std::chrono::duration<double>(t1 - t0).count();
        plainSec += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(px);
    }
    double n = double(state.iterations());
    state.counters["ghw_ms"] = ghwSec / n * 1000.0;
    state.counters["plain_ms"] = plainSec / n * 1000.0;
    state.counters["ratio"] = plainSec > 0 ? ghwSec / plainSec : 0;
    std::printf("screen quads: layer %.2f ms, plain GL %.2f ms a frame, ratio %.2f (goal under 1.5)\n",
                ghwSec / n * 1000.0, plainSec / n * 1000.0, plainSec > 0 ? ghwSec / plainSec : 0.0);
    t.Shutdown();
    ghw_ReleaseDirect3D();
    gpu_PlainQuadsDestroy(plain);
    gpu_DestroyHiddenWindow(win);
    std::filesystem::current_path(old);
}
BENCHMARK(BM_ScreenQuads)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

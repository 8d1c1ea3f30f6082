// Decoding a 1024x1024 DXT1 DDS and a 1024x1024 PNG into textures on the
// headless device, against libpng's own decode of the same PNG to memory.
// Each iteration times one texture made and one libpng decode alike; the
// benchmark's own time is the texture's, and the ratio counters are texture
// time / libpng time.
#include "glib2/device/ghw.h"
#include "glib2/resources/texture.h"
#include "platform/png.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/dkdds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A fixture built on first use holds one generated picture as PNG and as DDS, and brings up the
// device once for all the benchmarks. The texture benchmarks hand one of the two files to a shared
// runner, which in each iteration makes a texture, releases it and then decodes the PNG, so both
// totals come from the same stretch of time. Without a device they are skipped; the plain libpng
// benchmark needs only the PNG.
struct Fixture {
    std::vector<uint8_t> png, dds;
    // True only when startup, window and Init all worked.
    bool device = false;
};

const Fixture& fixture()
{
    // The lambda runs once, on the first call, and its result lives until the program ends.
    static Fixture f = [] {
        Fixture x;
        // The final 0 keeps a driver already set in the environment. This has to come before the
        // device and window are made.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        static TempDir dir("swa-bench-image"); // "ghw.txt" goes there, for the whole run
        std::vector<uint32_t> px(1024 * 1024);
        uint32_t seed = 12345;
        for (size_t i = 0; i < px.size(); i++) {
            // smooth gradients with some noise, as pictures have
            seed = seed * 1664525u + 1013904223u;
            uint32_t x = uint32_t(i % 1024), y = uint32_t(i / 1024);
            // The pixel at x 400, y 200 gets red 100, green 50 and blue 75 plus 0 to 7 of noise.
            // Near the far corner the blue sum can pass 255, and % 256 keeps it from spilling into
            // green.
            px[i] = 0xFF000000u | ((x / 4) & 255) << 16 | ((y / 4) & 255) << 8 | ((x + y) / 8 + (seed >> 29)) % 256;
        }
        x.png = platpng_Encode(px.data(), 1024, 1024);
        x.dds = dkdds_Build(1024, 1024, DKDDS_DXT1, px, 1);
        if (ghw_Startup() == 0) {
            std::memset(&Ghw, 0, sizeof Ghw);
            GLib_GetInterface(&Ghw, 3);
            void* w = gpu_CreateHiddenWindow(64, 64);
            x.device = w && Ghw.Init(nullptr, w, 0, 64, 64, 1, 1, 32, 0) == 0;
        }
        return x;
    }();
    return f;
}

double libpngSeconds(const Fixture& f)
{
    auto t0 = std::chrono::steady_clock::now();
    uint32_t w, h;
    std::vector<uint32_t> out;
    platpng_Decode(f.png.data(), f.png.size(), 4096, &w, &h, &out);
    benchmark::DoNotOptimize(out.data());
    // The time is taken before out is destroyed, so allocating the pixels counts but freeing them
    // does not.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The file and flags vary, but the baseline is the PNG decode even when the file is a DDS.
void runAgainstLibpng(benchmark::State& state, const char* what, const std::vector<uint8_t>& file, uint32_t flags)
{
    const Fixture& f = fixture();
    if (!f.device) {
        state.SkipWithError("no device");
        return;
    }
    double ours = 0, base = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        GTexture* t = Ghw.CreateTextureFromFileInMemory("bench", file.data(), uint32_t(file.size()), 0, flags);
        double made = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!t) {
            // The loop may be left early only after the run is marked as skipped.
            state.SkipWithError("no texture");
            return;
        }
        Ghw.ReleaseTexture(t);
        ours += made;
        base += libpngSeconds(f);
        // With UseManualTime at registration this becomes the reported time, which leaves out the
        // release and the libpng decode.
        state.SetIterationTime(made);
    }
    double n = double(state.iterations());
    state.counters["ratio_vs_libpng"] = base > 0 ? ours / base : 0;
    std::printf("%s: %.2f ms a texture, libpng's decode of the 1024x1024 PNG %.2f ms, ratio %.2f (mean of %d each)\n",
                what, ours / n * 1000.0, base / n * 1000.0, base > 0 ? ours / base : 0.0, int(n));
}

void BM_PngToTexture(benchmark::State& state) { runAgainstLibpng(state, "PNG to texture", fixture().png, 0); }
void BM_Dxt1DdsToTexture(benchmark::State& state)
{
    runAgainstLibpng(state, "DXT1 DDS to texture", fixture().dds, 0x80000000u);
}
// Same bytes as the benchmark above; only the flags differ.
void BM_Dxt1DdsDecodedToTexture(benchmark::State& state)
{
    runAgainstLibpng(state, "DXT1 DDS decoded to a texture", fixture().dds, 0x40000);
}

// Here the pixel buffer is freed inside the loop, so unlike libpngSeconds this time includes it.
void BM_LibpngDecode(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        uint32_t w, h;
        std::vector<uint32_t> out;
        platpng_Decode(f.png.data(), f.png.size(), 4096, &w, &h, &out);
        benchmark::DoNotOptimize(out.data());
    }
}

} // namespace

BENCHMARK(BM_LibpngDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngToTexture)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_Dxt1DdsToTexture)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_Dxt1DdsDecodedToTexture)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

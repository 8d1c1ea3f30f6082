// 20,000 live particles a frame: one game update of the particle system and
// the particle draw (queueing, depth order, quads into the shared buffers,
// batches per page) with one pixel read back to wait for the GPU; as a share of
// the 16 ms frame, and against the same 20,000 quads drawn straight from a
// ready vertex and index buffer in one call (goal: under 1.5). Both sides are
// timed the same way, in turns.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_device.h"
#include "foundation/math/fmath.h"
#include "foundation/memory/mem.h"
#include "render/gsys/gsys_camera.h"
#include "terrain_fx/particles/emitter.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/particles/partmgr.h"
#include "testsupport/tempdir.h"

namespace {

// Times two ways of putting a frame's quads on the screen and compares the sums. BM_Particles
// starts a device, loads a small effect definition from memory, fills the effects by hand and runs
// one untimed particle frame, whose quad count sizes the buffers of the straight side.
// particleFrame and straightFrame share the global Ghw and the same clear and pixel read, so they
// differ in the update and in how the quads are drawn. The loop alternates the two, and the totals
// become counters and a printed line.
const int kW = 640, kH = 480, kParticles = 20000, kEmitters = 4;

// The update steps a fixed 16 ms of game time however long the frame really took, so the particles
// age alike in every run. The pixel read cannot return before the frame is drawn, which brings the
// GPU's work between the two clock readings. The result is in seconds.
double particleFrame(GpuDevice* dev)
{
    const auto t0 = std::chrono::steady_clock::now();
    Ghw.BeginScene();
    Ghw.SetClearColor(0xFF000000u);
    Ghw.Clear(nullptr, 3);
    part_Manager->Update(0.016f);
    part_Draw();
    Ghw.EndScene();
    uint32_t px;
    dev->ReadPixels(0, 0, 1, 1, &px);
    benchmark::DoNotOptimize(px);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Four vertices and two triangles a quad: 20,000 quads go out as 80,000 vertices and 40,000
// triangles. quads must not exceed the count both buffers were created for.
double straightFrame(GpuDevice* dev, GpuVertexBuffer* vb, GpuVertexBuffer* ib, int quads)
{
    const auto t0 = std::chrono::steady_clock::now();
    Ghw.BeginScene();
    Ghw.SetClearColor(0xFF000000u);
    Ghw.Clear(nullptr, 3);
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(2), 0x500000);
    dev->SetIndices(ib, 0);
    dev->SetVertexShader(kPartFVF);
    dev->SetStreamSource(0, vb, sizeof(PartVertex));
    dev->DrawIndexedPrimitive(GPU_PT_TRIANGLELIST, 0, uint32_t(quads) * 4, 0, uint32_t(quads) * 2);
    Ghw.EndScene();
    uint32_t px;
    dev->ReadPixels(0, 0, 1, 1, &px);
    benchmark::DoNotOptimize(px);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Particles(benchmark::State& state)
{
    TempDir dir("bench_particles");
    void* win = bench_StartDevice(state, kW, kH);
    if (!win)
        return;
    GpuDevice* dev = ghw_GetDevice();
    mem_Init();
    part_Shutdown();
    part_Init(0);
    part_PostResetCB();
    D3DMATRIX v;
    math_MatrixIdentityF(&v);
    gsys_SetViewport(0, 0, kW, kH);
    gsys_SetViewMatrix(&v, 90.0f);
    // Four fed effects of 5,000 long-lived, slowly drifting particles, side by side.
    const std::string text = "[particledef]{ id = b; graphic1 = a.tga; emit_maxoverride = 5000; age = 1000; "
                             "speed = 0.01; spread = 180; gravity = 0; scale = 0.05; }"
                             "[effectdef]{ id = fx_b; pdefs = b; }";
    part_Manager->LoadMemory(text.data(), uint32_t(text.size()), "b.ptl");
    part_Manager->ResolveAll();
    for (int k = 0; k < kEmitters; ++k) {
        // The effects stand at x = -4.5, -1.5, 1.5 and 4.5, all 12 units along z.
        const float p[3] = {float(k) * 3.0f - 4.5f, 0.0f, 12.0f}, up[3] = {0, 1, 0};
        EffectInstance* fx = part_Manager->CreateEffectInstance(part_Manager->FindEffectDef("fx_b"), p, up, 0);
        if (!fx) {
            state.SkipWithError("no effect");
            return;
        }
        for (int i = 0; i < kParticles / kEmitters; ++i) {
            // A grid 70 wide: x runs from -1.4 to 1.36 about the effect, narrower than the 3-unit
            // spacing, so neighbours start apart. i % 7 spreads the particles over seven depths, z
            // 12 to 18, which gives the depth ordering something to sort.
            const float q[3] = {p[0] + float(i % 70) * 0.04f - 1.4f, float(i / 70) * 0.04f - 1.4f, p[2] + float(i % 7)};
            fx->EmitAt(q, up);
        }
    }
    int live = 0;
    for (int i = 0; i < part_Manager->LiveEffectCount(); ++i)
        live += static_cast<Emitter*>(part_Manager->LiveEffectAt(i)->emitters.First()->item)->liveCount;
    // The straight side: the quads of one particle frame, copied once into buffers of their own.
    particleFrame(dev);
    // Valid once a particle frame has been drawn, hence the call just before. The count stays
    // fixed for the straight side from here on.
    const int quads = part_Manager->quadsDrawn;
    GpuVertexBuffer *vb = nullptr, *ib = nullptr;
    // An index buffer quad takes six 16-bit indices, 12 bytes, so 20,000 quads need 240,000 bytes.
    if (dev->CreateVertexBuffer(uint32_t(quads) * 4 * sizeof(PartVertex), GPU_USAGE_WRITEONLY, kPartFVF,
                                GPU_POOL_DEFAULT, &vb) != GPU_OK ||
        dev->CreateIndexBuffer(uint32_t(quads) * 12, GPU_USAGE_WRITEONLY, GPU_FMT_INDEX16, GPU_POOL_DEFAULT, &ib) !=
            GPU_OK) {
        state.SkipWithError("no buffers");
        return;
    }
    uint8_t *vp = nullptr, *ip = nullptr;
    if (vb->Lock(0, 0, &vp, 0) == GPU_OK && ib->Lock(0, 0, &ip, 0) == GPU_OK) {
        for (int q = 0; q < quads; ++q) {
            // The positions are generated, 200 quads to a row: quad 450 is column 50 of row 2, at
            // x = -2.5, y = -2.4.
            const float x = float(q % 200) * 0.05f - 5.0f, y = float(q / 200) * 0.05f - 2.5f;
            PartVertex c[4] = {{x, y, 12, 0xFFFFFFFFu, 0, 0, 0},
                               {x + 0.05f, y, 12, 0xFFFFFFFFu, 0, 1, 0},
                               {x + 0.05f, y + 0.05f, 12, 0xFFFFFFFFu, 0, 1, 1},
                               {x, y + 0.05f, 12, 0xFFFFFFFFu, 0, 0, 1}};
            // 112 is four vertices of 28 bytes. The buffer size comes from sizeof(PartVertex), so
            // a change to that struct must change this stride too.
            std::memcpy(vp + size_t(q) * 112, c, sizeof c);
            // 16-bit indices reach 65,536 vertices, or 16,384 quads. Quad 16,384 therefore starts
            // at vertex 0 again, and later quads repeat the first positions while the number of
            // triangles stays the same.
            const uint16_t b = uint16_t((q * 4) & 0xFFFF);
            // Two triangles sharing the diagonal from b to b + 2. b is a multiple of 4 and at most
            // 65,532, so b + 3 still fits in 16 bits.
            const uint16_t ix[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 3), b};
            std::memcpy(ip + size_t(q) * 12, ix, sizeof ix);
        }
        vb->Unlock();
        ib->Unlock();
    }
    // One untimed run, as the particle side had above, keeps first-use costs out of the sums.
    straightFrame(dev, vb, ib, quads);
    double partSec = 0, straightSec = 0;
    bool first = true;
    for (auto _ : state) {
        // Swapping the order each time shares out whatever advantage comes from going first or
        // second: with 40 iterations each side leads 20 times.
        if (first) {
            partSec += particleFrame(dev);
            straightSec += straightFrame(dev, vb, ib, quads);
        } else {
            straightSec += straightFrame(dev, vb, ib, quads);
            partSec += particleFrame(dev);
        }
        first = !first;
    }
    // The benchmark's own time column covers both frames of an iteration, so the separate means
    // have to come from these sums.
    const double n = double(state.iterations());
    state.counters["particles_ms"] = partSec / n * 1000.0;
    state.counters["straight_ms"] = straightSec / n * 1000.0;
    state.counters["ratio"] = straightSec > 0 ? partSec / straightSec : 0;
    std::printf("particles: %d live particles in %d effects, %d quads a frame in %d draw calls; mean of %d frames in\n"
                "turns: update and draw %.2f ms (%.0f%% of 16 ms), straight %.2f ms, ratio %.2f (goal under 1.5)\n",
                live, kEmitters, quads, part_Manager->drawCalls, int(n), partSec / n * 1000.0,
                partSec / n * 1000.0 / 16.0 * 100.0, straightSec / n * 1000.0,
                straightSec > 0 ? partSec / straightSec : 0.0);
    // The buffers go before the device that made them, and the particle system is shut down while
    // Ghw is still up.
    vb->Release();
    ib->Release();
    part_PreResetCB();
    part_Shutdown();
    Ghw.Shutdown();
    ghw_ReleaseDirect3D();
    gpu_DestroyHiddenWindow(win);
}
BENCHMARK(BM_Particles)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

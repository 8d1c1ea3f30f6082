#pragma once
// A drawing layer against Ghw itself: the layer's calls of one frame are
// captured from the tables it draws through, and played back as they were
// made; both frames are timed from the clear to a pixel read back, in turns.
// With the device and the font such a benchmark starts from.
#include "glib2/device/ghw.h"
#include "glib2/resources/gfont.h"
#include "tools/datakit/dkfont.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace benchcapture {

// A device of w x h on a hidden window: the window, or null after skipping the benchmark.
inline void* startDevice(benchmark::State& state, int32_t w, int32_t h)
{
    void* win = gpu_CreateHiddenWindow(w, h);
    if (!win || ghw_Startup() != 0) {
        state.SkipWithError("no GL");
        return nullptr;
    }
    GLib_GetInterface(&Ghw, 3);
    if (Ghw.Init(nullptr, win, 0, w, h, 1, 1, 32, 0) != 0) {
        state.SkipWithError("no device");
        return nullptr;
    }
    return win;
}

// DejaVu Sans Bold at a point size as a FNT0 file; empty after skipping the benchmark.
inline std::vector<uint8_t> boldFont(benchmark::State& state, int32_t pointSize)
{
    DkFont face;
    std::string error, path = dkfont_DejaVuPath("DejaVuSans-Bold.ttf", "DejaVu Sans", 1);
    if (path.empty() || dkfont_FromFaceFile(path, pointSize, GFONT_BOLD, false, &face, &error) != 0) {
        state.SkipWithError("no DejaVu face");
        return {};
    }
    return dkfont_WriteFnt0(face);
}

struct Call {
    enum Kind { COLOUR, LINE, MATERIAL, DRAWMATERIAL, PRIMS, RECT } kind = COLOUR;
    uint32_t a = 0;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    GMaterial* material = nullptr;
    std::vector<GhwScreenVertex> v;
    float tex[4] = {}, scr[4] = {};
};

inline std::vector<Call>* g_capture = nullptr;
inline GhwTable g_real;

inline void capColour(uint32_t c)
{
    Call call;
    call.a = c;
    g_capture->push_back(call);
    g_real.SetDrawColor(c);
}
inline int32_t capLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    Call c;
    c.kind = Call::LINE;
    c.x0 = x0;
    c.y0 = y0;
    c.x1 = x1;
    c.y1 = y1;
    g_capture->push_back(c);
    return g_real.DrawLine(x0, y0, x1, y1);
}
inline int32_t capMaterial(GMaterial* m, uint32_t f)
{
    Call c;
    c.kind = Call::MATERIAL;
    c.a = f;
    c.material = m;
    g_capture->push_back(c);
    return g_real.SelectMaterial(m, f);
}
inline GMaterial* capDrawMaterial(GMaterial* m)
{
    Call c;
    c.kind = Call::DRAWMATERIAL;
    c.material = m;
    g_capture->push_back(c);
    return g_real.SetDrawMaterial(m);
}
inline int32_t capPrims(int32_t type, const GhwScreenVertex* v, int32_t n)
{
    Call c;
    c.kind = Call::PRIMS;
    c.a = uint32_t(type);
    c.v.assign(v, v + n);
    g_capture->push_back(c);
    return g_real.DrawPrimitive(type, v, n);
}
inline int32_t capRect(const float* tex, const float* scr)
{
    Call c;
    c.kind = Call::RECT;
    std::copy(tex, tex + 4, c.tex);
    std::copy(scr, scr + 4, c.scr);
    g_capture->push_back(c);
    return g_real.DrawTexturedRect(tex, scr);
}

// Runs frame() once inside a scene with the drawing slots of every table
// given (the program's Ghw first) recording into calls; the tables are put back.
template <class Frame> void capture(std::vector<Call>& calls, std::initializer_list<GhwTable*> tables, Frame&& frame)
{
    g_real = Ghw;
    g_capture = &calls;
    for (GhwTable* t : tables) {
        t->SetDrawColor = capColour;
        t->DrawLine = capLine;
        t->SelectMaterial = capMaterial;
        t->SetDrawMaterial = capDrawMaterial;
        t->DrawPrimitive = capPrims;
        t->DrawTexturedRect = capRect;
    }
    Ghw.BeginScene();
    frame();
    Ghw.EndScene();
    for (GhwTable* t : tables)
        *t = g_real;
    g_capture = nullptr;
}

inline void replay(const std::vector<Call>& calls)
{
    for (const Call& c : calls)
        switch (c.kind) {
        case Call::COLOUR:
            Ghw.SetDrawColor(c.a);
            break;
        case Call::LINE:
            Ghw.DrawLine(c.x0, c.y0, c.x1, c.y1);
            break;
        case Call::MATERIAL:
            Ghw.SelectMaterial(c.material, c.a);
            break;
        case Call::DRAWMATERIAL:
            Ghw.SetDrawMaterial(c.material);
            break;
        case Call::PRIMS:
            Ghw.DrawPrimitive(int32_t(c.a), c.v.data(), int32_t(c.v.size()));
            break;
        case Call::RECT:
            Ghw.DrawTexturedRect(c.tex, c.scr);
            break;
        }
}

struct Times {
    double layerMs, directMs, ratio;
};

// Every iteration: frame() through the layer, then the captured calls straight
// through Ghw. Milliseconds a frame of each, and their ratio (also as counters).
template <class Frame> Times timeAgainstReplay(benchmark::State& state, const std::vector<Call>& calls, Frame&& frame)
{
    GpuDevice* dev = ghw_GetDevice();
    double layerSec = 0, directSec = 0;
    for (auto _ : state) {
        uint32_t px;
        auto t0 = std::chrono::steady_clock::now();
        Ghw.BeginScene();
        Ghw.SetClearColor(0xFF000000u);
        Ghw.Clear(nullptr, 3);
        frame();
        Ghw.EndScene();
        dev->ReadPixels(0, 0, 1, 1, &px); // wait for the frame
        auto t1 = std::chrono::steady_clock::now();
        Ghw.BeginScene();
        Ghw.Clear(nullptr, 3);
        replay(calls);
        Ghw.EndScene();
        dev->ReadPixels(0, 0, 1, 1, &px);
        auto t2 = std::chrono::steady_clock::now();
        layerSec += std::chrono::duration<double>(t1 - t0).count();
        directSec += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(px);
    }
    double n = double(state.iterations());
    Times t{layerSec / n * 1000.0, directSec / n * 1000.0, directSec > 0 ? layerSec / directSec : 0};
    state.counters["layer_ms"] = t.layerMs;
    state.counters["direct_ms"] = t.directMs;
    state.counters["ratio"] = t.ratio;
    return t;
}

} // namespace benchcapture

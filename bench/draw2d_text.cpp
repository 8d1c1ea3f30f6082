// A frame of 2,000 text characters and 500 clipped shapes through the 2D layer
// (font records and the virtual-screen shapes), against the same primitives
// issued straight through Ghw: the layer's calls are captured once and played
// back as they were made (the fills as their lines per row or column).
#include "foundation/math/fixmath.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/gfont.h"
#include "render/draw2d/draw2d.h"
#include "render/draw2d/font.h"
#include "tools/datakit/dkfont.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// One run sets up a hidden window, a font and the test text, then draws a single frame with four
// entries of Ghw swapped for recording hooks. The hooks append to a shared list and pass each call
// on to the saved table, so the recorded frame is really drawn too. With the table put back, every
// iteration times the layer's frame and then a replay of the list. The order matters: the hooks
// come out before the replay, and font and device stay alive until the last replay is done.
const int kW = 1024, kH = 768, kLines = 40, kChars = 50, kShapes = 500;

// One captured call of the layer.
struct Call {
    enum Kind { COLOUR, LINE, MATERIAL, PRIMS } kind = COLOUR;
    uint32_t a = 0, b = 0;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Borrowed, so the material has to outlive the last replay.
    GMaterial* material = nullptr;
    std::vector<GhwScreenVertex> v;
};
// Null except around the captured frame. The hooks use it without a check, so it must be set
// before they go into Ghw.
std::vector<Call>* g_capture = nullptr;
// Copy of Ghw taken before the hooks go in. They forward through this copy; forwarding through Ghw
// would call the same hook again without end.
GhwTable g_real;

void capColour(uint32_t c)
{
    // kind is left at its default, COLOUR.
    Call call;
    call.a = c;
    g_capture->push_back(call);
    g_real.SetDrawColor(c);
}
int32_t capLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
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
int32_t capMaterial(GMaterial* m, uint32_t f)
{
    Call c;
    c.kind = Call::MATERIAL;
    c.a = f;
    c.material = m;
    g_capture->push_back(c);
    return g_real.SelectMaterial(m, f);
}
int32_t capPrims(int32_t type, const GhwScreenVertex* v, int32_t n)
{
    Call c;
    c.kind = Call::PRIMS;
    c.a = uint32_t(type);
    // A copy, so the replay does not depend on the caller keeping its vertices.
    c.v.assign(v, v + n);
    g_capture->push_back(c);
    return g_real.DrawPrimitive(type, v, n);
}

void layerFrame(const FontRecord* font, const std::vector<std::string>& lines, ScreenRect* screen)
{
    for (int i = 0; i < kLines; i++)
        font_DrawLeft(font, 8, 4 + i * 18, lines[size_t(i)].c_str(), 0xFFFFFF, 0);
    // x stays within -20 to 1043 and y within -20 to 787, which reaches past every edge of the
    // screen. For example i = 11 gives x = 1067 % 1064 - 20 = -17 and y = 671 - 20 = 651.
    for (int i = 0; i < kShapes; i++) {
        // Spread over a clip smaller than the screen, so that many shapes are cut.
        int32_t x = (i * 97) % (kW + 40) - 20, y = (i * 61) % (kH + 40) - 20;
        // The product wraps at 32 bits and the shift leaves 24 of them, so the top byte stays
        // 0xFF.
        uint32_t colour = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        // 500 is 83 rounds of six plus two, so the first two kinds come 84 times and the others
        // 83.
        switch (i % 6) {
        case 0:
            draw2d_Rect(screen, x, y, x + 20, y + 12, 0, colour);
            break;
        case 1:
            draw2d_FillRect(screen, x, y, x + 10, y + 8, 0, colour);
            break;
        case 2:
            draw2d_Diamond(screen, x, y, 0, 8, colour);
            break;
        case 3:
            draw2d_Octagon(screen, x, y, 0, 9, colour);
            break;
        case 4: {
            CircleRecord c{x, y, 0, 6, colour, 0};
            draw2d_Circle(screen, &c);
            break;
        }
        default:
            draw2d_Cross(screen, x, y, 0, 5, colour);
            break;
        }
    }
}

// Calls go through Ghw, so the hooks must be out by now: with them in, each replayed call would be
// appended to the list being walked.
void replay(const std::vector<Call>& calls)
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
        case Call::PRIMS:
            Ghw.DrawPrimitive(int32_t(c.a), c.v.data(), int32_t(c.v.size()));
            break;
        }
}

void BM_TextAndShapes(benchmark::State& state)
{
    auto dir = std::filesystem::temp_directory_path() / "bench_draw2d_text";
    std::filesystem::create_directories(dir);
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    math_InitSinTable();
    void* win = gpu_CreateHiddenWindow(kW, kH);
    if (!win || ghw_Startup() != 0) {
        state.SkipWithError("no GL");
        return;
    }
    // Fills the table, so no call through Ghw may come before it.
    GLib_GetInterface(&Ghw, 3);
    if (Ghw.Init(nullptr, win, 0, kW, kH, 1, 1, 32, 0) != 0) {
        state.SkipWithError("no device");
        return;
    }
    DkFont face;
    std::string error, path = dkfont_DejaVuPath("DejaVuSans-Bold.ttf", "DejaVu Sans", 1);
    if (path.empty() || dkfont_FromFaceFile(path, 18, GFONT_BOLD, false, &face, &error) != 0) {
        state.SkipWithError("no DejaVu face");
        return;
    }
    std::vector<uint8_t> file = dkfont_WriteFnt0(face);
    FontRecord font{ghw_CreateFont(), 1.0f, 1.0f};
    font.font->InitFromMemory(file.data(), file.size());
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; i++) {
        std::string s;
        for (int k = 0; k < kChars; k++)
            s += char(33 + (i * 7 + k * 13) % 94);
        lines.push_back(s);
    }
    ScreenRect screen{kW, kH, 0, 0, 0, 0};
    draw2d_SetClip(&screen, 40, 30, kW - 41, kH - 31);

    // Capture the layer's calls once.
    std::vector<Call> calls;
    g_real = Ghw;
    g_capture = &calls;
    Ghw.SetDrawColor = capColour;
    Ghw.DrawLine = capLine;
    Ghw.SelectMaterial = capMaterial;
    Ghw.DrawPrimitive = capPrims;
    Ghw.BeginScene();
    layerFrame(&font, lines, &screen);
    Ghw.EndScene();
    // Puts all four entries back at once; otherwise the timed layer frames would pay for recording
    // and the list would keep growing.
    Ghw = g_real;
    g_capture = nullptr;

    GpuDevice* dev = ghw_GetDevice();
    double layerSec = 0, directSec = 0;
    for (auto _ : state) {
        uint32_t px;
        // Both spans run from BeginScene to the read-back, so each side includes its own clear and
        // its own wait for the GPU.
        auto t0 = std::chrono::steady_clock::now();
        Ghw.BeginScene();
        Ghw.SetClearColor(0xFF000000u);
        Ghw.Clear(nullptr, 3);
        layerFrame(&font, lines, &screen);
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
    double ratio = directSec > 0 ? layerSec / directSec : 0;
    state.counters["layer_ms"] = layerSec / n * 1000.0;
    state.counters["direct_ms"] = directSec / n * 1000.0;
    state.counters["ratio"] = ratio;
    std::printf(
        "2D layer: %zu calls a frame; layer %.2f ms, straight through Ghw %.2f ms, ratio %.2f (goal under 1.3)\n",
        calls.size(), layerSec / n * 1000.0, directSec / n * 1000.0, ratio);
    // The pages and the font go while the device still exists, and the window goes only after the
    // device that draws to it.
    font.font->ReleasePages();
    ghw_DestroyFont(font.font);
    Ghw.Shutdown();
    ghw_ReleaseDirect3D();
    gpu_DestroyHiddenWindow(win);
    std::filesystem::current_path(old);
}
BENCHMARK(BM_TextAndShapes)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

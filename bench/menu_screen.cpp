// A menu screen of 60 elements (a background, 24 buttons with a picture and a
// text, 24 one-line texts, 6 wrapped texts, 4 sprites and the pointer) pumped
// and drawn by the menu library, against the same quads and lines issued
// straight through Ghw: the library's calls are captured once and played back
// as they were made. Goal: a ratio under 1.5.
#include "foundation/files/file.h"
#include "foundation/input/mouse.h"
#include "foundation/memory/mem.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/gfont.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/dkfont.h"
#include "tools/datakit/dktga.h"
#include "tools/datakit/strtab.h"
#include "ui/menulib/mnu.h"
#include "ui/menulib/mnu_internal.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kW = 1024, kH = 768;

struct Call {
    enum Kind { COLOUR, MATERIAL, DRAWMATERIAL, PRIMS, RECT, LINE } kind = COLOUR;
    uint32_t a = 0;
    GMaterial* material = nullptr;
    std::vector<GhwScreenVertex> v;
    float tex[4] = {}, scr[4] = {};
    int32_t line[4] = {};
};
std::vector<Call>* g_capture = nullptr;
GhwTable g_real;

void capColour(uint32_t c)
{
    Call k;
    k.a = c;
    g_capture->push_back(k);
    g_real.SetDrawColor(c);
}
int32_t capMaterial(GMaterial* m, uint32_t f)
{
    Call k;
    k.kind = Call::MATERIAL;
    k.a = f;
    k.material = m;
    g_capture->push_back(k);
    return g_real.SelectMaterial(m, f);
}
GMaterial* capDrawMaterial(GMaterial* m)
{
    Call k;
    k.kind = Call::DRAWMATERIAL;
    k.material = m;
    g_capture->push_back(k);
    return g_real.SetDrawMaterial(m);
}
int32_t capPrims(int32_t type, const GhwScreenVertex* v, int32_t n)
{
    Call k;
    k.kind = Call::PRIMS;
    k.a = uint32_t(type);
    k.v.assign(v, v + n);
    g_capture->push_back(k);
    return g_real.DrawPrimitive(type, v, n);
}
int32_t capRect(const float* tex, const float* scr)
{
    Call k;
    k.kind = Call::RECT;
    std::copy(tex, tex + 4, k.tex);
    std::copy(scr, scr + 4, k.scr);
    g_capture->push_back(k);
    return g_real.DrawTexturedRect(tex, scr);
}
int32_t capLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    Call k;
    k.kind = Call::LINE;
    k.line[0] = x0;
    k.line[1] = y0;
    k.line[2] = x1;
    k.line[3] = y1;
    g_capture->push_back(k);
    return g_real.DrawLine(x0, y0, x1, y1);
}
void patch(GhwTable* t)
{
    t->SetDrawColor = capColour;
    t->SelectMaterial = capMaterial;
    t->SetDrawMaterial = capDrawMaterial;
    t->DrawPrimitive = capPrims;
    t->DrawTexturedRect = capRect;
    t->DrawLine = capLine;
}

void replay(const std::vector<Call>& calls)
{
    for (const Call& c : calls)
        switch (c.kind) {
        case Call::COLOUR:
            Ghw.SetDrawColor(c.a);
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
        case Call::LINE:
            Ghw.DrawLine(c.line[0], c.line[1], c.line[2], c.line[3]);
            break;
        }
}

int32_t refresh(MnuButton* b, int32_t argument) { return argument == 0 && b->listIndex >= 0; }
const MenuAction kActions[] = {{"refresh", refresh, 1}, {"", {}, 0}};

std::string script()
{
    std::string s = "RGB white { RED 230; GREEN 230; BLUE 230; }\nRGB amber { RED 255; GREEN 180; BLUE 60; }\n"
                    "FONT f { FILE bench.fnt; NORM_FG white; LIT_FG amber; DIS_FG white; }\n"
                    "STRING_RESOURCE { FILE bench.bin; }\n"
                    "IMAGE back { FILE back.tga; FLAGS STANDARD; }\nIMAGE panel { FILE panel.tga; CELLS 4; "
                    "FLAGS STANDARD_TRANSPARENT; }\nIMAGE dot { FILE dot.tga; CELLS 4; FLAGS STANDARD_TRANSPARENT; }\n"
                    "SPRITE arrow { IMAGE dot; }\nCURSOR c { SPRITE arrow; }\n"
                    "WND w { IMAGE back; WIDTH 800; HEIGHT 600; }\n";
    for (int i = 0; i < 24; ++i)
        s += "BUTTON b" + std::to_string(i) + " { WND w; X " + std::to_string(20 + (i % 3) * 260) + "; Y " +
            std::to_string(20 + (i / 3) * 44) + "; IMAGE panel; STRING LABEL" + std::to_string(i) +
            "; FONT f; CALLBACK refresh; }\n";
    for (int i = 0; i < 24; ++i)
        s += "TEXT t" + std::to_string(i) + " { WND w; X " + std::to_string(20 + (i % 4) * 190) + "; Y " +
            std::to_string(380 + (i / 4) * 20) + "; STRING LINE" + std::to_string(i) + "; FONT f; }\n";
    for (int i = 0; i < 6; ++i)
        s += "TEXT p" + std::to_string(i) + " { WND w; X " + std::to_string(20 + i * 130) +
            "; Y 500; WIDTH 120; HEIGHT 90; STRING PARA; FONT f; ALIGNMENT MULTI_CENTER; }\n";
    for (int i = 0; i < 4; ++i)
        s += "SPRITE s" + std::to_string(i) + " { WND w; IMAGE dot; X " + std::to_string(700 + i * 20) +
            "; Y 360; RATE 3; }\n";
    return s + "SCREEN main { WND w; CURSOR c; }";
}

void BM_MenuScreen(benchmark::State& state)
{
    TempDir dir("bench_menu_screen");
    void* win = gpu_CreateHiddenWindow(kW, kH);
    if (!win || ghw_Startup() != 0) {
        state.SkipWithError("no GL");
        return;
    }
    GLib_GetInterface(&Ghw, 3);
    if (Ghw.Init(nullptr, win, 0, kW, kH, 1, 1, 32, 0) != 0) {
        state.SkipWithError("no device");
        return;
    }
    DkFont face;
    std::string error, path = dkfont_DejaVuPath("DejaVuSans-Bold.ttf", "DejaVu Sans", 1);
    if (path.empty() || dkfont_FromFaceFile(path, 21, GFONT_BOLD, false, &face, &error) != 0) {
        state.SkipWithError("no DejaVu face");
        return;
    }
    mem_Init();
    file_Init();
    dir.write("bench.fnt", dkfont_WriteFnt0(face));
    DkStrGroup g{"Bench", {{"PARA", "A paragraph of several words that wraps over more than one line of its box."}}};
    for (int i = 0; i < 24; ++i) {
        g.keys.push_back({"LABEL" + std::to_string(i), "{hot}Button number " + std::to_string(i)});
        g.keys.push_back({"LINE" + std::to_string(i), "Line of text " + std::to_string(i)});
    }
    dir.write("bench.bin", dkstr_Build({g}));
    DkTgaOptions tga;
    dir.write("back.tga", dktga_Build(256, 256, std::vector<uint32_t>(256 * 256, 0xFF203040u), tga));
    dir.write("panel.tga", dktga_Build(240, 160, std::vector<uint32_t>(240 * 160, 0xC0405060u), tga));
    dir.write("dot.tga", dktga_Build(16, 64, std::vector<uint32_t>(16 * 64, 0xFFFFFF00u), tga));
    dir.write("bench.mnu", script());
    mnu_Init(kW, kH);
    if (!mnu_LoadMenuFile("bench.mnu")) {
        state.SkipWithError("script did not load");
        return;
    }
    mnu_RegisterActions(kActions);
    mnu_EnterScreen("main", 0);
    mouse_Block.x = 300;
    mouse_Block.y = 40; // over a button, which lights
    // One frame laid out, then one captured.
    Ghw.BeginScene();
    mnu_Pump();
    mnu_Render();
    Ghw.EndScene();
    std::vector<Call> calls;
    g_real = Ghw;
    g_capture = &calls;
    patch(&Ghw);
    patch(&g_mnu.ghw);
    Ghw.BeginScene();
    mnu_Pump();
    mnu_Render();
    Ghw.EndScene();
    Ghw = g_real;
    g_mnu.ghw = g_real;
    g_capture = nullptr;

    GpuDevice* dev = ghw_GetDevice();
    double menuSec = 0, directSec = 0;
    for (auto _ : state) {
        uint32_t px;
        auto t0 = std::chrono::steady_clock::now();
        Ghw.BeginScene();
        Ghw.SetClearColor(0xFF000000u);
        Ghw.Clear(nullptr, 3);
        mnu_Pump();
        mnu_Render();
        Ghw.EndScene();
        dev->ReadPixels(0, 0, 1, 1, &px); // wait for the frame
        auto t1 = std::chrono::steady_clock::now();
        Ghw.BeginScene();
        Ghw.Clear(nullptr, 3);
        replay(calls);
        Ghw.EndScene();
        dev->ReadPixels(0, 0, 1, 1, &px);
        auto t2 = std::chrono::steady_clock::now();
        menuSec += std::chrono::duration<double>(t1 - t0).count();
        directSec += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(px);
    }
    double n = double(state.iterations());
    double ratio = directSec > 0 ? menuSec / directSec : 0;
    state.counters["menu_ms"] = menuSec / n * 1000.0;
    state.counters["direct_ms"] = directSec / n * 1000.0;
    state.counters["ratio"] = ratio;
    std::printf("Menu screen: %zu calls a frame; pump and render %.2f ms, straight through Ghw %.2f ms, ratio %.2f "
                "(goal under 1.5)\n",
                calls.size(), menuSec / n * 1000.0, directSec / n * 1000.0, ratio);
    mnu_LeaveScreen("main");
    mnu_Shutdown();
    Ghw.Shutdown();
    ghw_ReleaseDirect3D();
    gpu_DestroyHiddenWindow(win);
}
BENCHMARK(BM_MenuScreen)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

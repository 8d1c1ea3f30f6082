// A menu screen of 60 elements (a background, 24 buttons with a picture and a
// text, 24 one-line texts, 6 wrapped texts, 4 sprites and the pointer) pumped
// and drawn by the menu library, against the same quads and lines issued
// straight through Ghw: the library's calls are captured once and played back
// as they were made. Goal: a ratio under 1.5.
#include "bench/bench_capture.h"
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

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The benchmark writes a font, a string table, three pictures and a menu script into a temporary
// directory, has the menu library load the script, and enters its screen. One frame is drawn to
// settle the layout, the next is recorded, and then the same frame function is timed against a
// replay of the recording. Script and files refer to each other by name, so a renamed file, string
// key or callback must change in both places.
const int kW = 1024, kH = 768;

int32_t refresh(MnuButton* b, int32_t argument) { return argument == 0 && b->listIndex >= 0; }
// The last row ends the table, since mnu_RegisterActions is given no count; a new action goes
// above it.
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
    // Three columns 260 apart and eight rows 44 apart: button 5 is in column 2, row 1, at X 540, Y
    // 64.
    for (int i = 0; i < 24; ++i)
        s += "BUTTON b" + std::to_string(i) + " { WND w; X " + std::to_string(20 + (i % 3) * 260) + "; Y " +
            std::to_string(20 + (i / 3) * 44) + "; IMAGE panel; STRING LABEL" + std::to_string(i) +
            "; FONT f; CALLBACK refresh; }\n";
    // Four columns and six rows below the buttons; the last text, 23, stands at X 590, Y 480.
    for (int i = 0; i < 24; ++i)
        s += "TEXT t" + std::to_string(i) + " { WND w; X " + std::to_string(20 + (i % 4) * 190) + "; Y " +
            std::to_string(380 + (i / 4) * 20) + "; STRING LINE" + std::to_string(i) + "; FONT f; }\n";
    // Boxes 120 wide at steps of 130, so they do not overlap. The last ends at X 790, Y 590, still
    // inside the 800x600 window.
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
    // The bare file names below are looked up here. Declared first, so it is destroyed last, after
    // the library and the device are shut down.
    TempDir dir("bench_menu_screen");
    void* win = benchcapture::startDevice(state, kW, kH);
    if (!win)
        return;
    std::vector<uint8_t> font = benchcapture::boldFont(state, 21);
    if (font.empty())
        return;
    // Both managers have to be up before the menu library starts loading files.
    mem_Init();
    file_Init();
    dir.write("bench.fnt", font);
    // All six wrapped texts share the one PARA string, while each button and one-line text has its
    // own key, numbered as in the script.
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
    // Written last, so the files it names are on disk before the script is loaded.
    dir.write("bench.mnu", script());
    mnu_Init(kW, kH);
    if (!mnu_LoadMenuFile("bench.mnu")) {
        state.SkipWithError("script did not load");
        return;
    }
    mnu_RegisterActions(kActions);
    mnu_EnterScreen("main", 0);
    // Nothing here moves the pointer afterwards, so the recorded frame and the timed ones have the
    // same button lit.
    mouse_Block.x = 300;
    mouse_Block.y = 40; // over a button, which lights
    // One frame laid out, then one captured: the library draws lines through a table of its own.
    Ghw.BeginScene();
    mnu_Pump();
    mnu_Render();
    Ghw.EndScene();
    // Used for both the recording and the timing, so the replayed calls stand for the same work.
    // It opens no scene itself.
    auto frame = [] {
        mnu_Pump();
        mnu_Render();
    };
    std::vector<benchcapture::Call> calls;
    // With Ghw alone the lines would be missing from the recording, and the replay would draw less
    // than the library does.
    benchcapture::capture(calls, {&Ghw, &g_mnu.ghw}, frame);
    benchcapture::Times t = benchcapture::timeAgainstReplay(state, calls, frame);
    std::printf("Menu screen: %zu calls a frame; pump and render %.2f ms, straight through Ghw %.2f ms, ratio %.2f "
                "(goal under 1.5)\n",
                calls.size(), t.layerMs, t.directMs, t.ratio);
    // Torn down from the top: the screen, the menu library, then the device it draws with, and the
    // window last.
    mnu_LeaveScreen("main");
    mnu_Shutdown();
    Ghw.Shutdown();
    ghw_ReleaseDirect3D();
    gpu_DestroyHiddenWindow(win);
}
BENCHMARK(BM_MenuScreen)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

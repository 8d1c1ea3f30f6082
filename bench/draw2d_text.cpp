// A frame of 2,000 text characters and 500 clipped shapes through the 2D layer
// (font records and the virtual-screen shapes), against the same primitives
// issued straight through Ghw: the layer's calls are captured once and played
// back as they were made (the fills as their lines per row or column).
#include "bench/bench_capture.h"
#include "foundation/math/fixmath.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/gfont.h"
#include "render/draw2d/draw2d.h"
#include "render/draw2d/font.h"
#include "tools/datakit/dkfont.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

const int kW = 1024, kH = 768, kLines = 40, kChars = 50, kShapes = 500;

void layerFrame(const FontRecord* font, const std::vector<std::string>& lines, ScreenRect* screen)
{
    for (int i = 0; i < kLines; i++)
        font_DrawLeft(font, 8, 4 + i * 18, lines[size_t(i)].c_str(), 0xFFFFFF, 0);
    for (int i = 0; i < kShapes; i++) {
        // Spread over a clip smaller than the screen, so that many shapes are cut.
        int32_t x = (i * 97) % (kW + 40) - 20, y = (i * 61) % (kH + 40) - 20;
        uint32_t colour = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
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

void BM_TextAndShapes(benchmark::State& state)
{
    auto dir = std::filesystem::temp_directory_path() / "bench_draw2d_text";
    std::filesystem::create_directories(dir);
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    math_InitSinTable();
    void* win = benchcapture::startDevice(state, kW, kH);
    if (!win)
        return;
    std::vector<uint8_t> file = benchcapture::boldFont(state, 18);
    if (file.empty())
        return;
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
    std::vector<benchcapture::Call> calls;
    benchcapture::capture(calls, {&Ghw}, [&] { layerFrame(&font, lines, &screen); });
    benchcapture::Times t = benchcapture::timeAgainstReplay(state, calls, [&] { layerFrame(&font, lines, &screen); });
    std::printf(
        "2D layer: %zu calls a frame; layer %.2f ms, straight through Ghw %.2f ms, ratio %.2f (goal under 1.3)\n",
        calls.size(), t.layerMs, t.directMs, t.ratio);
    font.font->ReleasePages();
    ghw_DestroyFont(font.font);
    Ghw.Shutdown();
    ghw_ReleaseDirect3D();
    gpu_DestroyHiddenWindow(win);
    std::filesystem::current_path(old);
}
BENCHMARK(BM_TextAndShapes)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

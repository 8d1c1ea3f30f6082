#include "tools/datakit/sample.h"

#include "tools/datakit/dkterrain.h"
#include "tools/datakit/dktga.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

// The command map's pictures: the sample terrain as a map with height lines
// (mode 0) and as grey relief (mode 1), 256 x 256 over the 1024-unit terrain
// (row 0 at the north edge, as the terrain's rows run); the buttons' and the
// tabs' pictures, four cells across: off, on, off under the cursor, on under it.
namespace {

constexpr int kMap = 256, kStep = 1024 / kMap;

std::vector<uint8_t> mapPicture(const std::vector<uint8_t>& depth, bool relief)
{
    std::vector<uint32_t> px(size_t(kMap) * kMap);
    auto at = [&](int r, int c) { return int(depth[size_t((r & 1023) * 1024 + (c & 1023))]); };
    for (int y = 0; y < kMap; ++y)
        for (int x = 0; x < kMap; ++x) {
            const int r = y * kStep, c = x * kStep;
            const int h = at(r, c);
            uint32_t colour;
            if (relief) {
                // Lit from the north-west: brighter where the ground rises toward it.
                const int slope = at(r - kStep, c - kStep) - at(r + kStep, c + kStep);
                int v = 96 + h / 2 + slope * 6;
                v = v < 0 ? 0 : v > 255 ? 255 : v;
                colour = 0xFF000000u | uint32_t(v) * 0x010101u;
            } else {
                colour = dkterrain_SampleColour(r, c);
                // A height line wherever a step of 12 lies between this sample and the next.
                if (at(r, c) / 12 != at(r, c + kStep) / 12 || at(r, c) / 12 != at(r + kStep, c) / 12)
                    colour = 0xFF402010u;
            }
            px[size_t(y) * kMap + size_t(x)] = colour;
        }
    return dktga_Build(kMap, kMap, px);
}

// Four cells of w x h side by side.
std::vector<uint8_t> cells(int w, int h)
{
    std::vector<uint32_t> px(size_t(4 * w) * size_t(h));
    static const uint32_t kFill[4] = {0xFF001800u, 0xFF004000u, 0xFF002800u, 0xFF005000u};
    for (int cell = 0; cell < 4; ++cell)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
                px[size_t(y) * size_t(4 * w) + size_t(cell * w + x)] = edge ? 0xFF00C000u : kFill[cell];
            }
    return dktga_Build(uint32_t(4 * w), uint32_t(h), px);
}

} // namespace

void sample_Cmap(SampleSet& set)
{
    const std::vector<uint8_t> depth = dkterrain_SampleDepth();
    set.push_back({"cmapimg0.tga", mapPicture(depth, false)});
    set.push_back({"cmapimg1.tga", mapPicture(depth, true)});
    set.push_back({"cmapbtn.tga", cells(32, 32)});
    set.push_back({"cmaptab.tga", cells(64, 32)});
}

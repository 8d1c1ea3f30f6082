#include "tools/datakit/sample.h"

#include "tools/datakit/deffile.h"
#include "tools/datakit/dktga.h"
#include "tools/datakit/pcx.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// A definition file of data/sample/defs, CR LF and scrambled as the loaders read it.
void addDefinition(SampleSet& set, const char* name)
{
    const std::filesystem::path path = std::filesystem::path(sample_SourceDir()) / "defs" / name;
    std::string text;
    if (!sample_ReadSource(path.string(), text)) {
        std::fprintf(stderr, "datakit: missing %s\n", path.c_str());
        return;
    }
    set.push_back(SampleFile{name, dkdef_Build(dkdef_CrLf(text), SWA_DEF_SEED)});
}

// A 640 x 480 picture of 8-bit indices: a sky fading into a horizon, dark hills
// in front of it, and a frame in the palette's last colour. `tint` shifts the
// sky's hue so the two pictures differ.
std::vector<uint8_t> landscape(uint32_t tint)
{
    constexpr uint32_t W = 640, H = 480;
    std::vector<uint8_t> palette(768);
    for (uint32_t i = 0; i < 128; ++i) { // sky, top to horizon
        palette[3 * i] = static_cast<uint8_t>(20 + i / 2 + tint);
        palette[3 * i + 1] = static_cast<uint8_t>(30 + i);
        palette[3 * i + 2] = static_cast<uint8_t>(90 + i);
    }
    for (uint32_t i = 128; i < 255; ++i) { // ground, near to far
        uint32_t k = i - 128;
        palette[3 * i] = static_cast<uint8_t>(20 + k / 3);
        palette[3 * i + 1] = static_cast<uint8_t>(30 + k / 2);
        palette[3 * i + 2] = static_cast<uint8_t>(15 + k / 4);
    }
    palette[3 * 255] = palette[3 * 255 + 1] = palette[3 * 255 + 2] = 200;
    std::vector<uint8_t> pixels(W * H);
    for (uint32_t y = 0; y < H; ++y) {
        for (uint32_t x = 0; x < W; ++x) {
            // A ridge line from a few overlapping triangle waves.
            int32_t t = static_cast<int32_t>(x);
            int32_t ridge = 300 - (40 - std::abs(t % 160 - 80) / 2) - (30 - std::abs((t + 50) % 110 - 55) / 2);
            uint8_t c;
            if (y < static_cast<uint32_t>(ridge))
                c = static_cast<uint8_t>(y * 127 / static_cast<uint32_t>(ridge));
            else
                c = static_cast<uint8_t>(254 -
                                         (y - static_cast<uint32_t>(ridge)) * 126 / (H - static_cast<uint32_t>(ridge)));
            if (x < 4 || y < 4 || x >= W - 4 || y >= H - 4)
                c = 255;
            pixels[y * W + x] = c;
        }
    }
    return dkpcx_Build(W, H, pixels, palette);
}

// The "stdbox" images: a 64 x 64 border of 4 x 4 cells with a bevelled frame,
// a 32 x 32 tile of diagonal stripes, and a 64 x 64 monogram ring.
std::vector<uint8_t> borderImage()
{
    std::vector<uint32_t> px(64 * 64);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            uint32_t cx = x % 16, cy = y % 16;
            bool edge = cx < 2 || cy < 2 || cx > 13 || cy > 13;
            uint32_t v = edge ? (cx < 2 || cy < 2 ? 0xD0 : 0x50) : 0x80;
            px[y * 64 + x] = 0xFF000000u | v << 16 | v << 8 | v;
        }
    return dktga_Build(64, 64, px);
}

std::vector<uint8_t> tileImage()
{
    std::vector<uint32_t> px(32 * 32);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            px[y * 32 + x] = ((x + y) / 4) % 2 ? 0xFF404848u : 0xFF303838u;
    return dktga_Build(32, 32, px);
}

std::vector<uint8_t> monogramImage()
{
    std::vector<uint32_t> px(64 * 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            int32_t dx = x - 32, dy = y - 32, d = dx * dx + dy * dy;
            bool ring = d >= 20 * 20 && d <= 26 * 26;
            bool bar = std::abs(dx) <= 3 && std::abs(dy) <= 18;
            px[static_cast<size_t>(y * 64 + x)] = ring || bar ? 0xFFFFFFFFu : 0x00000000u;
        }
    return dktga_Build(64, 64, px);
}

} // namespace

void sample_Session(SampleSet& set)
{
    addDefinition(set, "ammo.def");
    addDefinition(set, "weapon.def");
    addDefinition(set, "powerup.def");
    // The sample mission has no table of its own, so it reads the fallback.
    sample_AddStringTable(set, "medmssn.txt", "medmssn.bin", false);
    set.push_back(SampleFile{"loadscrn.pcx", landscape(0)});
    set.push_back(SampleFile{"mnurelod.pcx", landscape(60)});
    set.push_back(SampleFile{"border.tga", borderImage()});
    set.push_back(SampleFile{"boxtile.tga", tileImage()});
    set.push_back(SampleFile{"monogram.tga", monogramImage()});
}

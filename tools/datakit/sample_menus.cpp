// The menus' part of the sample set: the menu scripts of data/sample/menus as
// they are written, their string table, and the pictures they name, drawn here
// by code: the backdrop, a strip of button panels (normal, lit, pressed,
// disabled) and the pointer.
#include "tools/datakit/dktga.h"
#include "tools/datakit/pcx.h"
#include "tools/datakit/sample.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

const char* const kScripts[] = {"swademo.mnu"};

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | std::min(r, 255u) << 16 | std::min(g, 255u) << 8 | std::min(b, 255u);
}

uint32_t noise(uint32_t x)
{
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    x ^= x >> 15;
    return x;
}

// 640 x 480, 8 bits: a night sky over a ridge with a watchtower on it.
std::vector<uint8_t> backdrop()
{
    const int32_t W = 640, H = 480;
    std::vector<uint8_t> palette(768);
    auto ramp = [&](int32_t from, int32_t count, uint32_t a, uint32_t b) {
        for (int32_t i = 0; i < count; i++)
            for (int32_t c = 0; c < 3; c++) {
                int32_t ca = int32_t((a >> (16 - 8 * c)) & 255), cb = int32_t((b >> (16 - 8 * c)) & 255);
                palette[size_t(from + i) * 3 + size_t(c)] = uint8_t(ca + (cb - ca) * i / (count - 1));
            }
    };
    ramp(0, 160, 0x04060E, 0x3A3050);  // sky, top to horizon
    ramp(160, 32, 0x3A3050, 0x9A5A3A); // the glow on the horizon
    ramp(192, 48, 0x0A0C12, 0x161A24); // the ridge
    ramp(240, 16, 0xB0B8D0, 0xFFFFFF); // stars
    std::vector<uint8_t> px(size_t(W) * H);
    for (int32_t x = 0; x < W; x++) {
        double ridge = 392 + 26 * std::sin(x * 0.011) + 11 * std::sin(x * 0.037 + 1.3) + 4 * std::sin(x * 0.11);
        // The tower stands on the ridge's right shoulder, its top crenellated.
        bool tower = x >= 470 && x < 510;
        double top = tower ? 250 + ((x - 470) / 8 % 2 ? 0 : 10) : ridge;
        for (int32_t y = 0; y < H; y++) {
            uint8_t v;
            if (y >= ridge || (tower && y >= top)) {
                v = uint8_t(192 + std::min<int32_t>(47, (y - int32_t(std::min(ridge, top))) / 3));
                // A lit window in the tower.
                if (tower && x >= 486 && x < 494 && y >= 276 && y < 290)
                    v = 190;
            } else if (y > 330) {
                v = uint8_t(160 + std::min<int32_t>(31, (y - 330) * 31 / 70));
            } else {
                v = uint8_t(std::min<int32_t>(159, y * 159 / 330));
                if (y < 300 && noise(uint32_t(y * W + x)) % 900 == 0)
                    v = uint8_t(240 + noise(uint32_t(x * 7 + y)) % 16);
            }
            px[size_t(y) * W + size_t(x)] = v;
        }
    }
    return dkpcx_Build(W, H, px, palette);
}

// 240 x 160: four panels of 240 x 40, one per button state.
std::vector<uint32_t> panels()
{
    const int32_t W = 240, C = 40;
    struct Look {
        uint32_t body, edge, alpha;
    };
    const Look looks[4] = {
        {0x1C2430, 0x5A6878, 200}, // normal
        {0x2C3444, 0xFFBC48, 220}, // lit: an amber edge
        {0x10141C, 0xFFBC48, 235}, // pressed: darker, inset
        {0x181A1E, 0x34383E, 140}, // disabled: faded
    };
    std::vector<uint32_t> px(size_t(W) * C * 4, 0);
    for (int32_t cell = 0; cell < 4; cell++) {
        const Look& l = looks[cell];
        for (int32_t y = 0; y < C; y++)
            for (int32_t x = 0; x < W; x++) {
                int32_t d = std::min({x, y, W - 1 - x, C - 1 - y});
                // Corners cut at 45 degrees.
                int32_t corner = std::min(x, W - 1 - x) + std::min(y, C - 1 - y);
                if (corner < 6)
                    continue;
                uint32_t c = d < 2 || corner < 8 ? l.edge : l.body;
                // A soft sheen across the upper half (the lower half when pressed).
                int32_t sheenY = cell == 2 ? C - 1 - y : y;
                uint32_t sheen = d >= 2 && sheenY < C / 2 ? uint32_t(18 - sheenY * 18 / (C / 2)) : 0;
                uint32_t r = ((c >> 16) & 255) + sheen, g = ((c >> 8) & 255) + sheen, b = (c & 255) + sheen;
                px[size_t(cell * C + y) * W + size_t(x)] = argb(d < 2 ? 255 : l.alpha, r, g, b);
            }
    }
    return px;
}

// 32 x 32: an arrow with its tip at (1, 1), white with a dark outline.
std::vector<uint32_t> pointer()
{
    const int32_t S = 32;
    // The arrow's outline as a polygon (tip, down the left side, the notch, the tail, back up).
    const double poly[][2] = {{1, 1}, {1, 22}, {6.5, 17}, {10.5, 26}, {14, 24.5}, {10, 16}, {17, 16}};
    const int n = 7;
    auto inside = [&](double x, double y) {
        bool in = false;
        for (int i = 0, j = n - 1; i < n; j = i++)
            if ((poly[i][1] > y) != (poly[j][1] > y) &&
                x < (poly[j][0] - poly[i][0]) * (y - poly[i][1]) / (poly[j][1] - poly[i][1]) + poly[i][0])
                in = !in;
        return in;
    };
    std::vector<uint32_t> px(size_t(S) * S, 0);
    for (int32_t y = 0; y < S; y++)
        for (int32_t x = 0; x < S; x++) {
            int hits = 0, ring = 0;
            for (int sy = 0; sy < 4; sy++)
                for (int sx = 0; sx < 4; sx++) {
                    double fx = x + (sx + 0.5) / 4, fy = y + (sy + 0.5) / 4;
                    hits += inside(fx, fy);
                    ring +=
                        inside(fx - 1.2, fy) || inside(fx + 1.2, fy) || inside(fx, fy - 1.2) || inside(fx, fy + 1.2);
                }
            if (hits >= 8)
                px[size_t(y) * S + size_t(x)] = argb(255, 250, 250, 245);
            else if (ring)
                px[size_t(y) * S + size_t(x)] = argb(uint32_t(std::max(ring, hits) * 255 / 16), 8, 8, 12);
        }
    return px;
}

} // namespace

void sample_Menus(SampleSet& set)
{
    const std::filesystem::path dir = std::filesystem::path(sample_SourceDir()) / "menus";
    for (const char* name : kScripts) {
        std::string text;
        if (!sample_ReadSource((dir / name).string(), text)) {
            std::fprintf(stderr, "datakit: missing %s\n", (dir / name).c_str());
            continue;
        }
        set.push_back(SampleFile{name, std::vector<uint8_t>(text.begin(), text.end())});
    }
    sample_AddStringTable(set, "menus.txt", "mnustr.bin", false);
    DkTgaOptions tga;
    tga.type = 2;
    tga.bits = 32;
    set.push_back({"mnuback.pcx", backdrop()});
    set.push_back({"mnubtn.tga", dktga_Build(240, 160, panels(), tga)});
    set.push_back({"mnucursr.tga", dktga_Build(32, 32, pointer(), tga)});
}

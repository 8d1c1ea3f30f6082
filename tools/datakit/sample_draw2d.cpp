// The 2D layer's part of the sample set: the game fonts (rasterised from the
// DejaVu faces), the "stdbox" pictures and the full-screen pictures of the
// loading and menu-reload screens. Everything is drawn here by code.
#include "glib2/resources/gfont.h"
#include "tools/datakit/dkfont.h"
#include "tools/datakit/dktga.h"
#include "tools/datakit/pcx.h"
#include "tools/datakit/sample.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct FontJob {
    const char* name;     // as the game asks for it
    const char* faceFile; // of the DejaVu set
    const char* family;   // for fontconfig when the set is elsewhere
    int32_t pointSize;    // 1.5 x the em height wanted on the page
    uint32_t style;
};

// Text font by screen width, the two display fonts, the cinematic typewriter font.
const FontJob kFonts[] = {
    {"arial12b.fnt", "DejaVuSans-Bold.ttf", "DejaVu Sans", 18, GFONT_BOLD},
    {"arial14b.fnt", "DejaVuSans-Bold.ttf", "DejaVu Sans", 21, GFONT_BOLD},
    {"arial16b.fnt", "DejaVuSans-Bold.ttf", "DejaVu Sans", 24, GFONT_BOLD},
    {"Serpen24.fnt", "DejaVuSerif.ttf", "DejaVu Serif", 36, GFONT_SHADOW},
    {"Serpe36b.fnt", "DejaVuSerif-Bold.ttf", "DejaVu Serif", 54, GFONT_BOLD | GFONT_SHADOW},
    {"couri20b.fnt", "DejaVuSansMono-Bold.ttf", "DejaVu Sans Mono", 30, GFONT_BOLD | GFONT_SHADOW},
};

uint32_t hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | std::min(r, 255u) << 16 | std::min(g, 255u) << 8 | std::min(b, 255u);
}

// The frame's cross-section: outline, light bevel, body, dark and light inner
// bevels. The frame material brightens about 1.7 times over the tile image.
uint32_t band(int32_t fromOuter, int32_t toInner, uint32_t shade)
{
    if (fromOuter < 2)
        return 0xFF06080Au;
    if (fromOuter < 4)
        return 0xFF68747Eu;
    if (toInner < 1)
        return 0xFF4A5664u;
    if (toInner < 3)
        return 0xFF0E1216u;
    return argb(255, 0x2C + shade, 0x34 + shade, 0x40 + shade);
}

// 256 x 256, a 4 x 4 grid of 64-pixel cells: a box frame in the first three
// rows and columns, the centre panel in cell (1, 1), the title row below.
std::vector<uint32_t> borderPicture()
{
    const int32_t S = 256, C = 64, B = 22, T = 48;
    std::vector<uint32_t> px(size_t(S) * S, 0);
    for (int32_t y = 0; y < 3 * C; y++)
        for (int32_t x = 0; x < 3 * C; x++) {
            int32_t d = std::min({x, y, 3 * C - 1 - x, 3 * C - 1 - y});
            if (d < B)
                px[size_t(y) * S + x] = band(d, B - 1 - d, uint32_t(d) & 6);
        }
    for (int32_t y = C; y < 2 * C; y++)
        for (int32_t x = C; x < 2 * C; x++) {
            bool stripe = ((x + y) & 15) < 2;
            px[size_t(y) * S + x] = stripe ? 0xD0243040u : 0xD01C2430u;
        }
    // Title row: the corner and strip carry a band T thick; the end slopes to B.
    for (int32_t y = 0; y < C; y++)
        for (int32_t x = 0; x < 3 * C; x++) {
            int32_t top = x < 2 * C ? T : T - (T - B) * (x - 2 * C) / (C - 1);
            uint32_t c = 0;
            if (y < top)
                c = band(x < C ? std::min(x, y) : y, top - 1 - y, 8);
            else if (x < B)
                c = band(x, B - 1 - x, uint32_t(x) & 6);
            px[size_t(3 * C + y) * S + x] = c;
        }
    return px;
}

// 64 x 64 brushed metal: streaks along the rows and a little grain.
std::vector<uint32_t> tilePicture()
{
    std::vector<uint32_t> px(64 * 64);
    for (uint32_t y = 0; y < 64; y++) {
        uint32_t row = 200 + hash(y * 977u) % 40;
        for (uint32_t x = 0; x < 64; x++) {
            uint32_t v = row + hash(y * 64 + x) % 16;
            px[y * 64 + x] = argb(255, v, v, v);
        }
    }
    return px;
}

// 128 x 128: a ring round a five-pointed star, 4 x 4 samples a pixel. The monogram
// is added to the panel, so its colour carries the coverage too (at half strength).
std::vector<uint32_t> monogramPicture()
{
    const double pi = 3.14159265358979323846;
    // The star's outline: ten corners, the points on radius 40, the inner ones on 15.
    double sx[10], sy[10];
    for (int i = 0; i < 10; i++) {
        double a = -pi / 2 + i * pi / 5, r = (i & 1) ? 15.3 : 40.0;
        sx[i] = r * std::cos(a);
        sy[i] = r * std::sin(a);
    }
    auto inStar = [&](double x, double y) {
        bool in = false;
        for (int i = 0, j = 9; i < 10; j = i++)
            if ((sy[i] > y) != (sy[j] > y) && x < (sx[j] - sx[i]) * (y - sy[i]) / (sy[j] - sy[i]) + sx[i])
                in = !in;
        return in;
    };
    std::vector<uint32_t> px(128 * 128);
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            int hits = 0;
            for (int sy4 = 0; sy4 < 4; sy4++)
                for (int sx4 = 0; sx4 < 4; sx4++) {
                    double fx = x + (sx4 + 0.5) / 4 - 64, fy = y + (sy4 + 0.5) / 4 - 64;
                    double r = std::hypot(fx, fy);
                    hits += (r > 50 && r < 58) || inStar(fx, fy);
                }
            uint32_t c = uint32_t(hits * 255 / 16);
            px[size_t(y) * 128 + x] = c << 24 | (c / 2) * 0x010101u;
        }
    return px;
}

// 640 x 480, 8 bits: a sky from `top` to `horizon`, two ridges of hills and the ground.
std::vector<uint8_t> landscapePicture(uint32_t top, uint32_t horizon, uint32_t hills, uint32_t seed)
{
    const uint32_t W = 640, H = 480;
    std::vector<uint8_t> palette(768);
    auto mix = [](uint32_t a, uint32_t b, uint32_t t, uint32_t n, int shift) {
        int ca = int((a >> shift) & 255), cb = int((b >> shift) & 255);
        return uint8_t(ca + (cb - ca) * int(t) / int(n));
    };
    auto setRamp = [&](uint32_t from, uint32_t count, uint32_t a, uint32_t b) {
        for (uint32_t i = 0; i < count; i++)
            for (int c = 0; c < 3; c++)
                palette[(from + i) * 3 + c] = mix(a, b, i, count - 1, 16 - 8 * c);
    };
    setRamp(0, 128, top, horizon);        // sky
    setRamp(128, 32, hills, horizon);     // far hills, hazy
    setRamp(160, 32, hills, 0x000000);    // near hills
    setRamp(192, 64, 0x1A2414, 0x06080A); // ground
    auto ridge = [seed](uint32_t x, double base, double amp, uint32_t salt) {
        double h = base;
        for (uint32_t k = 1; k <= 4; k++) {
            double phase = double(hash(seed * 31 + salt * 7 + k) % 1000) / 1000.0 * 6.2832;
            h += amp / k * std::sin(x * 0.006 * k * k + phase);
        }
        return h;
    };
    std::vector<uint8_t> idx(size_t(W) * H);
    for (uint32_t x = 0; x < W; x++) {
        double far = ridge(x, 300, 40, 1), near = ridge(x, 350, 30, 2);
        for (uint32_t y = 0; y < H; y++) {
            uint8_t v;
            if (y >= 400)
                v = uint8_t(192 + std::min<uint32_t>(63, (y - 400) * 63 / 79));
            else if (y >= near)
                v = uint8_t(160 + std::min<uint32_t>(31, uint32_t((y - near) / 3)));
            else if (y >= far)
                v = uint8_t(128 + std::min<uint32_t>(31, uint32_t((y - far) / 3)));
            else
                v = uint8_t(std::min<uint32_t>(127, y * 127 / 330));
            // A few stars in the upper sky.
            if (y < 200 && hash(seed + y * W + x) % 1500 == 0)
                v = 127;
            idx[size_t(y) * W + x] = v;
        }
    }
    return dkpcx_Build(W, H, idx, palette);
}

} // namespace

void sample_Draw2d(SampleSet& set)
{
    for (const FontJob& job : kFonts) {
        std::string path = dkfont_DejaVuPath(job.faceFile, job.family, job.style & GFONT_BOLD ? 1u : 0u);
        DkFont font;
        std::string error;
        if (path.empty() || dkfont_FromFaceFile(path, job.pointSize, job.style, false, &font, &error) != 0) {
            std::fprintf(stderr, "datakit: %s: %s\n", job.name, path.empty() ? "no DejaVu face" : error.c_str());
            continue;
        }
        set.push_back({job.name, dkfont_WriteFnt0(font)});
    }
    DkTgaOptions tga;
    tga.type = 2;
    tga.bits = 32;
    set.push_back({"border.tga", dktga_Build(256, 256, borderPicture(), tga)});
    set.push_back({"boxtile.tga", dktga_Build(64, 64, tilePicture(), tga)});
    set.push_back({"monogram.tga", dktga_Build(128, 128, monogramPicture(), tga)});
    set.push_back({"loadscrn.pcx", landscapePicture(0x0A0E28, 0xDC7A3C, 0x303848, 7)});
    set.push_back({"mnurelod.pcx", landscapePicture(0x02040C, 0x28406A, 0x141C28, 11)});
}

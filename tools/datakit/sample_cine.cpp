// The campaign mission's opening cinematic ("sptmr_12.cin"): about 20 seconds
// of a camera flight over the valley toward the bunker, a title plate, a typed
// line, a cross-fade to a second camera, letterbox bars; and the epilog's
// score-screen picture ("t4_Epil.tga").
#include "tools/datakit/sample.h"

#include "tools/datakit/deffile.h"
#include "tools/datakit/dkterrain.h"
#include "tools/datakit/dktga.h"
#include "tools/datakit/pcx.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Five by seven letters of the title, one string per row ('#' set).
struct Glyph {
    char c;
    // titlePlate reads five characters from each of the seven rows without checking lengths, so a
    // new glyph needs all seven strings at full width.
    const char* rows[7];
};
// Holds just the letters the title uses; a title with another letter needs its glyph added here,
// or that letter stays blank on the plate.
constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'G', {".####", "#....", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'N', {"#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
};

const Glyph* glyphOf(char c)
{
    for (const Glyph& g : kGlyphs)
        if (g.c == c)
            return &g;
    // A space ends up here too, so the caller must test for null.
    return nullptr;
}

// The title plate: light letters on a dark plate with a thin frame (palette
// 0 plate, 1 frame, 2 letters).
SampleFile titlePlate()
{
    const char* title = "STONEWATCH RIDGE";
    // The opening script shows this plate in the rectangle 160 112 480 160, which is also 320 by
    // 48; keep the two in step.
    constexpr uint32_t kScale = 3, kW = 320, kH = 48;
    std::vector<uint8_t> px(kW * kH, 0);
    for (uint32_t x = 0; x < kW; ++x)
        px[x] = px[(kH - 1) * kW + x] = 1;
    for (uint32_t y = 0; y < kH; ++y)
        px[y * kW] = px[y * kW + kW - 1] = 1;
    const uint32_t len = static_cast<uint32_t>(std::string(title).size());
    // A letter takes five columns plus a blank one, each kScale pixels wide, and the last blank is
    // dropped: 16 characters give 16 * 18 - 3 = 285.
    const uint32_t textW = len * 6 * kScale - kScale;
    // Centres the text: x0 = (320 - 285) / 2 = 17 and y0 = (48 - 21) / 2 = 13. The arithmetic is
    // unsigned, so the title must stay within 17 characters (303 pixels); 18 would need 321 and
    // wrap.
    const uint32_t x0 = (kW - textW) / 2, y0 = (kH - 7 * kScale) / 2;
    for (uint32_t i = 0; i < len; ++i) {
        const Glyph* g = glyphOf(title[i]);
        // The index still advances, so a space leaves a gap one letter wide.
        if (!g)
            continue;
        for (uint32_t r = 0; r < 7; ++r)
            for (uint32_t c = 0; c < 5; ++c)
                if (g->rows[r][c] == '#')
                    for (uint32_t dy = 0; dy < kScale; ++dy)
                        for (uint32_t dx = 0; dx < kScale; ++dx)
                            px[(y0 + r * kScale + dy) * kW + x0 + (i * 6 + c) * kScale + dx] = 2;
    }
    std::vector<uint8_t> pal(768, 0);
    const uint8_t colours[3][3] = {{14, 18, 30}, {150, 130, 90}, {240, 228, 196}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            pal[size_t(i) * 3 + size_t(k)] = colours[i][k];
    return SampleFile{"cinetitl.pcx", dkpcx_Build(kW, kH, px, pal)};
}

// The score screen's picture: a dusk gradient with a darker panel for the rows.
SampleFile epilogPicture()
{
    constexpr uint32_t kW = 256, kH = 192;
    std::vector<uint32_t> px(kW * kH);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            // t runs from 0 on the top row to 255 on the bottom one, hence the kH - 1. Red goes
            // from 20 to 80, green from 24 to 64 and blue from 60 down to 30.
            const uint32_t t = y * 255 / (kH - 1);
            uint32_t r = 20 + t * 60 / 255, g = 24 + t * 40 / 255, b = 60 - t * 30 / 255;
            const bool panel = x >= 32 && x < 224 && y >= 40 && y < 150;
            if (panel)
                r /= 2, g /= 2, b /= 2;
            // The panel's upper bounds are exclusive, so its last pixels are 223 and 149. The
            // frame colour replaces the halved gradient and must be set after it.
            const bool edge = panel && (x == 32 || x == 223 || y == 40 || y == 149);
            if (edge)
                r = 150, g = 130, b = 90;
            px[y * kW + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    return SampleFile{"t4_Epil.tga", dktga_Build(kW, kH, px)};
}

// Ground height in units at a world point (x east, y north = -row).
double groundAt(double x, double y)
{
    const int col = std::clamp(static_cast<int>(x), 0, 1023);
    // Rows grow southward while y grows northward, so y = -380 reads row 380. Points off the map
    // take the nearest edge sample.
    const int row = std::clamp(static_cast<int>(-y), 0, 1023);
    return dkterrain_SampleHeight(row, col) / 65536.0;
}

// The highest ground along a straight flight, so that the camera clears it.
double highestAlong(double x0, double y0, double x1, double y1)
{
    double h = 0;
    // Takes 65 samples, both ends included; camera 1's path of 90 by 90 units is read about every
    // 2 units.
    for (int i = 0; i <= 64; ++i) {
        const double t = i / 64.0;
        h = std::max(h, groundAt(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t));
    }
    return h;
}

// The format must hold three floating-point conversions and then three int ones, in that order, to
// match the arguments passed on.
std::string fmt(const char* f, double a, double b, double c, int d, int e, int g)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a, b, c, d, e, g);
    return buf;
}

// The tick ranges interlock: camera 1 runs from 0 to 840 and camera 2 from 760 to 1250, so the
// EDITFADE from 780 to 840 falls while both move. The closing LETTERBOX ends with camera 2, at
// 1188 + 62 = 1250.
std::vector<std::string> opening()
{
    // Camera 1 flies in over the valley from the north-west toward the bunker;
    // camera 2 closes on the player's start from the south.
    const double ax = 380, ay = -380, bx = 470, by = -470;
    // Starts 45 units above the highest sampled ground; CEND is 10 lower, which still leaves 35.
    const double h1 = highestAlong(ax, ay, bx, by) + 45;
    const double cx = 540, cy = -600, dx = 515, dy = -545;
    // Here the margin is 22 units at the start and 16 at CEND.
    const double h2 = highestAlong(cx, cy, dx, dy) + 22;
    std::vector<std::string> l = {
        "; The opening of the Stonewatch Ridge mission.",
        "PRIMARYCAMERA_INDEX CAMERA1",
        "",
        "BEGIN IMAGEFADE",
        "\tTICKS_START    0",
        "\tTICKS_DURATION 90",
        "\tPAUSETICKS     10",
        "\tFADETYPE       FADEOUT",
        "\tFADESOURCE     RGB",
        "\tRGB            0, 0, 0",
        "END",
        "",
        "BEGIN LETTERBOX",
        "\tTICKS_START    0",
        "\tTICKS_DURATION 62",
        "\tFADETYPE       FADEIN",
        "END",
        "",
        "BEGIN CHAPTERMARKER",
        "\tTICKS_START    0",
        "END",
        "",
        "BEGIN MOVECAMERA",
        "\tTICKS_START    0",
        "\tTICKS_DURATION 840",
        "\tCINDEX         CAMERA1",
        fmt("\tCBEGIN         %.3f %.3f %.3f %d %d %d", ax, ay, h1, -45, -14, 0),
        fmt("\tCEND           %.3f %.3f %.3f %d %d %d", bx, by, h1 - 10, -45, -22, 0),
        "\tFOV            5242880",
        "\tCURVE_TYPE     1",
        "END",
        "",
        "BEGIN SUBIMAGEFADE",
        "\tTICKS_START    90",
        "\tTICKS_DURATION 330",
        "\tFILENAME       \"cinetitl.pcx\"",
        "\tIMAGE_RECT     160 112 480 160",
        "\tFADEIN_TICKS   60",
        "\tFADEOUT_TICKS  60",
        "\tPAUSETICKS     150",
        "END",
        "",
        "BEGIN TELETYPE",
        "\tTICKS_START    465",
        "\tTICKS_DURATION 500",
        "\tSTRING         STRCINE_INTRO",
        "\tTEXT_POINT     60 560",
        "\tFONTINDEX      0",
        "END",
        "",
        "BEGIN MOVECAMERA",
        "\tTICKS_START    760",
        "\tTICKS_DURATION 490",
        "\tCINDEX         CAMERA2",
        fmt("\tCBEGIN         %.3f %.3f %.3f %d %d %d", cx, cy, h2, 70, -10, 0),
        fmt("\tCEND           %.3f %.3f %.3f %d %d %d", dx, dy, h2 - 6, 95, -14, 0),
        "\tFOV            5242880",
        "\tCURVE_TYPE     2",
        "END",
        "",
        "BEGIN EDITFADE",
        "\tTICKS_START    780",
        "\tTICKS_DURATION 60",
        "\tCINDEX_BEGIN   CAMERA1",
        "\tCINDEX_END     CAMERA2",
        "END",
        "",
        "BEGIN LETTERBOX",
        "\tTICKS_START    1188",
        "\tTICKS_DURATION 62",
        "\tFADETYPE       FADEOUT",
        "END",
    };
    return l;
}

} // namespace

void sample_Cine(SampleSet& set)
{
    // The script refers to cinetitl.pcx by name, so titlePlate must keep adding its picture under
    // that name.
    set.push_back(SampleFile{"sptmr_12.cin", dkdef_Build(dkdef_Lines(opening()), SWA_DEF_SEED)});
    set.push_back(titlePlate());
    set.push_back(epilogPicture());
}

/*
 * Draws the HUD's pictures from small functions that map a pixel to an ARGB colour, and builds two
 * definition files from sample data. Each TGA takes the same path: tga() calls the shape once per
 * pixel, dktga_Build encodes the result and add() appends it to the set. Lambdas bind the size,
 * pose or weapon number a shape needs. The PCX at the end is indexed instead, so it is filled
 * directly, with its own palette.
 */
#include "tools/datakit/sample.h"

#include "tools/datakit/deffile.h"
#include "tools/datakit/dkhud.h"
#include "tools/datakit/dktga.h"
#include "tools/datakit/pcx.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Shape = std::function<uint32_t(int x, int y)>;

std::vector<uint8_t> tga(int w, int h, const Shape& shape)
{
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * size_t(w) + size_t(x)] = shape(x, y);
    return dktga_Build(uint32_t(w), uint32_t(h), px);
}

constexpr uint32_t kClear = 0x00000000u, kWhite = 0xFFFFFFFFu;

// Four corner brackets: the lock mark.
uint32_t bracket(int x, int y, int n)
{
    // For n = 32 the rim is 3 pixels thick and each bracket arm 10 long (32 / 3), so columns and
    // rows 10 to 21 stay open.
    const bool edge = x < 3 || y < 3 || x >= n - 3 || y >= n - 3;
    const bool corner = (x < n / 3 || x >= n - n / 3) && (y < n / 3 || y >= n - n / 3);
    return edge && corner ? kWhite : kClear;
}

// A small cross with a gap in the middle.
uint32_t crosshair(int x, int y)
{
    const int dx = std::abs(x - 16), dy = std::abs(y - 16);
    // Arms are 3 pixels thick and run 4 to 12 pixels from (16, 16), leaving the middle 7 x 7
    // clear.
    return ((dx <= 1 && dy >= 4 && dy <= 12) || (dy <= 1 && dx >= 4 && dx <= 12)) ? kWhite : kClear;
}

// A stick figure standing, crouching, lying or swimming, as tall as its pose.
uint32_t stance(int x, int y, int pose)
{
    // Indexed unchecked: pose must be 0 to 3.
    static const int kTop[4] = {4, 24, 44, 40};
    const int top = kTop[pose];
    if (y < top)
        return kClear;
    const int head = top + 6;
    if ((x - 32) * (x - 32) + (y - head) * (y - head) < 25)
        return 0xFFE0E0E0u;
    // Lying and swimming get a level bar instead of an upright body: pose 2 has top 44, head
    // centre 50 and bar rows 58 to 62.
    if (pose >= 2)
        return std::abs(y - (head + 10)) < 3 && x > 10 && x < 54 ? 0xFFE0E0E0u : kClear;
    return std::abs(x - 32) < 4 && y > head + 4 && y < 62 ? 0xFFE0E0E0u : kClear;
}

// A weapon's outline: a long body with a grip, longer for a rifle.
uint32_t plate(int x, int y, int kind)
{
    static const int kLength[5] = {60, 30, 16, 56, 62};
    const int len = kLength[kind];
    // The lengths suit a picture 64 wide: the longest, 62, ends at column 63, and the shortest,
    // 16, at column 17, flush with the grip.
    const bool body = y >= 10 && y < 16 && x >= 2 && x < 2 + len;
    const bool grip = x >= 12 && x < 18 && y >= 16 && y < 28;
    return body || grip ? 0xFFFFFFFFu : kClear;
}

// The map symbols, one 16 x 16 cell each, stacked downward (a cell is as high as the sheet
// is wide): box, -, -, figure, -, pad, highlight, arrow.
uint32_t symbol(int x, int y)
{
    const int cell = y / 16, cx = x % 16, cy = y % 16;
    switch (cell) {
    case 0:
        return cx > 1 && cx < 14 && cy > 1 && cy < 14 ? kWhite : kClear;
    case 3:
        return (cx - 8) * (cx - 8) + (cy - 8) * (cy - 8) < 36 ? kWhite : kClear;
    case 5:
        return cx == 2 || cx == 13 || cy == 2 || cy == 13 ? kWhite : kClear;
    case 6:
        return cx < 2 || cx > 13 || cy < 2 || cy > 13 ? kWhite : kClear;
    case 7:
        // Widens by a pixel on each side every two rows: one pixel at row 0, columns 1 to 15 at
        // row 15.
        return std::abs(cx - 8) * 2 <= cy ? kWhite : kClear;
    default:
        return kClear;
    }
}

void add(SampleSet& set, const std::string& name, std::vector<uint8_t> bytes)
{
    set.push_back(SampleFile{name, std::move(bytes)});
}

} // namespace

void sample_Hud(SampleSet& set)
{
    add(set, "hudfx.def", dkdef_Build(dkdef_Lines(dkhud_Lines(dkhud_SampleFx())), SWA_DEF_SEED));
    add(set, "hudpos.def", dkdef_Build(dkdef_Lines(dkhud_Lines(dkhud_SamplePos())), SWA_DEF_SEED));
    add(set, "talvlck2.tga", tga(32, 32, [](int x, int y) { return bracket(x, y, 32); }));
    // The mask turns white into light red, 0xFFFF8080, and leaves clear pixels at 0.
    add(set, "tlqlck2x.tga", tga(32, 32, [](int x, int y) { return bracket(x, y, 32) & 0xFFFF8080u; }));
    add(set, "xhair01.tga", tga(32, 32, crosshair));
    for (int i = 0; i < 4; ++i)
        add(set, "stance" + std::to_string(i) + ".tga", tga(64, 64, [i](int x, int y) { return stance(x, y, i); }));
    for (int i = 0; i < 5; ++i)
        add(set, "wplate" + std::to_string(i) + ".tga", tga(64, 32, [i](int x, int y) { return plate(x, y, i); }));
    // Doubling the coordinates samples every second pixel of the 64 x 32 plate, giving the same
    // outline at half size.
    for (int i = 0; i < 5; ++i)
        add(set, "wicon" + std::to_string(i) + ".tga",
            tga(32, 16, [i](int x, int y) { return plate(x * 2, y * 2, i); }));
    // The magazines and their rounds, drawn under the ammunition count.
    add(set, "mag556.tga",
        tga(100, 14, [](int x, int y) { return x < 1 || y < 1 || x > 98 || y > 12 ? kWhite : kClear; }));
    add(set, "rnd556.tga", tga(2, 6, [](int, int) { return 0xFFE0C060u; }));
    add(set, "mag45.tga",
        tga(48, 14, [](int x, int y) { return x < 1 || y < 1 || x > 46 || y > 12 ? kWhite : kClear; }));
    add(set, "rnd45.tga", tga(4, 6, [](int, int) { return 0xFFE0C060u; }));
    add(set, "splate.tga",
        tga(32, 16, [](int x, int y) { return x == 0 || y == 0 || x == 31 || y == 15 ? kWhite : kClear; }));
    add(set, "TSDicon.tga", tga(16, 128, symbol));
    // The fourth cockpit display: a grey grid as an alpha mask.
    std::vector<uint8_t> grid(64 * 64), palette(768);
    // Entry i is grey level i, so the 200 and 40 written below are brightness values themselves.
    for (int i = 0; i < 256; ++i)
        palette[size_t(i) * 3] = palette[size_t(i) * 3 + 1] = palette[size_t(i) * 3 + 2] = uint8_t(i);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            grid[size_t(y) * 64 + size_t(x)] = (x % 16 == 0 || y % 16 == 0) ? 200 : 40;
    add(set, "MFD1.PCX", dkpcx_Build(64, 64, grid, palette));
}

// The HUD's world-space lines on a real device: a camera at the origin looking along +x
// (x ahead, y left, z up), the projection distance half the screen's width, so a point
// (d, y, z) lands on pixel (W/2 - y W/2 / d, H/2 - z W/2 / d). Also the debug markers drawn
// through them as the frame draws them.
#include "foundation/debug/dbgmark.h"
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "render/draw2d/draw2d.h"
#include "render/world/render.h"
#include "testsupport/screen.h"
#include "ui/hud/hud.h"
#include "ui/hud/tests/hud_view.h"

#include <cmath>
#include <string>

namespace {

constexpr int32_t kUnit = 1 << 16;

GameVector pt(double x, double y, double z)
{
    return GameVector{static_cast<int32_t>(std::lround(x * kUnit)), static_cast<int32_t>(std::lround(y * kUnit)),
                      static_cast<int32_t>(std::lround(z * kUnit))};
}

class HudWorld : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        draw2d_Screen = ScreenRect{W, H, 0, 0, W - 1, H - 1};
        hudtest_CentredView(W, H);
        dev.begin(0xFF000000u);
    }
    void TearDown() override
    {
        render_MainView = ViewRecord{};
        ScreenTest::TearDown();
    }
    std::vector<uint32_t> finish()
    {
        dev.end();
        return dev.pixels();
    }
    // The screen point of a camera-space point, worked out from the projection above.
    int32_t sx(double d, double y) const { return static_cast<int32_t>(std::lround(W / 2.0 - y * (W / 2.0) / d)); }
    int32_t sy(double d, double z) const { return static_cast<int32_t>(std::lround(H / 2.0 - z * (W / 2.0) / d)); }
    // The brightest pixel within r of (x, y).
    uint32_t brightest(const std::vector<uint32_t>& p, int32_t x, int32_t y, int32_t r = 1) const
    {
        uint32_t best = 0;
        for (int32_t dy = -r; dy <= r; ++dy)
            for (int32_t dx = -r; dx <= r; ++dx) {
                const int32_t px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= W || py >= H)
                    continue;
                const uint32_t c = this->at(p, px, py);
                if ((c & 0xFF) + ((c >> 8) & 0xFF) + (c >> 16) > (best & 0xFF) + ((best >> 8) & 0xFF) + (best >> 16))
                    best = c;
            }
        return best;
    }
    static size_t lit(const std::vector<uint32_t>& p)
    {
        size_t n = 0;
        for (uint32_t c : p)
            n += (c & 0xFFFFFF) != 0;
        return n;
    }
};

TEST_P(HudWorld, a_line_ahead_lands_where_the_view_projects_it)
{
    EXPECT_EQ(hud_DrawWorldLine(pt(10, 2, 1), pt(10, -2, 1), 0x00FF00u, 0), 1);
    const std::vector<uint32_t> p = finish();
    const int32_t y = sy(10, 1);
    EXPECT_EQ(brightest(p, W / 2, y), 0x00FF00u) << "opaque, in its colour";
    EXPECT_EQ(brightest(p, sx(10, 2) + 2, y), 0x00FF00u) << "near its left end";
    EXPECT_EQ(brightest(p, sx(10, 2) - 6, y, 2), 0u) << "nothing past its left end";
    EXPECT_EQ(brightest(p, sx(10, -2) + 6, y, 2), 0u) << "nothing past its right end";
}

// A line behind the viewer draws nothing; one that leaves the screen keeps its course up to the
// edge, and one with an end behind the viewer is cut half a unit ahead of it.
TEST_P(HudWorld, lines_off_the_screen_keep_their_course_and_lines_behind_draw_nothing)
{
    EXPECT_EQ(hud_DrawWorldLine(pt(-5, 0, 0), pt(-5, 1, 1), 0xFFFFFFu, 0), 0);
    EXPECT_EQ(hud_DrawWorldLine(pt(0.4, 0, 0), pt(-3, 1, 1), 0xFFFFFFu, 0), 0) << "neither end half a unit ahead";
    EXPECT_EQ(hud_DrawWorldLine(pt(10, 0, 0), pt(10, 40, 0), 0xFF0000u, 0), 1);
    EXPECT_EQ(hud_DrawWorldLine(pt(10, 0, -1), pt(-10, 0, -1), 0x0000FFu, 0), 1);
    const std::vector<uint32_t> p = finish();
    EXPECT_EQ(brightest(p, W / 4, H / 2), 0xFF0000u) << "the sideways line, half way to the edge";
    EXPECT_EQ(brightest(p, 2, H / 2), 0xFF0000u) << "and at the edge";
    EXPECT_EQ(brightest(p, W / 2, H - 3), 0x0000FFu) << "the line toward the viewer runs to the bottom";
    EXPECT_EQ(brightest(p, W / 2, sy(10, -1) - 6, 2), 0u) << "from its far end down";
}

TEST_P(HudWorld, age_0_is_opaque_a_higher_age_fainter_and_256_draws_nothing)
{
    struct Case {
        int32_t age, drawn;
        uint32_t low, high; // the green channel at the line
    };
    const Case cases[] = {{0, 1, 255, 255}, {64, 1, 186, 194}, {128, 1, 124, 132}, {256, 0, 0, 0}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const double z = 1.5 - static_cast<double>(i);
        EXPECT_EQ(hud_DrawWorldLine(pt(10, 2, z), pt(10, -2, z), 0x00FF00u, cases[i].age), cases[i].drawn)
            << "age " << cases[i].age;
    }
    const std::vector<uint32_t> p = finish();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const uint32_t g = (brightest(p, W / 2, sy(10, 1.5 - static_cast<double>(i))) >> 8) & 0xFF;
        EXPECT_GE(g, cases[i].low) << "age " << cases[i].age;
        EXPECT_LE(g, cases[i].high) << "age " << cases[i].age;
    }
}

TEST_P(HudWorld, a_circle_is_eight_lines_through_its_rim_points)
{
    // Two units round (10, 0, -2): the rim points ahead, behind and to either side.
    EXPECT_EQ(hud_DrawWorldCircle(pt(10, 0, -2), 2 * kUnit, 0xFFFF00u, 0), 8);
    const std::vector<uint32_t> p = finish();
    EXPECT_EQ(brightest(p, sx(12, 0), sy(12, -2)), 0xFFFF00u) << "far";
    EXPECT_EQ(brightest(p, sx(8, 0), sy(8, -2)), 0xFFFF00u) << "near";
    EXPECT_EQ(brightest(p, sx(10, 2), sy(10, -2)), 0xFFFF00u) << "left";
    EXPECT_EQ(brightest(p, sx(10, -2), sy(10, -2)), 0xFFFF00u) << "right";
    EXPECT_EQ(brightest(p, W / 2, sy(10, -2), 2), 0u) << "the middle stays empty";
}

TEST_P(HudWorld, a_marker_adds_an_arrowhead_near_its_second_point)
{
    // Upright from one unit below to one above, ten ahead: the head's base lies 2/3 of a unit up,
    // its corners a quarter unit out along (1, 1), so its cross line passes beside the shaft.
    hud_DrawWorldLine(pt(10, 3, -1), pt(10, 3, 1), 0xFFFFFFu, 0);
    hud_DrawWorldMarker(pt(10, -3, -1), pt(10, -3, 1), 0xFFFFFFu, 0);
    const std::vector<uint32_t> p = finish();
    const int32_t bar = sy(10, 4.0 / 6.0), beside = std::max(2, W / 320);
    EXPECT_EQ(brightest(p, sx(10, 3), sy(10, 0)), 0xFFFFFFu) << "the plain line";
    EXPECT_EQ(brightest(p, sx(10, 3) + beside, bar, 1), 0u) << "has no head";
    EXPECT_EQ(brightest(p, sx(10, -3), sy(10, 0)), 0xFFFFFFu) << "the marker's shaft";
    EXPECT_EQ(brightest(p, sx(10, -3) + beside, bar, 1), 0xFFFFFFu) << "and its head";
}

// The debug markers as the frame draws them (dbgmark_UpdateAll): each kind at its place.
class HudWorldMarkers : public HudWorld {
protected:
    void SetUp() override
    {
        HudWorld::SetUp();
        ASSERT_EQ(mem_InitAux1(), 0);
        math_InitSinTable();
        ASSERT_EQ(dbgmark_Init(), 1);
    }
    void TearDown() override
    {
        dbgmark_Clear();
        HudWorld::TearDown();
    }
};

TEST_P(HudWorldMarkers, each_kind_of_debug_marker_is_drawn_in_the_world_as_checked_by_eye)
{
    dbgmark_Set(1, DBGMARK_LINE, 0xFF0000u, pt(10, 3, -1), 0);    // up to two units above
    dbgmark_Set(2, DBGMARK_MARKER, 0x00FF00u, pt(10, 0, -1), 0);  // the same with a head
    dbgmark_Set(3, DBGMARK_CIRCLE, 0x0000FFu, pt(10, -3, -1), 0); // one unit round
    DebugMarker* h = dbgmark_Set(4, DBGMARK_HEADING, 0xFFFF00u, pt(12, 0, -2), 0);
    h->heading = 0x40000000; // a quarter turn: along +y, to the left
    h->radius = kUnit;
    dbgmark_Set(5, 9, 0xFFFFFFu, pt(10, 0, 1), 0); // an unknown kind draws nothing
    dbgmark_UpdateAll();
    const std::vector<uint32_t> p = finish();
    EXPECT_EQ(brightest(p, sx(10, 3), sy(10, 0)), 0xFF0000u) << "line";
    EXPECT_EQ(brightest(p, sx(10, 0), sy(10, 0)), 0x00FF00u) << "marker";
    EXPECT_EQ(brightest(p, sx(10, -2), sy(10, -1)), 0x0000FFu) << "circle";
    EXPECT_EQ(brightest(p, sx(12, 0.75), sy(12, -2)), 0xFFFF00u) << "heading line, half way out";
    const std::string name = "world_markers_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, p, W, H)) << name;
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudWorld, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);
INSTANTIATE_TEST_SUITE_P(Sizes, HudWorldMarkers, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace

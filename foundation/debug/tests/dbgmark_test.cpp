#include "foundation/debug/dbgmark.h"

#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "platform/clock.h"
#include "ui/hud/hud.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<HudWorldCall> drawn()
{
    std::vector<HudWorldCall> out;
    for (uint32_t i = 0; i < hud_WorldCallCount(); ++i)
        out.push_back(hud_WorldCall(i));
    return out;
}

class DebugMarkers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mem_InitAux1(), 0);
        math_InitSinTable();
        EXPECT_EQ(dbgmark_Init(), 1);
        hud_ClearWorldCalls();
    }
    void TearDown() override
    {
        dbgmark_Clear();
        hud_ClearWorldCalls();
    }
    const GameVector p_{0x10000, -0x20000, 0x30000};
};

TEST_F(DebugMarkers, set_fills_the_marker_two_units_above_its_point)
{
    DebugMarker* m = dbgmark_Set(42, DBGMARK_LINE, 0xFF00FF, p_, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->key, 42u);
    EXPECT_EQ(m->kind, DBGMARK_LINE);
    EXPECT_EQ(m->colour, 0xFF00FFu);
    EXPECT_EQ(m->a.z, 0x30000);
    EXPECT_EQ(m->b.x, 0x10000);
    EXPECT_EQ(m->b.y, -0x20000);
    EXPECT_EQ(m->b.z, 0x50000);
    EXPECT_EQ(m->radius, 0x10000);
    EXPECT_EQ(m->expiry, 0u);
    EXPECT_EQ(m->alpha, 0.0f);
    EXPECT_EQ(m->alphaRate, 0.0f);
}

TEST_F(DebugMarkers, setting_a_key_twice_keeps_one_marker_and_moves_it)
{
    DebugMarker* first = dbgmark_Set(7, DBGMARK_MARKER, 1, p_, 0);
    dbgmark_Set(8, DBGMARK_MARKER, 1, p_, 0);
    GameVector q{5, 6, 7};
    DebugMarker* again = dbgmark_Set(7, DBGMARK_CIRCLE, 2, q, 0);
    EXPECT_EQ(again, first);
    EXPECT_EQ(dlist_Count(dbgmark_List()), 2);
    EXPECT_EQ(again->kind, DBGMARK_CIRCLE);
    EXPECT_EQ(again->a.x, 5);
    EXPECT_EQ(again->b.z, 7 + 0x20000);
    dbgmark_MovePoint(again, p_);
    EXPECT_EQ(again->b.y, -0x20000);
}

TEST_F(DebugMarkers, each_kind_draws_through_its_hud_call)
{
    dbgmark_Set(1, DBGMARK_LINE, 11, p_, 0);
    dbgmark_Set(2, DBGMARK_MARKER, 12, p_, 0);
    dbgmark_Set(3, DBGMARK_CIRCLE, 13, p_, 0);
    DebugMarker* h = dbgmark_Set(4, DBGMARK_HEADING, 14, p_, 0);
    h->heading = 0x40000000; // a quarter turn: along +y
    h->radius = 0x20000;
    dbgmark_Set(5, 9, 15, p_, 0); // an unknown kind draws nothing
    dbgmark_UpdateAll();
    std::vector<HudWorldCall> c = drawn();
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].kind, 0);
    EXPECT_EQ(c[0].colour, 11u);
    EXPECT_EQ(c[0].b.z, 0x50000);
    EXPECT_EQ(c[1].kind, 1);
    EXPECT_EQ(c[2].kind, 2);
    EXPECT_EQ(c[2].radius, 0x10000);
    EXPECT_EQ(c[3].kind, 2);
    EXPECT_EQ(c[3].radius, 0x20000);
    // The heading line: 1.5 radii from the centre, at the centre's height.
    EXPECT_EQ(c[4].kind, 0);
    EXPECT_EQ(c[4].a.x, p_.x);
    EXPECT_EQ(c[4].b.x, p_.x);
    EXPECT_EQ(c[4].b.y, p_.y + 0x30000);
    EXPECT_EQ(c[4].b.z, p_.z);
}

TEST_F(DebugMarkers, a_marker_whose_alpha_rate_is_0_is_drawn_with_intensity_0_and_alpha_rises_by_its_rate)
{
    DebugMarker* still = dbgmark_Set(1, DBGMARK_LINE, 0, p_, 0);
    DebugMarker* fading = dbgmark_Set(2, DBGMARK_LINE, 0, p_, 0);
    fading->alphaRate = 0.001f;
    dbgmark_UpdateAll(); // the first update only records the time
    EXPECT_EQ(fading->alpha, 0.0f);
    uint32_t before = fading->lastUpdate;
    while (plat_GetTickCount() - before < 4)
        plat_Sleep(1);
    hud_ClearWorldCalls();
    dbgmark_UpdateAll();
    uint32_t elapsed = fading->lastUpdate - before;
    EXPECT_FLOAT_EQ(fading->alpha, float(elapsed) * 0.001f);
    EXPECT_EQ(still->alpha, 0.0f);
    std::vector<HudWorldCall> c = drawn();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].age, 0);
    EXPECT_EQ(c[1].age, int32_t(float(elapsed) * 0.001f * 255.0f));
}

TEST_F(DebugMarkers, an_expired_marker_is_removed_before_it_is_drawn_and_lifetime_0_stays)
{
    DebugMarker* brief = dbgmark_Set(1, DBGMARK_LINE, 1, p_, 1);
    dbgmark_Set(2, DBGMARK_LINE, 2, p_, 0);
    dbgmark_Set(3, DBGMARK_LINE, 3, p_, 3600000);
    EXPECT_NE(brief->expiry, 0u);
    uint32_t start = plat_GetTickCount();
    while (plat_GetTickCount() - start < 3)
        plat_Sleep(1);
    dbgmark_UpdateAll();
    std::vector<HudWorldCall> c = drawn();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].colour, 2u);
    EXPECT_EQ(c[1].colour, 3u);
    EXPECT_EQ(dlist_Count(dbgmark_List()), 2);
    for (int i = 0; i < 3; ++i)
        dbgmark_UpdateAll();
    EXPECT_EQ(dlist_Count(dbgmark_List()), 2);
    dbgmark_Clear();
    EXPECT_EQ(dlist_Count(dbgmark_List()), 0);
}

} // namespace

/*
 * Tests the marker list by setting markers, running the frame update and reading the nodes back.
 * The fixture starts memory, the sine table and an empty list for each test and clears the list
 * afterwards. Time comes from the real tick count, so the timed tests wait in loops and compare
 * against the times the markers recorded.
 */
#include "foundation/debug/dbgmark.h"

#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The colours of the markers kept, in the list's order (what each frame draws is the HUD's test).
std::vector<uint32_t> keptColours()
{
    std::vector<uint32_t> out;
    for (DListNode* n = dbgmark_List()->head; n; n = n->next)
        out.push_back(reinterpret_cast<DebugMarker*>(n)->colour);
    return out;
}

class DebugMarkers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An assertion rather than an expectation: without memory no marker could be made, so the
        // test stops here.
        ASSERT_EQ(mem_InitAux1(), 0);
        math_InitSinTable();
        EXPECT_EQ(dbgmark_Init(), 1);
    }
    // The list is file-wide and outlives the fixture, so its nodes are given back after each test.
    void TearDown() override { dbgmark_Clear(); }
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
    // 3 units plus 2 units: 0x30000 + 0x20000.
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
    // The same address shows that the node was reused; the count of 2 is this marker and the one
    // with key 8.
    EXPECT_EQ(again, first);
    EXPECT_EQ(dlist_Count(dbgmark_List()), 2);
    EXPECT_EQ(again->kind, DBGMARK_CIRCLE);
    EXPECT_EQ(again->a.x, 5);
    EXPECT_EQ(again->b.z, 7 + 0x20000);
    dbgmark_MovePoint(again, p_);
    // Point b alone moves, from the 6 of q to the y of p_.
    EXPECT_EQ(again->b.y, -0x20000);
}

TEST_F(DebugMarkers, a_marker_whose_alpha_rate_is_0_is_drawn_with_intensity_0_and_alpha_rises_by_its_rate)
{
    DebugMarker* still = dbgmark_Set(1, DBGMARK_LINE, 0, p_, 0);
    DebugMarker* fading = dbgmark_Set(2, DBGMARK_LINE, 0, p_, 0);
    // Set after the marker is made, because dbgmark_Set puts the rate back to 0.
    fading->alphaRate = 0.001f;
    dbgmark_UpdateAll(); // the first update only records the time
    EXPECT_EQ(fading->alpha, 0.0f);
    uint32_t before = fading->lastUpdate;
    // A sleep may last shorter or longer than asked, so the loop waits for at least 4 ms and the
    // expected alpha uses the time really passed: 5 ms would give 0.005.
    while (plat_GetTickCount() - before < 4)
        plat_Sleep(1);
    dbgmark_UpdateAll();
    uint32_t elapsed = fading->lastUpdate - before;
    EXPECT_FLOAT_EQ(fading->alpha, float(elapsed) * 0.001f);
    EXPECT_EQ(still->alpha, 0.0f);
}

TEST_F(DebugMarkers, an_expired_marker_is_removed_before_it_is_drawn_and_lifetime_0_stays)
{
    DebugMarker* brief = dbgmark_Set(1, DBGMARK_LINE, 1, p_, 1);
    dbgmark_Set(2, DBGMARK_LINE, 2, p_, 0);
    dbgmark_Set(3, DBGMARK_LINE, 3, p_, 3600000);
    EXPECT_NE(brief->expiry, 0u);
    uint32_t start = plat_GetTickCount();
    // A marker goes only when the time is past its expiry, not equal to it. Three ms after a start
    // read later than the set leave at least 2 ms beyond the 1 ms lifetime.
    while (plat_GetTickCount() - start < 3)
        plat_Sleep(1);
    dbgmark_UpdateAll();
    EXPECT_EQ(keptColours(), (std::vector<uint32_t>{2u, 3u}));
    // Further frames must not remove the unlimited marker or the one with an hour to go.
    for (int i = 0; i < 3; ++i)
        dbgmark_UpdateAll();
    EXPECT_EQ(dlist_Count(dbgmark_List()), 2);
    dbgmark_Clear();
    EXPECT_EQ(dlist_Count(dbgmark_List()), 0);
}

} // namespace

// The tracked-object list that the guided ordnance fills for the HUD: one entry an
// object, its position refreshed, no more than 64, emptied by the frame.
#include "ui/hud/hudtrack.h"
#include "world/objects/dcb.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class HudTracked : public ::testing::Test {
protected:
    void SetUp() override { hud_ClearTracked(); }
    void TearDown() override { hud_ClearTracked(); }
};

TEST_F(HudTracked, an_object_tracked_again_keeps_its_entry_and_takes_its_new_position)
{
    dcb a{}, b{};
    a.pos.pos = GameVector{1 << 16, 2 << 16, 3 << 16};
    hud_TrackObject(&a);
    hud_TrackObject(&b);
    a.pos.pos = GameVector{7 << 16, 8 << 16, 9 << 16};
    hud_TrackObject(&a);
    ASSERT_EQ(hud_TrackedCount(), 2);
    EXPECT_EQ(hud_Tracked(0), &a);
    EXPECT_EQ(hud_Tracked(1), &b);
    GameVector at{};
    ASSERT_TRUE(hud_TrackedPos(0, &at));
    EXPECT_EQ(at.x, 7 << 16);
    EXPECT_EQ(at.z, 9 << 16);
    EXPECT_FALSE(hud_TrackedPos(2, &at));
    EXPECT_EQ(hud_Tracked(-1), nullptr);
    hud_TrackObject(nullptr);
    EXPECT_EQ(hud_TrackedCount(), 2);
}

TEST_F(HudTracked, a_full_list_keeps_its_first_64_objects)
{
    std::vector<dcb> objects(65);
    for (dcb& o : objects)
        hud_TrackObject(&o);
    ASSERT_EQ(hud_TrackedCount(), 64);
    EXPECT_EQ(hud_Tracked(0), &objects[0]);
    EXPECT_EQ(hud_Tracked(63), &objects[63]);
    hud_TrackObject(&objects[10]); // listed ones are still refreshed
    EXPECT_EQ(hud_TrackedCount(), 64);
    hud_ClearTracked();
    EXPECT_EQ(hud_TrackedCount(), 0);
}

} // namespace

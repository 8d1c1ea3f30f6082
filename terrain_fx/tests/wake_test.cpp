// The wake table: fading in and out over 32 updates, the used entries kept at
// the front, positions snapped to 2 units, a full table dropping new wakes.
#include "terrain_fx/water/wake.h"

#include <gtest/gtest.h>

namespace {

class Wakes : public ::testing::Test {
protected:
    void SetUp() override { drain(); }
    void TearDown() override { drain(); }
    static void drain()
    {
        for (int i = 0; i < WAKE_LIFE + 1; ++i)
            wake_Update();
    }
};

TEST_F(Wakes, a_wake_fades_in_over_12_updates_and_out_until_it_ends_after_32)
{
    wake_Add(0, 0, 0.5f);
    struct Step {
        int updates; // total after the add
        float current;
    };
    // Worked from the ageing rule: age / 12 x s below 12, (32 - age) x 0.05 x s to 31.
    const Step steps[] = {{1, 0.5f / 12}, {6, 0.25f}, {11, 0.5f * 11 / 12}, {12, 0.5f}, {20, 0.3f}, {31, 0.025f}};
    int done = 0;
    for (const Step& s : steps) {
        for (; done < s.updates; ++done)
            wake_Update();
        ASSERT_EQ(wake_Count(), 1) << s.updates;
        EXPECT_EQ(wake_Table()[0].age, s.updates);
        EXPECT_NEAR(wake_Table()[0].current, s.current, 1e-6f) << s.updates;
    }
    wake_Update();
    EXPECT_EQ(wake_Count(), 0);
    EXPECT_EQ(wake_Table()[0].inUse, 0);
}

TEST_F(Wakes, positions_snap_down_to_two_units)
{
    const struct {
        Fixed16 in, out;
    } cases[] = {{0x3FFFF, 0x20000}, {0x20000, 0x20000}, {0x1FFFF, 0}, {-1, -0x20000}, {-0x20001, -0x40000}};
    for (const auto& c : cases) {
        wake_Add(c.in, c.in, 1.0f);
        EXPECT_EQ(wake_Table()[0].x, c.out) << c.in;
        EXPECT_EQ(wake_Table()[0].y, c.out) << c.in;
        drain();
    }
}

TEST_F(Wakes, an_expired_wake_leaves_a_full_table_packed_with_one_free_entry_at_the_end)
{
    // The first wake is one update older than the other 127.
    wake_Add(0x100000, 0, 1.0f);
    wake_Update();
    for (int i = 1; i < WAKE_MAX; ++i)
        wake_Add(0x100000 * (i + 1), 0, 1.0f);
    ASSERT_EQ(wake_Count(), WAKE_MAX);
    wake_Add(0x7FF00000, 0, 1.0f); // dropped
    for (int i = 0; i < WAKE_LIFE - 1; ++i)
        wake_Update();
    ASSERT_EQ(wake_Count(), WAKE_MAX - 1);
    EXPECT_EQ(wake_Table()[WAKE_MAX - 1].inUse, 0);
    for (int i = 0; i < WAKE_MAX - 1; ++i) {
        EXPECT_EQ(wake_Table()[i].x, 0x100000 * (i + 2)) << i;
        // The entries that moved down were aged in the same pass.
        EXPECT_EQ(wake_Table()[i].age, WAKE_LIFE - 1) << i;
    }
    // A free entry takes the next wake again.
    wake_Add(0x40000, 0, 1.0f);
    EXPECT_EQ(wake_Table()[WAKE_MAX - 1].x, 0x40000);
}

TEST_F(Wakes, a_wake_of_strength_0_is_invisible_but_holds_its_entry_for_32_updates)
{
    wake_Add(0, 0, 0.0f);
    for (int i = 0; i < WAKE_LIFE - 1; ++i) {
        wake_Update();
        ASSERT_EQ(wake_Count(), 1);
        EXPECT_EQ(wake_Table()[0].current, 0.0f);
    }
    wake_Update();
    EXPECT_EQ(wake_Count(), 0);
}

} // namespace

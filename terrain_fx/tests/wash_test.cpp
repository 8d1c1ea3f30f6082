// Rotor-wash emitters: registration and updates by their owner only, the
// strength threshold, the push at a point, the wakes on water, the dust
// effects kept at the ray hits, and no record left pointing at an effect
// that the particle system killed.
#include "terrain_fx/effects/wash.h"

#include "foundation/math/fixmath.h"
#include "foundation/text/config.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/particles/partmgr.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/water/wake.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr Fixed16 U = 65536;

GameMatrix at(Fixed16 x, Fixed16 y, Fixed16 z)
{
    GameMatrix m{};
    for (int i = 0; i < 3; ++i)
        m.m[i][i] = 1 << 22;
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    m.m[3][3] = 1 << 22;
    return m;
}

class Wash : public ::testing::Test {
protected:
    void SetUp() override
    {
        wash_Reset();
        savedWash = config_Block.rotorwash;
        config_Block.rotorwash = 1;
        savedWater = sky_WaterLevel;
        sky_WaterLevel = 0;
        obj_WorldUpdateCounter = 1000;
        obj_Paused = obj_Frozen = 0;
    }
    void TearDown() override
    {
        wash_Reset();
        config_Block.rotorwash = savedWash;
        sky_WaterLevel = savedWater;
        for (int i = 0; i < WAKE_LIFE + 1; ++i)
            wake_Update();
    }
    uint32_t emitter(const GameMatrix& m, int32_t strength, Fixed16 ray = 30 * U)
    {
        const uint32_t h = wash_Register(&owner, 12 * U, 15 * U, strength);
        wash_Update(h, &owner, &m, ray, strength);
        return h;
    }
    dcb owner{}, other{};
    int32_t savedWash = 0;
    Fixed16 savedWater = 0;
};

TEST_F(Wash, only_the_owner_updates_its_emitter_and_a_handle_past_the_count_is_ignored)
{
    const uint32_t h = emitter(at(0, 0, 40 * U), 65536);
    EXPECT_EQ(h, 0x8000u);
    EXPECT_EQ(wash_Table()[0].reach, 45 * U);
    const GameMatrix moved = at(100 * U, 0, 40 * U);
    wash_Update(h, &other, &moved, 30 * U, 65536);
    EXPECT_EQ(wash_Table()[0].pos.x, 0);
    wash_Update(0x8001, &owner, &moved, 30 * U, 65536);
    EXPECT_EQ(wash_Count(), 1);
    EXPECT_EQ(wash_Table()[0].pos.x, 0);
    wash_Update(h, &owner, &moved, 30 * U, 65536);
    EXPECT_EQ(wash_Table()[0].pos.x, 100 * U);
    // Box: position +- (reach + ray length).
    EXPECT_EQ(wash_Table()[0].boxMin.x, 25 * U);
    EXPECT_EQ(wash_Table()[0].boxMax.z, 115 * U);
}

TEST_F(Wash, the_push_at_a_point_falls_from_the_axis_to_the_reach)
{
    emitter(at(0, 0, 40 * U), 65536);
    struct Case {
        GameVector point;
        uint32_t handle;
        int32_t strength;
        GameVector dir;
    };
    // Worked by hand: reach 45 units; 9 units off the axis: 65536 - 9 x 65536 / 45 = 52429,
    // direction 9 units x (2^32 / 9 units) >> 16 = 9 x 7281.
    const Case cases[] = {
        {{0, 0, 38 * U}, 0x8000, 65536, {0, 0, 0}},
        {{9 * U, 0, 38 * U}, 0x8000, 52429, {65529, 0, 0}},
        {{0, -9 * U, 20 * U}, 0x8000, 52429, {0, -65529, 0}},
        {{100, 0, 38 * U}, 0x8000, 65536, {1600, 0, 0}}, // the 16.16 sum of squares is 0: on the axis, o x 16
        {{45 * U, 0, 38 * U}, 0, -1, {7, 7, 7}},         // at the reach: none
    };
    for (const Case& c : cases) {
        int32_t s = -1;
        GameVector d{7, 7, 7};
        EXPECT_EQ(wash_ForceAtPoint(&c.point, &s, &d), c.handle) << c.point.x << "," << c.point.y;
        EXPECT_EQ(s, c.strength) << c.point.x << "," << c.point.y;
        EXPECT_EQ(d.x, c.dir.x);
        EXPECT_EQ(d.y, c.dir.y);
    }
}

TEST_F(Wash, strength_8191_is_invisible_to_every_query_and_8192_is_seen)
{
    const GameVector below{0, 0, 30 * U};
    for (const int32_t strength : {8191, 8192}) {
        wash_Reset();
        emitter(at(0, 0, 40 * U), strength);
        int32_t s = 0;
        GameVector d{};
        const bool seen = strength >= 8192;
        EXPECT_EQ(wash_ForceAtPoint(&below, &s, &d) != 0, seen) << strength;
        EXPECT_EQ(wash_FindEmitterAt(&below) != 0, seen) << strength;
        // Height test of the nearest search: (40 - 30) / 2 units within strength x range.
        EXPECT_EQ(wash_FindNearest(&below, 100 * U) != nullptr, seen) << strength;
    }
}

TEST_F(Wash, on_water_every_eighth_update_a_wake_forms_below_the_rotor)
{
    sky_WaterLevel = 2 * U;
    // Ten units over the water with a ray of 30: t = 1 - 10 / 30.
    emitter(at(21 * U, 33 * U, 12 * U), 65536);
    obj_WorldUpdateCounter = 1001;
    wash_Frame();
    EXPECT_EQ(wake_Count(), 0);
    obj_WorldUpdateCounter = 1008;
    wash_Update(0x8000, &owner, &wash_Table()[0].matrix, 30 * U, 65536);
    wash_Frame();
    ASSERT_EQ(wake_Count(), 1);
    EXPECT_EQ(wake_Table()[0].x, 20 * U);
    EXPECT_EQ(wake_Table()[0].y, 32 * U);
    EXPECT_NEAR(wake_Table()[0].strength, 2.0f / 3.0f, 1e-4f);
    // The setting off: no wake, no rays, though the queries still answer.
    config_Block.rotorwash = 0;
    obj_WorldUpdateCounter = 1016;
    wash_Update(0x8000, &owner, &wash_Table()[0].matrix, 30 * U, 65536);
    wash_Frame();
    EXPECT_EQ(wake_Count(), 1);
    const GameVector p{21 * U, 33 * U, 5 * U};
    int32_t s = 0;
    GameVector d{};
    EXPECT_NE(wash_ForceAtPoint(&p, &s, &d), 0u);
}

TEST_F(Wash, an_emitter_its_owner_left_dies_away)
{
    emitter(at(0, 0, 40 * U), 65536);
    obj_WorldUpdateCounter = 1016;
    wash_Frame();
    EXPECT_EQ(wash_Table()[0].strength, 32768);
    for (int i = 0; i < 3; ++i)
        wash_Frame();
    EXPECT_EQ(wash_Table()[0].strength, 4096);
    wash_Frame(); // inactive now: no longer halved
    EXPECT_EQ(wash_Table()[0].strength, 4096);
}

class WashEffects : public Wash {
protected:
    void SetUp() override
    {
        Wash::SetUp();
        part_Shutdown();
        part_Disabled = 0;
        part_Init(0);
        ASSERT_NE(part_Manager, nullptr);
        const std::string text = "[particledef]{ id = long; emit_dur = 100; }"
                                 "[effectdef]{ id = stockeffect; pdefs = long; }"
                                 "[effectdef]{ id = RwDust; pdefs = long; }"
                                 "[effectdef]{ id = RwWater; pdefs = long; }"
                                 "[effectdef]{ id = RwSand; pdefs = long; }";
        part_Manager->LoadMemory(text.data(), uint32_t(text.size()), "t.ptl");
        part_LoadStockEffects();
    }
    void TearDown() override
    {
        Wash::TearDown();
        part_Shutdown();
        part_Disabled = 0;
    }
};

TEST_F(WashEffects, rays_that_reach_no_ground_spawn_nothing_and_a_hit_on_water_keeps_the_spray)
{
    // No terrain: the ground is flat at 0. From 40 units a 30-unit ray never reaches it.
    emitter(at(0, 0, 40 * U), 4 * 65536);
    for (int i = 0; i < 8; ++i)
        wash_Frame();
    EXPECT_EQ(wash_Table()[0].effect, nullptr);
    EXPECT_EQ(wash_Table()[0].effectId, 0);
    // Water 25 units up: rays of 15 or more units hit it.
    sky_WaterLevel = 25 * U;
    for (int i = 0; i < 8 && !wash_Table()[0].effect; ++i)
        wash_Frame();
    EXPECT_NE(wash_Table()[0].effect, nullptr);
    EXPECT_EQ(wash_Table()[0].effectId, Effect_RwWater);
}

TEST_F(WashEffects, a_restart_that_kills_every_effect_leaves_no_record_pointing_at_one)
{
    sky_WaterLevel = 25 * U;
    emitter(at(0, 0, 40 * U), 4 * 65536);
    for (int i = 0; i < 8 && !wash_Table()[0].effect; ++i)
        wash_Frame();
    ASSERT_NE(wash_Table()[0].effect, nullptr);
    part_KillAll();
    EXPECT_EQ(wash_Table()[0].effect, nullptr);
    // The next hits spawn a new spray (the id is forgotten with the instance's end).
    obj_WorldUpdateCounter++;
    wash_Update(0x8000, &owner, &wash_Table()[0].matrix, 30 * U, 4 * 65536);
    for (int i = 0; i < 8 && !wash_Table()[0].effect; ++i)
        wash_Frame();
    EXPECT_NE(wash_Table()[0].effect, nullptr);
}

} // namespace

// The sample mission's helicopter: it stands on its pad near the player's
// start with the mission's loadout, the player boards it, and it lifts off
// and lands again under the pilot's commands.
#include "ai/heli/tests/heli_fixture.h"

#include "world/rounds/rider.h"

#include <gtest/gtest.h>

namespace {

using namespace helitest;

using SampleHeli = Heli;

TEST_F(SampleHeli, stands_near_the_start_loaded_and_flies_when_boarded)
{
    SampleSet set;
    sample_Heli(set);
    for (const SampleFile& f : set)
        dir.write(f.name, f.bytes);
    ASSERT_EQ(loadSampleMission(), 1);
    // As the mission start does: hit points from the items, then the class set-up.
    for (int32_t pool : {1, 2, 0})
        for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i)
            dcb_SetBaseHitPoints(&dcb_Pools.pool[pool][i]);
    bms_SetupAllDcbs();
    dcb* heli = nullptr;
    dcb* pool = dcb_Pools.pool[1];
    for (int32_t i = 0; pool && i < dcb_Pools.count[1]; ++i)
        if (pool[i].item && pool[i].itemDef && items_IsHelicopterName(pool[i].itemDef->name))
            heli = &pool[i];
    ASSERT_NE(heli, nullptr);
    // North-east of the start at (500, 500 south): within 20 units.
    EXPECT_NEAR(heli->pos.pos.x / 65536.0, 500.0, 20.0);
    EXPECT_NEAR(-heli->pos.pos.y / 65536.0, 500.0, 20.0);
    EXPECT_FALSE(heli->flags & DCB_DEAD);
    HeliState* s = state(heli);
    // "sample.ldo": Hydra pods in bay 1, Stingers in bay 2, Hellfires in bay 3, pods on two wing stations.
    EXPECT_EQ(s->stations[0], 0x43);
    EXPECT_EQ(s->stations[3], 0x21);
    EXPECT_EQ(s->stations[5], 0x15);
    EXPECT_EQ(s->stations[10], 0x43);
    EXPECT_EQ(s->stations[6], 0x43);
    EXPECT_TRUE(s->heliFlags & HELI_WINGS);
    EXPECT_EQ(s->cannonRounds, 500);

    dcb* body = make(ID_BODY, 0, 0, 0);
    ASSERT_NE(body, nullptr);
    body->hp = 100;
    obj_Player = body;
    ASSERT_EQ(rider_Attach(body, heli, 1), 1);
    EXPECT_EQ(heli_PlayerHeli(), heli);
    int32_t n = 0;
    for (; n < 8 * 62; ++n)
        update(heli); // the rotor spins up; it settles on the flat ground of the test
    const Fixed16 ground = heli->pos.pos.z;
    heli_PilotInput(254, 0, 0, 0, 0);
    for (; n < 16 * 62; ++n)
        update(heli);
    EXPECT_GT(heli->pos.pos.z - ground, 5 * U);
    for (int32_t i = 0; i < 4; ++i)
        heli_PilotInput(272, 0, 0, 0, 0);
    for (; n < 60 * 62 && !(s->heliFlags & HELI_LANDED); ++n)
        update(heli);
    ASSERT_TRUE(s->heliFlags & HELI_LANDED) << "airborne after " << n << " updates";
    EXPECT_EQ(heli->hp, heli->itemDef->hp);
}

} // namespace

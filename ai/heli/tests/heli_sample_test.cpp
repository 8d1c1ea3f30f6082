// The sample mission's helicopter: it stands on its pad near the player's
// start with the mission's loadout, the player boards it, and it lifts off
// and lands again under the pilot's commands.
#include "ai/heli/tests/heli_fixture.h"

#include "ai/core/ai.h"
#include "ai/heli/wingman.h"
#include "testsupport/sample_weapons.h"
#include "ui/input/input.h"
#include "world/objects/obj.h"
#include "world/rounds/rider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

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

class SampleWingman : public SampleHeli {
protected:
    void SetUp() override
    {
        SampleHeli::SetUp();
        SampleSet set;
        sample_Heli(set);
        sample_AiVeh(set);
        for (const SampleFile& f : set)
            dir.write(f.name, f.bytes);
        sample_LoadWeapons(dir);
        ASSERT_EQ(loadSampleMission(), 1);
        ai_Init();
        for (int32_t pool : {1, 2, 0})
            for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i)
                dcb_SetBaseHitPoints(&dcb_Pools.pool[pool][i]);
        bms_SetupAllDcbs();
        game_StartSettings.updateNumber = 0;
        std::memset(&cmd_InternalQueue, 0, sizeof cmd_InternalQueue);
    }
    void TearDown() override
    {
        wingman_Menu = {};
        input_Context = 0;
        std::memset(&cmd_InternalQueue, 0, sizeof cmd_InternalQueue);
        ai_Init();
        weapon_ClearDefs();
        ammodef_Free();
        SampleHeli::TearDown();
    }
    dcb* byItem(int32_t id)
    {
        for (int32_t i = 0; i < dcb_Pools.count[1]; ++i)
            if (dcb* o = &dcb_Pools.pool[1][i]; o->item && o->itemDef && o->itemDef->id == id)
                return o;
        return nullptr;
    }
    // The object pass of one game update, with the AI messages it delivers.
    static void pass()
    {
        ++game_StartSettings.updateNumber;
        obj_UpdateAll(game_StartSettings.updateNumber);
        ai_ProcessMessages();
    }
    // The menu's line as the keys give it: the helicopter's wingman command opens
    // the menu, the line queues its command and the input step runs it.
    static void order(int32_t line)
    {
        std::memset(&cmd_InternalQueue, 0, sizeof cmd_InternalQueue);
        heli_PilotInput(WINGMAN_OPEN_KEY, 0, 0, 0, 0);
        ASSERT_EQ(wingman_Menu.shown, 1);
        ASSERT_EQ(wingman_HandleKey(WINGMAN_FIRST_KEY + line - 1, 0, 0, 0, 0), 1);
        ASSERT_EQ(cmd_InternalQueue.count, 1u);
        cmd_Execute(static_cast<int32_t>(cmd_InternalQueue.slot[0].id), 0, 0, 0, 0);
        std::memset(&cmd_InternalQueue, 0, sizeof cmd_InternalQueue);
        ASSERT_EQ(ai_MessageCount(), 1) << "the order, a timed message";
        ai_ProcessMessages();
    }
};

TEST_F(SampleWingman, follows_the_player_and_attacks_the_locked_gunship_on_order)
{
    dcb* heli = byItem(2900);
    dcb* wing = byItem(2106);
    dcb* gunship = byItem(2100);
    ASSERT_TRUE(heli && wing && gunship);
    ASSERT_TRUE(wing->aiBlock && wing->aiBlock->wingman);
    EXPECT_EQ(wingman_Object(), wing);
    EXPECT_EQ(wing->aiBlock->state, AI_HELO_WINGMAN);
    dcb* body = make(ID_BODY, 0, 0, 0);
    ASSERT_NE(body, nullptr);
    body->hp = 100;
    obj_Player = body;
    ASSERT_EQ(rider_Attach(body, heli, 1), 1);
    EXPECT_EQ(wingman_IsAvailable(), 1);
    // Spun up, it lifts off and keeps near the player (it has no ground targets to take).
    int32_t n = 0;
    for (; n < 40 * 62 && wing->pos.pos.z < heli->pos.pos.z + 10 * U; ++n)
        pass();
    EXPECT_GT(wing->pos.pos.z, heli->pos.pos.z + 10 * U) << "still on the ground after " << n << " updates";
    EXPECT_EQ(wing->aiBlock->state, AI_HELO_WINGMAN);
    const int64_t apart =
        std::llabs(int64_t(wing->pos.pos.x) - heli->pos.pos.x) + std::llabs(int64_t(wing->pos.pos.y) - heli->pos.pos.y);
    EXPECT_LT(apart, 60 * U);
    // Line 6, attack my target, with the gunship locked.
    heli->aidata->target = gunship;
    order(6);
    EXPECT_EQ(wing->aiBlock->wingman->mode, 2);
    EXPECT_EQ(wing->aiBlock->orderedTarget, gunship);
    EXPECT_EQ(wingman_Menu.shown, 0);
    const int32_t rounds = wing->aiBlock->primaryLeft;
    bool engaged = false;
    for (n = 0; n < 60 * 62 && wing->aiBlock->primaryLeft == rounds; ++n) {
        pass();
        engaged = engaged || (wing->aiBlock->state == AI_HELO_COMBAT && wing->aiBlock->target == gunship);
    }
    EXPECT_TRUE(engaged) << "the ordered target is taken";
    EXPECT_LT(wing->aiBlock->primaryLeft, rounds) << "no round fired after " << n << " updates";
    // Line 2, return to base: it breaks off toward its home.
    order(2);
    EXPECT_EQ(wing->aiBlock->wingman->mode, 4);
    EXPECT_EQ(wing->aiBlock->orderedTarget, nullptr);
    EXPECT_EQ(wing->aiBlock->target, nullptr);
    for (n = 0; n < 64 && wing->aiBlock->state != AI_HELO_WINGMAN; ++n)
        pass();
    EXPECT_EQ(wing->aiBlock->state, AI_HELO_WINGMAN);
}

using SampleWeapons = SampleWingman;

TEST_F(SampleWeapons, the_cannon_aims_at_the_locked_jeep_and_fires_a_round)
{
    dcb* heli = byItem(2900);
    dcb* jeep = byItem(2000);
    ASSERT_TRUE(heli && jeep && heli->aidata);
    dcb* body = make(ID_BODY, 0, 0, 0);
    ASSERT_NE(body, nullptr);
    body->hp = 100;
    obj_Player = body;
    ASSERT_EQ(rider_Attach(body, heli, 1), 1);
    heli_SelectWeapon(1);
    heli->aidata->target = jeep;
    heli->aidata->flags |= 0x2; // locked
    Placement place{};
    dcb* target = nullptr;
    heli_GetLaunchPose(heli, 16, nullptr, &place, 0, &target);
    EXPECT_EQ(target, jeep);
    // The jeep stands still: no lead, the yaw is the bearing from the gun to the jeep.
    const double bearing = std::atan2(double(jeep->pos.pos.y) - place.pos.y, double(jeep->pos.pos.x) - place.pos.x);
    const double yaw = static_cast<int32_t>(place.ang[0]) * (M_PI / 2147483648.0);
    EXPECT_NEAR(std::remainder(yaw - bearing, 2 * M_PI), 0.0, 3.0 * M_PI / 180.0);
    const uint16_t rounds = state(heli)->cannonRounds;
    heli_LaunchFromStation(heli, 16, nullptr);
    EXPECT_EQ(state(heli)->cannonRounds, rounds - 1);
}

} // namespace

// A respawned client's weapons and rounds: the start rounds of the weapons it is
// given land in the carried counters that its weapons load from.
#include "foundation/files/file.h"
#include "net/netgame.h"
#include "net/server.h"
#include "testsupport/sample_weapons.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/items_writer.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/rounds/round.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/weapon.h"
#include "world/weapons/wpnslots.h"

#include <gtest/gtest.h>

namespace {

class StartRounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_Init();
        ASSERT_EQ(dcb_AllocPools(), 0);
        dir.write("items.def", dkitems_Build(dkitems_Sample(), 0));
        ASSERT_EQ(items_Load("items.def", 0), 1);
        world_Reset();
        sample_LoadWeapons(dir);
        server_Init();
        net_MultiplayerGame = 1;
        net_OwnsSimulation = 1;
        server_GameOver = 0;
        slot = &server_Slots[1];
        slot->inUse = 1;
        dcb t{};
        t.item = static_cast<uint32_t>(items_FindById(4999));
        t.itemDef = items_Get(static_cast<int32_t>(t.item));
        t.playerSlot = 1;
        t.flags = DCB_NETPLAYER;
        slot->player = dcb_Alloc(&t);
        ASSERT_NE(slot->player, nullptr);
    }
    void TearDown() override
    {
        server_Init();
        net_MultiplayerGame = 0;
        ammodef_Free();
        weapon_ClearDefs();
        world_Reset();
        items_Free();
        dcb_FreePools();
    }
    TempDir dir{"startrounds"};
    ClientSlot* slot = nullptr;
};

TEST_F(StartRounds, a_respawn_gives_the_rifle_its_start_rounds_in_the_clip_and_the_carried_counters)
{
    slot->carried[6] = 7; // what the last life left
    server_RespawnClient(slot, 0);
    const WeaponDef* rifle = weapon_FindDefByName("WPN_CAR15");
    ASSERT_NE(rifle, nullptr);
    const WeaponState& w = slot->weapons.slot[rifle->category * WEAPON_RANKS + rifle->rank];
    ASSERT_EQ(w.def, rifle);
    // "startrounds 90" and a clip of 30: 30 go into the clip, 60 stay carried.
    EXPECT_EQ(w.clipRounds, 30);
    EXPECT_EQ(slot->carried[6], 60);
    // The counters the weapons read are these.
    EXPECT_EQ(weapon_GetCarried(6, slot->player), 60);
}

int32_t g_spawnCalls = 0;
void countSpawn(dcb*) { ++g_spawnCalls; }

// A respawn puts the body's signatures back to its item type's and runs the type's spawn
// function where the host plays (a dedicated server leaves the bodies as they are).
TEST_F(StartRounds, a_respawn_restores_the_item_types_signatures_and_runs_its_spawn_function_where_the_host_plays)
{
    for (const int32_t hostPlays : {1, 0}) {
        ItemDef* d = slot->player->itemDef;
        d->heatSig = 77;
        d->radarSig = 33;
        d->init = countSpawn;
        slot->player->heatSig = 5; // a flare's worth
        slot->player->radarSig = 0;
        g_spawnCalls = 0;
        server_HostPlays = hostPlays;
        server_RespawnClient(slot, 0);
        EXPECT_EQ(slot->player->heatSig, 77) << hostPlays;
        EXPECT_EQ(slot->player->radarSig, 33) << hostPlays;
        EXPECT_EQ(g_spawnCalls, hostPlays) << hostPlays;
        d->init = nullptr;
    }
    server_HostPlays = 0;
}

// A recorded round is relayed under the net id it took in the world (the shooter's
// own id, forced while it is made), not under its slot in the round pool.
TEST_F(StartRounds, a_recorded_round_is_relayed_under_its_net_id)
{
    const int32_t ammo = ammodef_FindByName("556NATO");
    ASSERT_GE(ammo, 0);
    round_ResetAll(); // the only live round is the one recorded here
    ServerRoundRequest r{};
    r.shooter = slot->player;
    r.number = ammo;
    r.origin = slot->player->pos.pos;
    r.serial = 0x0345;
    server_RoundsRecorded = 0;
    net_ForcedRoundId = 0x0345;
    ASSERT_EQ(server_RecordRound(&r, r.shooter, 1, ammo, ammo, 0), 1);
    net_ForcedRoundId = NET_NO_FORCED_ROUND;
    const dcb* made = nullptr;
    for (int32_t i = 0; i < ROUND_SLOTS; ++i)
        if (round_IsLive(i))
            made = &round_GetSlots()[i];
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ammo, static_cast<uint32_t>(ammo));
    EXPECT_EQ(made->netId, 0x0345u);
    EXPECT_EQ(server_Rounds[0].roundId, 0x0345);
    server_RoundsRecorded = 0;
    round_ResetAll();
}

} // namespace

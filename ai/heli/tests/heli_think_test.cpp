// The player helicopter's think and set-up beside its flight: the missile
// warning with its automatic flares, the path points it passes, what a client
// tells the host at set-up, and the muzzle flash's texture frame.
#include "ai/heli/heli_pose.h"
#include "ai/heli/tests/heli_fixture.h"

#include "mission/events/event.h"
#include "mission/events/trigger.h"
#include "net/client.h"
#include "net/netgame.h"
#include "render/gsys/gsys.h"
#include "render/models/model.h"
#include "testsupport/models.h"
#include "tools/datakit/bms_writer.h"
#include "world/objects/bms.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace helitest;

constexpr int32_t ID_MODELLED = 2901;

// The test helicopter with a model of its own: the think starts only for a helicopter with one.
class HeliThink : public Heli {
protected:
    void SetUp() override
    {
        Heli::SetUp();
        items_Free();
        std::vector<DkItem> items = worldtest::testItems();
        items.push_back({"TALVEK",
                         {"id 102900", "type vehicle", "hp 640", "attrib: Aidata PlayerControl", "ai_function tlvk",
                          "move_function tlvk", "input_function pilot"}});
        items.push_back({"TALVEKM",
                         {"id 102901", "type vehicle", "graphic talvbox", "hp 640", "attrib: Aidata PlayerControl",
                          "ai_function tlvk", "move_function tlvk", "input_function pilot"}});
        dir.write("items.def", dkitems_Build(items, 0));
        ASSERT_EQ(items_Load("items.def", 0), 1);
        items_BindClassFunctions();
        model_Init(0);
        Dk3diModel m = testmodel_Triangle();
        Dk3diPoint low;
        low.name = "GEAR";
        low.pos[2] = -U; // a point a unit below the origin: the ground clearance
        m.points.push_back(low);
        dir.write("talvbox.3di", dk3di_Build(m));
        items_ResetPerMission();
        dcb_EnableItemType(items_FindById(ID_MODELLED));
        ASSERT_NE(items_Get(items_FindById(ID_MODELLED))->model, nullptr);
        trigger_ClearFacts();
    }
    void TearDown() override
    {
        trigger_ClearFacts();
        client_Reset();
        items_ResetPerMission();
        model_Shutdown();
        Heli::TearDown();
    }
    static void think(dcb* h) { heli_Event(h, 0, 0); }
};

TEST_F(HeliThink, an_incoming_missile_warns_for_31_updates_and_fires_two_flares_at_each_think)
{
    dcb* h = spawn(0, 0, 2);
    ASSERT_NE(h, nullptr);
    heli_WarnMissile(h);
    EXPECT_EQ(heli_Globals.missileWarning, 0) << "not the player's helicopter";
    board(h);
    heli_WarnMissile(nullptr);
    EXPECT_EQ(heli_Globals.missileWarning, 0);
    heli_WarnMissile(h);
    EXPECT_EQ(heli_Globals.missileWarning, 31);
}

TEST_F(HeliThink, the_warning_counts_down_by_the_think_delay_with_flare_pairs_more_than_12_updates_apart)
{
    dcb* h = make(ID_MODELLED, 0, 0, 2);
    ASSERT_NE(h, nullptr);
    h->hp = 640;
    bms_SetupDcb(h);
    heli_Init(h);
    board(h);
    obj_WorldUpdateCounter = 100;
    heli_WarnMissile(h);
    think(h);
    // 31 - 8; the first automatic flare time is now
    EXPECT_EQ(heli_Globals.missileWarning, 23);
    EXPECT_EQ(heli_Globals.firstFlare, 100u);
    EXPECT_EQ(heli_Globals.lastFlare, 100u);
    obj_WorldUpdateCounter = 112; // 12 updates on: not yet more than 12
    think(h);
    EXPECT_EQ(heli_Globals.lastFlare, 100u);
    EXPECT_EQ(heli_Globals.missileWarning, 15);
    obj_WorldUpdateCounter = 113;
    think(h);
    EXPECT_EQ(heli_Globals.lastFlare, 113u);
    EXPECT_EQ(heli_Globals.firstFlare, 100u);
    EXPECT_EQ(heli_Globals.missileWarning, 7);
    think(h); // not below 0; the first flare time goes with the warning
    EXPECT_EQ(heli_Globals.missileWarning, 0);
    EXPECT_EQ(heli_Globals.firstFlare, 0u);
}

TEST_F(HeliThink, path_points_count_only_within_the_markers_radius_by_max_plus_half_min)
{
    // The markers of radius 5.0 lie at (4, 3) and (4, 1) from the helicopter:
    // max + min / 2 is 5.5 for the first (outside) and 4.5 for the second (inside).
    DkBmsMission m;
    m.name = "Path";
    for (int32_t dy : {3, 1}) {
        DkBmsObject w;
        w.itemId = 6005;
        w.missionId = 10 + static_cast<uint32_t>(dy);
        w.x = 104 * U;
        w.y = (100 + dy) * U;
        w.radius = 5;
        m.markers.push_back(w);
    }
    m.paths.resize(2);
    m.paths[1].markers = {0, 1};
    DkBmsObject heli;
    heli.itemId = ID_MODELLED;
    heli.missionId = 7;
    heli.x = 100 * U;
    heli.y = 100 * U;
    heli.team = 1;
    heli.path = 1;
    m.items.push_back(heli);
    ASSERT_EQ(loadMission(m), 1);
    dcb* h = nullptr;
    for (int32_t i = 0; i < dcb_Pools.count[1]; ++i)
        if (dcb_Pools.pool[1][i].item == static_cast<uint32_t>(items_FindById(ID_MODELLED)))
            h = &dcb_Pools.pool[1][i];
    ASSERT_TRUE(h && h->aidata);
    ASSERT_TRUE(h->aidata->followPath);
    h->hp = 640;
    heli_Init(h);
    board(h);
    think(h);
    auto reached = [&](int32_t point) {
        const MissionTrigger group{0, 1, 7, h->group, 1, point, {}};
        return trigger_Evaluate(&group);
    };
    EXPECT_EQ(reached(0), 0);
    EXPECT_EQ(reached(1), 1);
    // The same point on a helicopter of another team counts nothing.
    trigger_ClearFacts();
    h->team = 3;
    think(h);
    EXPECT_EQ(reached(1), 0);
}

TEST_F(HeliThink, a_clients_own_helicopter_tells_the_host_its_loadout_and_hit_points_at_set_up)
{
    struct Row {
        int32_t owns, flies;
        size_t messages;
    };
    for (const Row r : {Row{0, 1, 2}, Row{1, 1, 0}, Row{0, 0, 0}}) {
        dcb* h = make(ID_HELI, 0, 0, 2);
        ASSERT_NE(h, nullptr);
        h->hp = 640;
        bms_SetupDcb(h);
        if (r.flies)
            board(h);
        net_MultiplayerGame = 1;
        net_OwnsSimulation = r.owns;
        net_LocalPlayerExists = 1;
        client_Reset();
        heli_Init(h);
        std::vector<const NetMsgEntry*> sent;
        for (int16_t e = client_Queue.sendList.first; e >= 0; e = client_Queue.entries[e].next)
            sent.push_back(&client_Queue.entries[e]);
        ASSERT_EQ(sent.size(), r.messages) << "owns " << r.owns << " flies " << r.flies;
        if (r.messages) {
            for (const NetMsgEntry* e : sent) {
                EXPECT_EQ(e->type, 10);
                EXPECT_TRUE(e->flags & 1) << "reliable";
            }
            // After the 5-byte header: the rounds and the 14 stations, then the hit points and damage flags.
            EXPECT_EQ(sent[0]->length, 5 + 2 + 14);
            ASSERT_EQ(sent[1]->length, 5 + 2 + 2);
            EXPECT_EQ(sent[1]->payload[5] | sent[1]->payload[6] << 8, 640);
            EXPECT_EQ(sent[1]->payload[7] | sent[1]->payload[8] << 8, 0);
        }
        obj_Player = nullptr;
        net_MultiplayerGame = 0;
        net_OwnsSimulation = 1;
        dcb_Free(h);
    }
}

TEST_F(HeliThink, the_muzzle_flash_frame_cycles_1_to_3_while_the_cannon_fires)
{
    dcb* h = spawn(0, 0, 2);
    ASSERT_NE(h, nullptr);
    struct Row {
        uint32_t update;
        bool fired;
        int32_t frame;
    };
    for (const Row r : {Row{8, true, 1}, Row{9, true, 1}, Row{10, true, 2}, Row{11, true, 3}, Row{11, false, 0}}) {
        obj_WorldUpdateCounter = r.update;
        h->classFlags = r.fired ? 0x800u : 0u;
        gsys_AnimFrames[1] = 7;
        heli_SetFlashFrame(h);
        EXPECT_EQ(gsys_AnimFrames[1], r.frame) << "update " << r.update;
    }
    gsys_ClearAnimFrames();
}

} // namespace

#pragma once
// The world of the guided-ordnance and target tests: the rounds fixture with
// item types for every ordnance class, their ammunition, and (on request) the
// sample terrain, which the line tests between objects need; everything flies
// 400 units up, above the highest ground of the sample map (256 units).
#include "terrain_fx/terrain/polytrn.h"
#include "testsupport/terrain_sample.h"
#include "ui/hud/hudtrack.h"
#include "world/classes/ordnance.h"
#include "world/objects/objclass.h"
#include "world/rounds/decoy.h"
#include "world/rounds/tests/rounds_fixture.h"
#include "world/view/target.h"

namespace ordtest {

constexpr int32_t U = 65536;
constexpr int32_t SKY = 400; // whole units

// Item ids as the game holds them ("id" of "items.def" less 100000).
enum : int32_t {
    ID_ROCKET = 5001,
    ID_STINGER = 5002,
    ID_HELLFIRE = 5003,
    ID_ARTY = 5004,
    ID_AFLARE = 5005,
    ID_GFLARE = 5006,
    ID_GRENADE = 5007,
    ID_HELI = 2900,
    ID_SOLDIER = 1002,
    ID_JEEP = 2901,
    ID_BUILDING = 3000,
};

inline std::vector<DkItem> items()
{
    std::vector<DkItem> v = worldtest::testItems();
    v.push_back({"ROCKET", {"id 105001", "type object", "ai_function rokt", "move_function rokt"}});
    v.push_back({"STINGER", {"id 105002", "type object", "attrib: Missile", "ai_function stng", "move_function stng"}});
    v.push_back(
        {"HELLFIRE", {"id 105003", "type object", "attrib: Missile", "ai_function hlfr", "move_function hlfr"}});
    v.push_back({"ARTY", {"id 105004", "type object", "ai_function arty", "move_function arty"}});
    v.push_back({"AFLARE", {"id 105005", "type object", "heatsig 30000", "ai_function aflr", "move_function aflr"}});
    v.push_back({"GFLARE", {"id 105006", "type object", "heatsig 300", "ai_function gflr", "move_function gflr"}});
    v.push_back({"GRENADE", {"id 105007", "type object", "ai_function nade", "move_function nade"}});
    v.push_back(
        {"HELI", {"id 102900", "type vehicle", "hp 300", "attrib: Aidata", "ai_function tlvk", "move_function tlvk"}});
    v.push_back({"SOLDIER", {"id 101002", "type person", "hp 100", "attrib: Aidata", "ai_function org0"}});
    v.push_back({"JEEP", {"id 102901", "type vehicle", "hp 200"}});
    return v;
}

// Ammunition indices in file order.
enum : int32_t { A_ROCKET = 1, A_STINGER, A_HELLFIRE, A_ARTY, A_ARTYRND, A_AFLARE, A_GFLARE, A_GRENADE, A_STILL };

class Ordnance : public roundtest::Rounds {
protected:
    void SetUp() override
    {
        Rounds::SetUp();
        items_Free();
        dir.write("items.def", dkitems_Build(items(), 0));
        ASSERT_EQ(items_Load("items.def", 0), 1);
        items_BindClassFunctions();
        world_Reset();
        loadAmmo({"ammo PLAIN",
                  "velocity 62",
                  "max_age 1",
                  "end", //
                  "ammo ROCKET",
                  "velocity 620",
                  "max_age 5",
                  "type_id 5001",
                  "end",
                  "ammo STINGER",
                  "velocity 620",
                  "max_age 20",
                  "type_id 5002",
                  "heat_det_range 1000",
                  "boresight_maxang 30",
                  "end", //
                  "ammo HELLFIRE",
                  "velocity 310",
                  "max_age 20",
                  "type_id 5003",
                  "turnrate_maxpit 1",
                  "turnrate_maxyaw 2",
                  "end", //
                  "ammo ARTY",
                  "velocity 0",
                  "max_age 20",
                  "arm_age 5",
                  "flag useownmove",
                  "type_id 5004",
                  "end",
                  "ammo ARTYRND",
                  "velocity 62",
                  "max_age 5",
                  "flag nocollide",
                  "end", //
                  "ammo AFLARE",
                  "velocity 0",
                  "max_age 10",
                  "flag useownmove",
                  "type_id 5005",
                  "end",
                  "ammo GFLARE",
                  "velocity 0",
                  "max_age 10",
                  "flag useownmove",
                  "type_id 5006",
                  "end",
                  "ammo GRENADE",
                  "velocity 310",
                  "max_age 0.1",
                  "drag 0.5",
                  "flag useownmove",
                  "type_id 5007",
                  "end", //
                  "ammo STILL",
                  "velocity 0",
                  "max_age 1",
                  "end"});
        net_AiSkill = 0;
        obj_WorldUpdateCounter = 1;
        hud_MissileWarning = 0;
        hud_ClearTracked();
    }
    void TearDown() override
    {
        polytrn_Free();
        net_MultiplayerGame = 0;
        net_OwnsSimulation = 1;
        game_StartSettings.debugOptions = 0;
        Rounds::TearDown();
    }
    void withTerrain() { ASSERT_TRUE(terrain_LoadSample(dir)); }
    // An object of the item at whole units (z above the ground), of a team.
    dcb* at(int32_t id, int32_t x, int32_t y, int32_t z = SKY, uint8_t team = 2)
    {
        dcb* o = make(id, x, y, z);
        EXPECT_NE(o, nullptr);
        if (o) {
            o->team = team;
            o->radius = U;
        }
        return o;
    }
    // Fires a round of the ammunition from (x, y, z) whole units, heading yaw, pitch.
    dcb* fire(int32_t ammo, dcb* shooter, int32_t x, int32_t y, int32_t z = SKY, BinAngle yaw = 0, BinAngle pitch = 0)
    {
        Placement p{{x * U, y * U, z * U}, {yaw, pitch, 0}};
        const int32_t slot = round_Fire(&p, shooter, ammo, ROUND_NO_SPREAD, 0);
        EXPECT_GE(slot, 0);
        return slot >= 0 ? round_GetSlots() + slot : nullptr;
    }
    // Runs the round passes: the world's update count goes on with them.
    static void updates(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) {
            ++game_StartSettings.updateNumber;
            ++obj_WorldUpdateCounter;
            round_UpdateAll();
        }
    }
};

} // namespace ordtest

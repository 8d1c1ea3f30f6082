#pragma once
// A helicopter of the test's own item on flat ground, with the player's body
// aboard when a test wants it, and everything the helicopter keeps reset.
#include "ai/heli/heli.h"
#include "ai/heli/heli_state.h"
#include "ai/heli/heliblock.h"
#include "foundation/math/fixmath.h"
#include "render/gsys/light.h"
#include "terrain_fx/effects/wash.h"
#include "terrain_fx/marks/shadow.h"
#include "terrain_fx/sky/sky.h"
#include "testsupport/mission.h"
#include "world/player/camera.h"
#include "world/player/player.h"

namespace helitest {

constexpr int32_t U = 65536;
constexpr int32_t ID_HELI = 2900;
constexpr int32_t ID_BODY = 4999;

class Heli : public worldtest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        math_InitSinTable();
        items_Free();
        std::vector<DkItem> items = worldtest::testItems();
        items.push_back({"TALVEK",
                         {"id 102900", "type vehicle", "hp 640", "attrib: Aidata PlayerControl", "ai_function tlvk",
                          "move_function tlvk", "input_function pilot"}});
        dir.write("items.def", dkitems_Build(items, 0));
        ASSERT_EQ(items_Load("items.def", 0), 1);
        items_BindClassFunctions();
        world_Reset();
        light_Reset();
        shadow_ResetCasters();
        wash_Reset();
        heli_ResetAll();
        heli_ResetParams();
        heliblock_Local = HeliFeedbackBlock{};
        sky_Env.waterLevel = -100 * U;
        for (int32_t& a : game_StartSettings.allow)
            a = 1;
        obj_WorldUpdateCounter = 1;
        player_State.flash[PLAYER_FLASH_A] = 0;
        camera_View = ViewCamera{};
        camera_View.mode = CAMERA_CHASE;
    }
    void TearDown() override
    {
        heli_ResetAll();
        World::TearDown();
    }
    // A helicopter set up as the mission's objects are, at whole units.
    dcb* spawn(int32_t x = 0, int32_t y = 0, int32_t z = 0)
    {
        dcb* h = make(ID_HELI, x, y, z);
        EXPECT_NE(h, nullptr);
        if (!h)
            return nullptr;
        h->hp = h->itemDef->hp;
        bms_SetupDcb(h);
        heli_Init(h);
        return h;
    }
    // The player's body aboard as the pilot.
    dcb* board(dcb* h)
    {
        dcb* body = make(ID_BODY, 0, 0, 0);
        EXPECT_NE(body, nullptr);
        body->hp = 100;
        obj_Player = body;
        body->used = h;
        h->user = body;
        return body;
    }
    // One game update of the helicopter: its update function, then the pass's counters.
    static void update(dcb* h, int32_t n = 1)
    {
        for (int32_t i = 0; i < n; ++i) {
            h->update(h);
            ++obj_WorldUpdateCounter;
        }
    }
    static HeliState* state(dcb* h) { return heli_State(h); }
};

} // namespace helitest

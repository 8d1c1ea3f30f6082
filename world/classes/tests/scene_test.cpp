// The sample mission as datakit writes it: a soldier boards the jeep's gun,
// fires it and leaves it; a bunker door opens and closes; a medical kit is
// taken and comes back. The host's handlers and the weapon state are driven
// directly (the player's input and the client-host round trip are not here).
#include <gtest/gtest.h>

#include "foundation/math/fixmath.h"
#include "foundation/platform/standin.h"
#include "net/client.h"
#include "net/netgame.h"
#include "net/server.h"
#include "render/models/model.h"
#include "testsupport/mission.h"
#include "tools/datakit/sample.h"
#include "world/classes/classfn.h"
#include "world/classes/mount.h"
#include "world/player/player.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/powerup.h"
#include "world/weapons/weapon.h"

namespace {

class SampleScene : public worldtest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        math_InitSinTable();
        client_Reset();
        server_Init();
        SampleSet set;
        sample_Session(set);
        for (const SampleFile& f : set)
            dir.write(f.name, f.bytes);
        ammodef_Load("ammo.def");
        weapon_ClearDefs();
        weapon_LoadDefs("weapon.def");
        ASSERT_EQ(loadSampleMission(), 1);
        for (int32_t pool : {1, 2, 0})
            for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i)
                dcb_SetBaseHitPoints(&dcb_Pools.pool[pool][i]);
        bms_SetupAllDcbs();
        powerup_FreeDefs();
        ASSERT_EQ(powerup_LoadDefs("powerup.def"), 0);
    }
    void TearDown() override
    {
        powerup_FreeDefs();
        weapon_ClearDefs();
        ammodef_Free();
        server_Shutdown();
        client_Shutdown();
        World::TearDown();
    }
    dcb* firstOf(int32_t pool, int32_t id)
    {
        for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i)
            if (dcb* o = &dcb_Pools.pool[pool][i]; o->item && o->itemDef && o->itemDef->id == id)
                return o;
        return nullptr;
    }
};

TEST_F(SampleScene, a_soldier_boards_the_jeep_s_gun_fires_it_and_leaves)
{
    dcb* jeep = firstOf(1, 2000);
    dcb* gun = firstOf(1, 2001);
    dcb* soldier = firstOf(0, 4200);
    ASSERT_NE(jeep, nullptr);
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(gun->parent, jeep);
    // The gun's init gave it the mounted weapon and its full store.
    WeaponState* w = ewep_GetWeaponSlot(gun);
    ASSERT_NE(w->def, nullptr);
    EXPECT_STREQ(w->def->name, "WPN_M60MOUNT");
    EXPECT_EQ(ewep_GetRounds(gun, 0), 200);

    // The soldier's client asks; the host links it for the slot whose player it is.
    ClientSlot& slot = server_Slots[1];
    slot.inUse = 1;
    slot.state = SLOT_IN_GAME;
    slot.player = soldier;
    const uint8_t ask[6] = {static_cast<uint8_t>(dcb_Index(soldier)),
                            static_cast<uint8_t>(dcb_Index(soldier) >> 8),
                            static_cast<uint8_t>(dcb_Index(gun)),
                            static_cast<uint8_t>(dcb_Index(gun) >> 8),
                            1,
                            2};
    mount_OnAttachRequest(&slot, ask, 6);
    ASSERT_EQ(soldier->used, gun);
    ASSERT_EQ(gun->user, soldier);
    EXPECT_EQ(w->owner, soldier);

    // The gun follows the jeep's hardpoint, aims with its user and fires.
    ewep_Event(gun, 0, 0);
    ewep_Update(gun);
    EXPECT_TRUE(gun->flags & DCB_STATIC);
    ASSERT_EQ(weapon_RequestFire(w), 1);
    for (int32_t i = 0; i < 8 && w->firstShot == 0; ++i)
        weapon_StepState(w);
    EXPECT_GT(w->firstShot, 0) << "the gun fired";
    for (int32_t i = 0; i < 10; ++i)
        ewep_Update(gun);
    EXPECT_NE(ewep_State(gun)->spin, 0) << "the barrel turns";

    // Leaving: the host releases and tells the clients.
    const uint8_t leave[6] = {ask[0], ask[1], ask[2], ask[3], 0, 2};
    mount_OnReleaseRequest(&slot, leave, 6);
    EXPECT_EQ(soldier->used, nullptr);
    EXPECT_EQ(gun->user, nullptr);
}

// The sample gun's "CAMERA" point, behind its breech (model x 0, up 0.55, back 0.35):
// a soldier working the gun looks from there, along the gun's heading.
TEST_F(SampleScene, a_soldier_on_the_jeep_s_gun_looks_from_its_camera_point)
{
    dcb* gun = firstOf(1, 2001);
    dcb* soldier = firstOf(0, 4200);
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(soldier, nullptr);
    SampleSet models;
    sample_Models(models);
    ModelRecord gunModel{};
    for (const SampleFile& f : models)
        if (f.name == "jeepgun.3di") {
            ASSERT_EQ(model_ReadMemory(&gunModel, f.bytes.data(), uint32_t(f.bytes.size())), 0);
        }
    ModelRecord* was = gun->model;
    gun->model = &gunModel;
    ewep_Init(gun);
    ASSERT_NE(ewep_State(gun)->cameraPoint, 0);
    gun->flags &= ~DCB_STATIC;
    gun->pos = {{100 * 65536, 200 * 65536, 30 * 65536}, {0x40000000u, 0, 0}}; // facing +y
    soldier->used = gun;
    Placement c{};
    ewep_CameraPlacement(&c, soldier);
    // Facing +y, the point 0.35 behind lies at y - 0.35; up 0.55.
    EXPECT_NEAR(c.pos.x / 65536.0, 100.0, 0.01);
    EXPECT_NEAR(c.pos.y / 65536.0, 200.0 - 0.35, 0.01);
    EXPECT_NEAR(c.pos.z / 65536.0, 30.0 + 0.55, 0.01);
    EXPECT_NEAR(static_cast<double>(c.ang[0]), static_cast<double>(0x40000000u), 0x100000);
    soldier->used = nullptr;
    gun->model = was;
    model_Free(&gunModel);
}

TEST_F(SampleScene, a_bunker_door_opens_when_touched_and_closes)
{
    dcb* bunker = firstOf(2, 3000);
    ASSERT_NE(bunker, nullptr);
    ASSERT_EQ(items_DoorCount, 2);
    DoorRecord& door = items_Doors[bunker->classArea[0]];
    ASSERT_EQ(door.building, bunker);
    EXPECT_EQ(door.state, 0u);
    // The touch starts the opening (the door event); the door step moves it: 1.5 s at 62 updates.
    door.state = 1;
    int32_t updates = 0;
    while (door.state == 1 && updates < 1000) {
        door_Step(&door);
        ++updates;
    }
    EXPECT_EQ(door.state, 2u);
    EXPECT_EQ(door.opening, 0x10000u);
    EXPECT_NEAR(updates, 93, 1);
    door.state = 3;
    updates = 0;
    while (door.state == 3 && updates < 1000) {
        door_Step(&door);
        ++updates;
    }
    EXPECT_EQ(door.state, 0u);
    EXPECT_EQ(door.opening, 0u);
    EXPECT_NEAR(updates, 93, 1);
}

TEST_F(SampleScene, a_medical_kit_is_taken_and_comes_back)
{
    dcb t{};
    t.item = static_cast<uint32_t>(items_FindById(8001));
    t.itemDef = items_Get(static_cast<int32_t>(t.item));
    ASSERT_NE(t.itemDef, nullptr);
    t.pos.pos = {496 * 65536, -503 * 65536, 0};
    t.playerSlot = -1;
    dcb* kit = dcb_Alloc(&t);
    ASSERT_NE(kit, nullptr);
    powerup_BindObjects();
    ASSERT_NE(powerup_Object(kit), nullptr);
    dcb* soldier = firstOf(0, 4200);
    ASSERT_NE(soldier, nullptr);
    soldier->hp = 10;
    powerup_Touch(soldier, kit);
    EXPECT_EQ(soldier->hp, 60) << "the kit's 50 hit points";
    EXPECT_EQ(kit->model, nullptr) << "hidden while it is away";
    // "respawn_time 30": 30 x 62 updates on the host.
    int32_t updates = 0;
    while (powerup_Object(kit)->countdown != -1 && updates < 5000) {
        powerup_Think(kit);
        ++updates;
    }
    EXPECT_EQ(updates, 30 * 62);
    EXPECT_EQ(kit->model, kit->itemDef->model);
}

TEST(SampleStart, the_player_start_becomes_the_body_of_the_chosen_class)
{
    class Start : public worldtest::World {
    public:
        void TestBody() override {}
        int32_t run(int32_t cls)
        {
            SetUp();
            game_StartSettings.charClass = cls;
            const int32_t ok = loadSampleMission();
            int32_t id = -1;
            for (int32_t i = 0; ok && i < dcb_Pools.count[0]; ++i)
                if (const dcb* o = &dcb_Pools.pool[0][i];
                    o->item && o->itemDef && o->itemDef->type == ITEM_PERSON && o->itemDef->id != 4200 &&
                    o->itemDef->id != 4201 && o->itemDef->id != 4202) { // the AI persons
                    id = o->itemDef->id;
                    EXPECT_EQ(o->charClass, cls);
                }
            TearDown();
            return id;
        }
    };
    Start s;
    EXPECT_EQ(s.run(0), 4999);
    EXPECT_EQ(s.run(1), 5000) << "the rifleman's body";
}

} // namespace

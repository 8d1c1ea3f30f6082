// The sample mission on the sample terrain: dropped and thrown objects fall,
// bounce while their counters last and come to rest on the hills; a soldier
// stands on the ground and on the bunker's floor.
#include "foundation/math/fixmath.h"
#include "render/models/model.h"
#include "terrain_fx/terrain/polytrn.h"
#include "testsupport/mission.h"
#include "tools/datakit/bms_writer.h"
#include "world/objects/obj_move.h"

#include <gtest/gtest.h>

using namespace worldtest;

namespace {

constexpr int32_t U = 65536;

class Scene : public World {
protected:
    void SetUp() override
    {
        World::SetUp();
        math_InitSinTable();
        polytrn_Free();
        SampleSet set;
        sample_Terrain(set);
        for (const SampleFile& f : set)
            dir.write(f.name, f.bytes);
        const DkBmsMission mission = dkbms_Sample();
        ASSERT_EQ(polytrn_ReadDef(mission.terrain.c_str(), "", mission.mapImage.c_str()), nullptr);
        polytrn_LoadMaps(&polytrn_Def, 1);
        ASSERT_EQ(loadSampleMission(), 1);
        // The sample bunker's model as the model reader makes it.
        SampleSet models;
        sample_Models(models);
        for (const SampleFile& f : models) {
            if (f.name == "bunker1.3di") {
                ASSERT_EQ(model_ReadMemory(&bunkerModel, f.bytes.data(), uint32_t(f.bytes.size())), 0);
            }
        }
        ASSERT_NE(bunkerModel.header.collision, nullptr);
        // Set on the ground with its collision radius, as the mission start places it.
        if (dcb* b = first(2, ITEM_BUILDING)) {
            b->model = &bunkerModel;
            b->radius = bunkerModel.header.radius + U / 4;
            b->pos.pos.z = polytrn_GetHeight(b->pos.pos.x, b->pos.pos.y);
        }
    }
    void TearDown() override
    {
        model_Free(&bunkerModel);
        polytrn_Free();
        World::TearDown();
    }
    ModelRecord bunkerModel{};
    dcb* first(int pool, uint32_t type)
    {
        for (int32_t i = 0; i < dcb_Pools.count[pool]; i++) {
            dcb* o = dcb_Pools.pool[pool] + i;
            if (o->item && o->itemDef && o->itemDef->type == type)
                return o;
        }
        return nullptr;
    }
    // Runs the object's update until it is no longer the fall step; the updates taken.
    int fall(dcb* o, int most, Fixed16* lowestAboveGround = nullptr, int* bounces = nullptr)
    {
        int n = 0;
        Fixed16 lowest = INT32_MAX;
        int8_t counter = obj_BounceCounter(o);
        while (o->update == obj_FallUpdate && n < most) {
            bool moving = o->velocity.x || o->velocity.y || o->velocity.z;
            o->update(o);
            game_StartSettings.playClock++;
            n++;
            lowest = std::min(lowest, o->pos.pos.z - polytrn_GetHeight(o->pos.pos.x, o->pos.pos.y));
            if (bounces && obj_BounceCounter(o) < counter)
                *bounces += counter - obj_BounceCounter(o);
            counter = obj_BounceCounter(o);
            if (!moving && !(o->velocity.x || o->velocity.y || o->velocity.z))
                break; // at rest
        }
        if (lowestAboveGround)
            *lowestAboveGround = lowest;
        return n;
    }
};

TEST_F(Scene, a_dropped_flag_falls_to_the_hillside_and_rests_there)
{
    dcb* soldier = first(0, ITEM_PERSON);
    dcb* flag = first(1, ITEM_OBJECT);
    ASSERT_TRUE(soldier && flag);
    // Up on a hill, two units above the ground.
    soldier->pos.pos = {300 * U, -140 * U, 0};
    Fixed16 ground = polytrn_GetHeight(soldier->pos.pos.x, soldier->pos.pos.y);
    ASSERT_GT(ground, 2 * U); // a hill, not the level 0
    soldier->pos.pos.z = ground + 2 * U;
    dcb_PickUpCarried(soldier, flag);
    dcb_DropCarried(soldier);
    ASSERT_EQ(flag->update, obj_FallUpdate);
    EXPECT_EQ(obj_BounceCounter(flag), 16);
    Fixed16 lowest;
    int n = fall(flag, 2000, &lowest);
    EXPECT_LT(n, 200);
    EXPECT_EQ(flag->pos.pos.z, polytrn_GetHeight(flag->pos.pos.x, flag->pos.pos.y));
    EXPECT_EQ(flag->velocity.x | flag->velocity.y | flag->velocity.z, 0);
    EXPECT_GE(lowest, 0); // never inside the hill
}

TEST_F(Scene, a_thrown_flag_flies_lands_on_the_terrain_and_stops)
{
    dcb* flag = first(1, ITEM_OBJECT);
    ASSERT_TRUE(flag);
    flag->pos.pos = {280 * U, -120 * U, 0};
    flag->pos.pos.z = polytrn_GetHeight(flag->pos.pos.x, flag->pos.pos.y) + 6 * U;
    flag->velocity = {U + U / 2, -U, U / 2};
    obj_BounceCounter(flag) = 16;
    flag->update = obj_FallUpdate;
    Fixed16 startX = flag->pos.pos.x;
    Fixed16 lowest;
    fall(flag, 2000, &lowest);
    EXPECT_GT(flag->pos.pos.x, startX + 2 * U);
    EXPECT_EQ(flag->pos.pos.z, polytrn_GetHeight(flag->pos.pos.x, flag->pos.pos.y));
    EXPECT_EQ(flag->velocity.x | flag->velocity.y | flag->velocity.z, 0);
    EXPECT_GE(lowest, 0);
}

TEST_F(Scene, a_flag_thrown_down_onto_the_bunker_floor_bounces_off_it)
{
    dcb* bunker = first(2, ITEM_BUILDING);
    dcb* flag = first(1, ITEM_OBJECT);
    ASSERT_TRUE(bunker && flag);
    flag->pos.pos = bunker->pos.pos;
    flag->pos.pos.z += U + U / 2;
    flag->velocity = {0, 0, -2 * U};
    obj_BounceCounter(flag) = 16;
    flag->update = obj_FallUpdate;
    obj_FallUpdate(flag);
    // The floor hull is met: one bounce used, the speed turned and slowed.
    EXPECT_EQ(obj_BounceCounter(flag), 15);
    EXPECT_NE(flag->velocity.z, -2 * U - 167);
    int bounces = 1;
    fall(flag, 3000, nullptr, &bounces);
    EXPECT_LE(bounces, 16);
    EXPECT_EQ(flag->velocity.x | flag->velocity.y | flag->velocity.z, 0);
}

TEST_F(Scene, a_soldier_stands_on_the_hills_and_on_the_bunker_floor)
{
    dcb* soldier = first(0, ITEM_PERSON);
    dcb* bunker = first(2, ITEM_BUILDING);
    ASSERT_TRUE(soldier && bunker);
    for (int k = 0; k < 8; k++) {
        soldier->pos.pos = {(250 + 17 * k) * U, (-100 - 11 * k) * U, 0};
        Fixed16 ground = polytrn_GetHeight(soldier->pos.pos.x, soldier->pos.pos.y);
        soldier->pos.pos.z = ground + U;
        soldier->nearList = nullptr;
        soldier->nearCount = 0;
        EXPECT_EQ(obj_Collide(soldier, U / 4, 2 * U), U) << k;
    }
    // Inside the bunker its floor (0.2 units thick) is the ground.
    dcb* nearList[1] = {bunker};
    soldier->nearList = nearList;
    soldier->nearCount = 1;
    soldier->pos.pos = bunker->pos.pos;
    soldier->pos.pos.z += U / 2;
    Fixed16 above = obj_Collide(soldier, U / 4, 2 * U);
    EXPECT_EQ(soldier->parent, bunker);
    EXPECT_LT(above, U / 2);
    soldier->nearList = nullptr;
    soldier->nearCount = 0;
}

} // namespace

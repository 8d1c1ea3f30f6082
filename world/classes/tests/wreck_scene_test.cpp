// The sample mission on its terrain: rounds of the sample rifle destroy the
// sample jeep, which dies as its death kind says (the AI vehicle's death step
// starts the wreck): its husk is shown, its two axles fly off and land, its
// death burst and fire start at the husk's points, and the wreck falls, bounces
// once and comes to rest with a blast.
#include <cmath>

#include "ai/core/ai.h"
#include "mission/session/game.h"
#include "render/models/model.h"
#include "terrain_fx/effects/debris.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/particles/partmgr.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/classes/wreck.h"
#include "world/rounds/impact.h"
#include "world/rounds/tests/rounds_fixture.h"

using namespace roundtest;

namespace {

class WreckScene : public Rounds {
protected:
    void SetUp() override
    {
        Rounds::SetUp();
        SampleSet set;
        sample_Terrain(set);
        sample_Session(set);
        for (const SampleFile& f : set)
            dir.write(f.name, f.bytes);
        const DkBmsMission mission = dkbms_Sample();
        ASSERT_EQ(polytrn_ReadDef(mission.terrain.c_str(), "", mission.mapImage.c_str()), nullptr);
        polytrn_LoadMaps(&polytrn_Def, 1);
        ASSERT_EQ(loadSampleMission(), 1);
        ammodef_Load("ammo.def");
        weapon_ClearDefs();
        weapon_LoadDefs("weapon.def");
        rifle = weapon_FindDefByName("WPN_CAR15");
        ASSERT_NE(rifle, nullptr);
        SampleSet models;
        sample_Models(models);
        for (const SampleFile& f : models) {
            if (f.name == "jeep01.3di") {
                ASSERT_EQ(model_ReadMemory(&jeepModel, f.bytes.data(), uint32_t(f.bytes.size())), 0);
            }
            if (f.name == "jeep01h.3di") {
                ASSERT_EQ(model_ReadMemory(&huskModel, f.bytes.data(), uint32_t(f.bytes.size())), 0);
            }
        }
        for (int32_t i = 0; i < dcb_Pools.count[1] && !jeep; i++)
            if (dcb* o = dcb_Pools.pool[1] + i; o->item && o->itemDef && o->itemDef->id == 2000)
                jeep = o;
        ASSERT_NE(jeep, nullptr);
        jeep->model = &jeepModel;
        jeep->huskModel = &huskModel;
        jeep->radius = jeepModel.header.radius + U / 4;
        dcb_SetStartHitPoints(jeep);
        jeep->pos.pos.z = polytrn_GetHeight(jeep->pos.pos.x, jeep->pos.pos.y);
        dcb_BuildMatrix(&jeep->matrix, jeep);
        shooter = make(4999, 0, 0, 0);
        ASSERT_NE(shooter, nullptr);
        shooter->model = nullptr;
        debris_Reset();
        part_Shutdown();
        part_Disabled = 0;
        part_Init(0);
        const std::string defs = sample_ParticleText();
        part_Manager->LoadMemory(defs.data(), uint32_t(defs.size()), "sample.ptl");
        part_Manager->ResolveAll();
    }
    void TearDown() override
    {
        part_Shutdown();
        debris_Reset();
        model_Free(&jeepModel);
        model_Free(&huskModel);
        polytrn_Free();
        Rounds::TearDown();
    }
    // A shot at the jeep's middle from that many units off, a unit above the ground,
    // along a line that neither the terrain nor a building blocks.
    bool clearShot(Placement* from, int32_t units = 25)
    {
        const GameVector target{jeep->pos.pos.x, jeep->pos.pos.y, jeep->pos.pos.z + 3 * U / 4};
        for (int k = 0; k < 16; k++) {
            const double a = k * 3.14159265358979 / 8;
            *from = Placement{};
            from->pos = {target.x - int32_t(std::cos(a) * units * U), target.y - int32_t(std::sin(a) * units * U),
                         target.z};
            bool clear = true;
            for (int s = 0; s <= 32 && clear; s++)
                clear = polytrn_GetHeight(from->pos.x + int32_t((int64_t(target.x) - from->pos.x) * s / 32),
                                          from->pos.y + int32_t((int64_t(target.y) - from->pos.y) * s / 32)) <
                    target.z - U / 4;
            RoundRay r = segment(from->pos, target);
            if (clear && ray_HitModels(dcb_Pools.pool[2], dcb_Pools.count[2], &r, 1) != 0) {
                from->ang[0] =
                    static_cast<BinAngle>(static_cast<uint32_t>(int64_t(std::llround(a * 683565275.5764316))));
                return true;
            }
        }
        return false;
    }
    const WeaponDef* rifle = nullptr;
    ModelRecord jeepModel{}, huskModel{};
    dcb *jeep = nullptr, *shooter = nullptr;
};

TEST_F(WreckScene, rifle_rounds_destroy_the_sample_jeep_and_leave_its_wreck)
{
    ASSERT_EQ(jeep->hp, 200);
    ASSERT_EQ(jeep->itemDef->unitType, 1);
    Placement from{};
    ASSERT_TRUE(clearShot(&from));
    // Rifle rounds of 34 against its 200 hit points: the sixth one takes the last.
    int32_t shots = 0;
    while (jeep->hp > 0 && shots < 10) {
        const int32_t slot = round_Fire(&from, shooter, rifle->roundType, ROUND_NO_SPREAD, 0);
        ASSERT_GE(slot, 0);
        for (int n = 0; n < 10 && round_IsLive(slot); n++)
            round_UpdateAll();
        EXPECT_EQ(round_GetLastHit()->hit, jeep);
        ++shots;
    }
    EXPECT_EQ(shots, 6);
    EXPECT_EQ(jeep->hp, 200 - 6 * 34);

    // The AI vehicle's death step.
    impact_ResetQueue();
    const Fixed16 ground = jeep->pos.pos.z;
    wreck_StartDeath(jeep, 0);
    EXPECT_EQ(jeep->flags & 0xCu, 0xCu) << "dead with its husk shown";
    EXPECT_EQ(dcb_GetModel(jeep), &huskModel);
    EXPECT_EQ(wreck_ThrownMask(jeep), 0x6u) << "both axles thrown";
    EXPECT_NE(wreck_Slot(jeep, WRECK_DEAD_SLOTS), nullptr) << "the death burst at the husk's Dead point";
    EXPECT_NE(wreck_Slot(jeep, WRECK_FIRE_SLOTS), nullptr) << "the fire at its Fire point";
    EXPECT_EQ(jeep->update, wreck_UpdateFalling);
    EXPECT_GE(part_Manager->LiveEffectCount(), 2);

    // The axles fly and land, each with its debris blast.
    int32_t landed = 0;
    for (int n = 0; n < 1500; n++) {
        impact_ResetQueue();
        debris_UpdateAll();
        for (int32_t i = 0; i < impact_QueueCount(); i++)
            landed += impact_QueuedEvent(i)->kind == 13;
    }
    EXPECT_EQ(landed, 2);

    // The wreck is thrown up, comes down, bounces once and rests on its husk's bottom.
    impact_ResetQueue();
    int32_t n = 0;
    Fixed16 highest = jeep->pos.pos.z;
    while (jeep->update && n++ < 1000) {
        jeep->update(jeep);
        highest = std::max(highest, jeep->pos.pos.z);
    }
    EXPECT_EQ(jeep->update, nullptr);
    EXPECT_GT(highest, ground);
    EXPECT_NEAR(jeep->pos.pos.z, polytrn_GetHeight(jeep->pos.pos.x, jeep->pos.pos.y), U / 2);
    int32_t blasts = 0;
    for (int32_t i = 0; i < impact_QueueCount(); i++)
        blasts += impact_QueuedEvent(i)->kind == 9 && impact_QueuedEvent(i)->owner == jeep;
    EXPECT_EQ(blasts, 1);
    EXPECT_EQ(wreck_Slot(jeep, WRECK_FIRE_SLOTS), nullptr) << "its fire stopped when it came to rest";
}

// One rocket of the sample launcher takes all of the jeep's 200 hit points; the jeep's
// own AI then finds it destroyed, and its death state makes the wreck.
TEST_F(WreckScene, a_rocket_destroys_the_sample_jeep_and_its_ai_makes_the_wreck)
{
    SampleSet ai;
    sample_Ai(ai);
    for (const SampleFile& f : ai)
        dir.write(f.name, f.bytes);
    ai_Init();
    bms_SetupDcb(jeep);
    if (jeep->itemDef->init)
        jeep->itemDef->init(jeep);
    ASSERT_NE(jeep->aiBlock, nullptr) << "the jeep drives by its profile";
    const WeaponDef* law = weapon_FindDefByName("WPN_LAW");
    ASSERT_NE(law, nullptr);
    // From 45 units: the rocket arms after 0.2 s (about 24 units), a dud before.
    Placement from{};
    ASSERT_TRUE(clearShot(&from, 45));
    impact_ResetQueue();
    const int32_t slot = round_Fire(&from, shooter, law->roundType, ROUND_NO_SPREAD, 0);
    ASSERT_GE(slot, 0);
    for (int n = 0; n < 40 && round_IsLive(slot); n++) {
        round_UpdateAll();
        impact_ProcessQueue();
    }
    EXPECT_FALSE(round_IsLive(slot));
    EXPECT_EQ(round_GetLastHit()->hit, jeep);
    EXPECT_LE(jeep->hp, 0);

    // The jeep's part of the object pass (its think event when its delay runs out, its
    // update, the delay counting down) and the AI's timed messages, once per update. Its
    // AI's next thinks take it to the death state.
    const uint32_t updates = game_StartSettings.updateNumber;
    int32_t n = 0;
    while (!(jeep->flags & DCB_HUSK) && n++ < 600) {
        ++game_StartSettings.updateNumber;
        if (jeep->thinkDelay <= 0 && jeep->event)
            jeep->event(jeep, OBJEV_THINK, 0);
        if (jeep->update)
            jeep->update(jeep);
        --jeep->thinkDelay;
        ai_ProcessMessages();
    }
    game_StartSettings.updateNumber = updates;
    ASSERT_TRUE(jeep->flags & DCB_HUSK) << "no wreck after " << n << " updates";
    EXPECT_TRUE(jeep->flags & DCB_DEAD);
    EXPECT_EQ(dcb_GetModel(jeep), &huskModel);
    EXPECT_EQ(wreck_ThrownMask(jeep), 0x6u) << "both axles thrown";
    EXPECT_NE(wreck_Slot(jeep, WRECK_FIRE_SLOTS), nullptr) << "the wreck burns";
    ai_Init();
}

} // namespace

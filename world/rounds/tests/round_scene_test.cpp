// The sample mission on its terrain: rounds of the sample rifle fired at the
// sample soldier from three ranges hit its bones, take its hit points and
// kill it; a round fired at the bunker stops at its wall; a round fired
// straight down meets the ground.
#include "foundation/math/fixmath.h"
#include "render/models/model.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/objects/person.h"
#include "world/rounds/tests/rounds_fixture.h"

#include <cmath>

using namespace roundtest;

namespace {

class RoundScene : public Rounds {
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
            if (f.name == "soldier1.3di") {
                ASSERT_EQ(model_ReadMemory(&soldierModel, f.bytes.data(), uint32_t(f.bytes.size())), 0);
            }
            if (f.name == "bunker1.3di") {
                ASSERT_EQ(model_ReadMemory(&bunkerModel, f.bytes.data(), uint32_t(f.bytes.size())), 0);
            }
        }
        ASSERT_NE(soldierModel.header.collision, nullptr);
        ASSERT_EQ(soldierModel.header.collision->nodeCount, 17); // one entry a skeleton node
        soldier = first(0, 4200);
        bunker = first(2, 3000);
        ASSERT_TRUE(soldier && bunker);
        soldier->model = &soldierModel;
        soldier->radius = soldierModel.header.radius; // its model's, as the object set-up gives it
        dcb_SetStartHitPoints(soldier);               // as the mission's object set-up gives them
        dcb_SetStartHitPoints(bunker);
        soldier->pos.pos.z = polytrn_GetHeight(soldier->pos.pos.x, soldier->pos.pos.y);
        bunker->model = &bunkerModel;
        bunker->radius = bunkerModel.header.radius + U / 4;
        bunker->pos.pos.z = polytrn_GetHeight(bunker->pos.pos.x, bunker->pos.pos.y);
        shooter = make(4999, 0, 0, 0);
        ASSERT_NE(shooter, nullptr);
        shooter->model = nullptr; // a bodiless shooter: nothing of it is tested
        shooter->team = 1;
    }
    void TearDown() override
    {
        model_Free(&soldierModel);
        model_Free(&bunkerModel);
        polytrn_Free();
        Rounds::TearDown();
    }
    dcb* first(int pool, int32_t id)
    {
        for (int32_t i = 0; i < dcb_Pools.count[pool]; i++) {
            dcb* o = dcb_Pools.pool[pool] + i;
            if (o->item && o->itemDef && o->itemDef->id == id)
                return o;
        }
        return nullptr;
    }
    // An origin at the range from the target point, on a heading whose line to
    // it clears the terrain and every other model: along the base heading or
    // against it first (a soldier shot from the front or the back has its arms
    // beside the line), then the others.
    bool lineTo(const GameVector& target, int32_t range, Placement* out, BinAngle base = 0)
    {
        const double b = static_cast<int32_t>(base) / 683565275.5764316, pi = 3.14159265358979;
        const double tries[] = {0, pi, pi / 8, -pi / 8, pi + pi / 8, pi - pi / 8, pi / 2, -pi / 2};
        for (double t : tries) {
            const double a = b + t;
            const GameVector from{target.x - int32_t(std::cos(a) * range * U),
                                  target.y - int32_t(std::sin(a) * range * U), target.z};
            bool clear = true;
            for (int s = 0; s <= 64 && clear; s++) {
                const int32_t x = from.x + int32_t((int64_t(target.x) - from.x) * s / 64);
                const int32_t y = from.y + int32_t((int64_t(target.y) - from.y) * s / 64);
                clear = polytrn_GetHeight(x, y) < target.z - U / 4;
            }
            RoundRay r = segment(from, target);
            for (int pool : {1, 2})
                if (clear && ray_HitModels(dcb_Pools.pool[pool], dcb_Pools.count[pool], &r, 1) == 0)
                    clear = false;
            if (!clear)
                continue;
            out->pos = from;
            out->ang[0] = static_cast<BinAngle>(static_cast<uint32_t>(int64_t(std::llround(a * 683565275.5764316))));
            out->ang[1] = out->ang[2] = 0;
            return true;
        }
        return false;
    }
    // Fires one rifle round and runs the round pass until it has ended; the updates taken.
    int shoot(const Placement& from)
    {
        const int32_t slot = round_Fire(&from, shooter, rifle->roundType, rifle, 0);
        EXPECT_GE(slot, 0);
        int n = 0;
        while (round_IsLive(slot) && n < 40) {
            round_UpdateAll();
            n++;
        }
        return n;
    }
    const WeaponDef* rifle = nullptr;
    ModelRecord soldierModel{}, bunkerModel{};
    dcb *soldier = nullptr, *bunker = nullptr, *shooter = nullptr;
};

TEST_F(RoundScene, rifle_rounds_from_three_ranges_hit_the_soldier_and_the_second_kills_it)
{
    // The chest: the spine's bone 1.3 units above the feet. "556NATO" does 34
    // against the soldier's armour of 10; it has 60 hit points.
    const GameVector chest{soldier->pos.pos.x, soldier->pos.pos.y, soldier->pos.pos.z + 0x14CCD};
    ASSERT_EQ(soldier->hp, 60);
    struct Shot {
        int32_t range;
        int16_t hpAfter;
        int updatesAtMost; // 920 units a second: 14.8 units an update
    };
    const Shot shots[] = {{60, 26, 5}, {30, -8, 3}};
    for (const Shot& s : shots) {
        Placement from;
        ASSERT_TRUE(lineTo(chest, s.range, &from, soldier->pos.ang[0])) << s.range;
        const int n = shoot(from);
        EXPECT_LE(n, s.updatesAtMost) << s.range;
        EXPECT_EQ(soldier->hp, s.hpAfter) << s.range;
        const LastHit* hit = round_GetLastHit();
        EXPECT_EQ(hit->hit, soldier) << s.range;
        EXPECT_EQ(hit->shooter, shooter);
        EXPECT_EQ(hit->damage, 34);
        EXPECT_EQ(hit->hitPart, 1) << s.range; // the spine
        EXPECT_EQ(soldier->lastAttacker, uint32_t(dcb_Index(shooter) + 1));
        if (s.hpAfter <= 0 && !(soldier->flags & DCB_DEAD)) {
            // Its next update finds no hit points left: it dies there.
            soldier->update(soldier);
            EXPECT_TRUE(soldier->flags & DCB_DEAD);
        }
    }
    // The killing round in the spine took the upper body with it (the spine and the
    // limbs it carries, 0x1FC): a third round at the chest meets no bone there.
    EXPECT_EQ(soldier->brokenParts & 0x1FEu, 0x1FEu);
    Placement from;
    ASSERT_TRUE(lineTo(chest, 10, &from, soldier->pos.ang[0]));
    shoot(from);
    EXPECT_EQ(soldier->hp, -8);
}

TEST_F(RoundScene, a_round_aimed_past_the_soldier_flies_on)
{
    const GameVector beside{soldier->pos.pos.x, soldier->pos.pos.y, soldier->pos.pos.z + 3 * U};
    Placement from;
    ASSERT_TRUE(lineTo(beside, 30, &from));
    const int32_t slot = round_Fire(&from, shooter, rifle->roundType, rifle, 0);
    for (int i = 0; i < 3; i++)
        round_UpdateAll();
    EXPECT_EQ(round_IsLive(slot), 1);
    EXPECT_EQ(soldier->hp, 60);
}

TEST_F(RoundScene, a_round_fired_at_the_bunker_stops_at_its_wall)
{
    // Toward the bunker's middle, 1.5 units up, from 20 units along its own -x:
    // the wall's outer face lies 3 units from the middle.
    Fixed22 s, c;
    math_SinCos(bunker->pos.ang[0], &s, &c);
    const GameVector mid{bunker->pos.pos.x, bunker->pos.pos.y, bunker->pos.pos.z + 3 * U / 2};
    Placement from{};
    from.pos = {mid.x - int32_t((int64_t(c) * 20 * U) >> 22), mid.y - int32_t((int64_t(s) * 20 * U) >> 22), mid.z};
    from.ang[0] = bunker->pos.ang[0];
    const int16_t before = bunker->hp;
    const int32_t slot = round_Fire(&from, shooter, rifle->roundType, rifle, 0);
    dcb* r = round_GetSlots() + slot;
    int n = 0;
    while (round_IsLive(slot) && n < 10) {
        round_UpdateAll();
        n++;
    }
    EXPECT_EQ(n, 2); // 17 units: in the second step
    EXPECT_EQ(round_GetLastHit()->hit, bunker);
    EXPECT_EQ(bunker->hp, before - 34);
    // Left 1/64 unit past the face, 17 units along.
    const int32_t along = math_ApproxDistance(&from.pos, &r->pos.pos);
    EXPECT_NEAR(along, 17 * U, U / 8);
}

TEST_F(RoundScene, a_round_fired_straight_down_close_to_the_ground_ends_on_its_first_update)
{
    const GameVector at{soldier->pos.pos.x + 8 * U, soldier->pos.pos.y + 8 * U, 0};
    Placement from{};
    from.pos = {at.x, at.y, polytrn_GetHeight(at.x, at.y) + 0x300}; // under 1/64 unit up
    from.ang[1] = 0xC0000000u;                                      // straight down
    const int32_t slot = round_Fire(&from, nullptr, rifle->roundType, nullptr, 0);
    round_UpdateAll();
    EXPECT_EQ(round_IsLive(slot), 0);
    EXPECT_EQ(round_GetLastHit()->hit, nullptr); // a terrain hit
    EXPECT_EQ(round_GetLastHit()->damage, 0);
    EXPECT_EQ(round_GetLastHit()->round, round_GetSlots() + slot);
}

} // namespace

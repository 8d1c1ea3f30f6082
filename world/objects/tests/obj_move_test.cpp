// Falling, bouncing, ground height, building contacts, body collision and line tests.
#include "world/objects/obj_move.h"

#include "foundation/math/fixmath.h"
#include "terrain_fx/sky/sky.h"
#include "testsupport/mission.h"
#include "world/objects/person.h"
#include "world/objects/ray.h"
#include "world/objects/tests/collision_models.h"
#include "world/player/player.h"
#include "world/weapons/ammodef.h"

#include <gtest/gtest.h>

using collide::U;
using namespace worldtest;

namespace {

class Move : public World {
protected:
    void SetUp() override
    {
        World::SetUp();
        math_InitSinTable();
        obj_PlayerContactBits = 0;
    }
    // An object of the item with that id, showing the model, with a radius.
    dcb* put(int32_t id, ModelRecord* model, int32_t x, int32_t y, int32_t z, Fixed16 radius = 8 * U)
    {
        dcb* o = make(id, x, y, z);
        EXPECT_NE(o, nullptr);
        o->model = model;
        o->radius = radius;
        return o;
    }
    void nearTo(dcb* o, std::vector<dcb*> list)
    {
        nearLists.push_back(std::move(list));
        o->nearList = nearLists.back().data();
        o->nearCount = int32_t(nearLists.back().size());
    }
    std::vector<std::vector<dcb*>> nearLists;
};

void keepUpdate(dcb*) {}

TEST_F(Move, a_falling_object_that_hits_nothing_damps_and_gains_down_speed_from_the_end_point)
{
    dcb* o = make(4130, 100, 100, 50);
    o->update = obj_FallUpdate;
    o->velocity = {U, -U / 2, 0};
    obj_FallUpdate(o);
    // A 1.118-unit step from the end point along its direction: the object
    // moves twice its velocity horizontally (length x direction >> 16 added to E).
    RaySegment s;
    GameVector a{100 * U, 100 * U, 50 * U}, e{101 * U, 99 * U + U / 2, 50 * U};
    ASSERT_EQ(ray_Init(&s, &a, &e), 0);
    EXPECT_EQ(o->pos.pos.x, e.x + int32_t((int64_t(s.length) * s.direction.x) >> 16));
    EXPECT_EQ(o->pos.pos.z, 50 * U);
    // 63/64 kept (rounded toward minus infinity), -167 in z.
    EXPECT_EQ(o->velocity.x, U - 1024);
    EXPECT_EQ(o->velocity.y, -U / 2 + 512);
    EXPECT_EQ(o->velocity.z, -167);
    EXPECT_TRUE(o->flags & DCB_MOVED);
}

TEST_F(Move, the_down_speed_never_passes_65535_an_update)
{
    dcb* o = make(4130, 0, 0, 900);
    o->velocity = {2 * U, 0, -65500};
    obj_FallUpdate(o);
    EXPECT_EQ(o->velocity.z, -65535);
    obj_FallUpdate(o);
    EXPECT_EQ(o->velocity.z, -65535);
}

TEST_F(Move, a_step_under_one_unit_moves_and_falls_without_object_tests)
{
    auto crate = collide::make("collision 1 box centre 0 0 0 size 2 2 2", 2);
    put(3001, &crate->rec, 3, 0, 3);
    dcb* o = make(4130, 3, 0, 3);
    obj_BounceCounter(o) = 16;
    o->velocity = {U / 2, 0, 0};
    obj_FallUpdate(o);
    EXPECT_EQ(o->pos.pos.x, 3 * U + U / 2);
    EXPECT_EQ(o->velocity.x, U / 2 - 512);
    EXPECT_EQ(o->velocity.z, -167);
    EXPECT_EQ(obj_BounceCounter(o), 16);
}

TEST_F(Move, an_object_below_the_ground_lands_on_it_and_stops)
{
    dcb* o = make(4130, 10, 10, 1);
    o->velocity = {0, 0, -2 * U};
    obj_FallUpdate(o);
    EXPECT_EQ(o->pos.pos.z, 0); // no terrain: the ground is at 0
    EXPECT_EQ(o->velocity.x | o->velocity.y | o->velocity.z, 0);
}

TEST_F(Move, a_resting_object_gets_its_items_update_back)
{
    dcb* o = make(4130, 0, 0, 0);
    o->update = obj_FallUpdate;
    o->itemDef->update = keepUpdate;
    obj_FallUpdate(o);
    EXPECT_EQ(o->update, keepUpdate);
    o->itemDef->update = nullptr;
}

TEST_F(Move, a_bouncing_object_turns_off_the_first_face_of_what_it_hits)
{
    auto crate = collide::make("collision 1 box centre 0 0 0 size 2 2 2", 2);
    put(3001, &crate->rec, 4, 0, 10)->pos.pos.x += U / 2;
    dcb* o = make(4130, 3, 0, 10);
    obj_BounceCounter(o) = 16;
    o->velocity = {2 * U, 0, 0};
    obj_FallUpdate(o);
    // The crate's polygon 0 faces -x: v - n (v.n) 1.37, then 0.9:
    // dot = -131072, k = dot x 89784 >> 16 = -179568, x = (131072 - 179568) x 58982 >> 16.
    EXPECT_EQ(o->velocity.x, -43647);
    EXPECT_EQ(obj_BounceCounter(o), 15);
}

TEST_F(Move, the_last_bounce_stops_the_object_and_gives_back_its_update)
{
    auto crate = collide::make("collision 1 box centre 0 0 0 size 2 2 2", 2);
    put(3001, &crate->rec, 4, 0, 10)->pos.pos.x += U / 2;
    dcb* o = make(4130, 3, 0, 10);
    o->update = obj_FallUpdate;
    obj_BounceCounter(o) = 1;
    o->velocity = {2 * U, 0, 0};
    obj_FallUpdate(o);
    EXPECT_EQ(obj_BounceCounter(o), 0);
    EXPECT_EQ(o->velocity.x | o->velocity.y | o->velocity.z, 0);
    EXPECT_EQ(o->update, o->itemDef->update);
}

TEST_F(Move, without_a_mesh_the_bounce_reverses_once)
{
    dcb other{};
    dcb* o = make(4130, 0, 0, 5);
    o->velocity = {100, -200, 300};
    obj_BounceOffModel(o, nullptr, &other);
    EXPECT_EQ(o->velocity.x, -100);
    EXPECT_EQ(o->velocity.y, 200);
    EXPECT_EQ(obj_BounceMarker(o), 1u);
    obj_BounceOffModel(o, nullptr, &other);
    EXPECT_EQ(o->velocity.x, -100);
}

TEST_F(Move, ground_height_takes_the_highest_floor_below_the_probe_top)
{
    // Floors with tops at 1 and 3 units.
    auto stack = collide::make("collision 1 box centre 0 0.9 0 size 6 0.2 6\n"
                               "collision 1 box centre 0 2.9 0 size 6 0.2 6",
                               6);
    dcb* floors = put(2000, &stack->rec, 0, 0, 0);
    const CollisionPart* c = stack->rec.header.collision;
    ASSERT_EQ(c->volumeCount, 2);
    const int32_t lowTop = c->volumes[0].box[5], highTop = c->volumes[1].box[5];
    dcb* p = make(1000, 0, 0, 5);
    nearTo(p, {floors});
    EXPECT_EQ(obj_GroundHeight(p, 0, 0, 0, U, 1), highTop);
    EXPECT_EQ(p->parent, floors);
    // From 2.25 with half-unit steps the upper floor is above the probe: the lower one.
    p->pos.pos.z = 2 * U + U / 4;
    EXPECT_EQ(obj_GroundHeight(p, 0, 0, 0, U / 2, 1), lowTop);
    // Only "Landable" items count when all is 0.
    p->pos.pos.z = 5 * U;
    EXPECT_EQ(obj_GroundHeight(p, 0, 0, 0, U, 0), 0);
    EXPECT_EQ(p->parent, nullptr);
}

TEST_F(Move, ground_slope_on_flat_ground_is_level)
{
    dcb* o = make(2000, 20, 20, 0);
    int32_t pitch = 1, roll = 1;
    EXPECT_EQ(obj_GroundSlope(o, &pitch, &roll, 1), 0);
    EXPECT_EQ(pitch, 0);
    EXPECT_EQ(roll, 0);
}

TEST_F(Move, ground_slope_keeps_the_pitch_within_ten_units)
{
    // A floor 30 units high in front of the object, none behind.
    auto wall = collide::make("collision 1 box centre 0 15 0 size 4 30 4", 40);
    dcb* step = put(2000, &wall->rec, 5, 0, 0, 40 * U);
    step->pos.pos.x = 5 * U + U / 2;
    dcb* o = make(2000, 0, 0, 0);
    nearTo(o, {step});
    o->pos.pos.z = 40 * U; // the probes start one unit above
    int32_t pitch, roll;
    obj_GroundSlope(o, &pitch, &roll, 1);
    EXPECT_EQ(pitch, 10 * U * 1024);
    EXPECT_EQ(roll, 0);
}

TEST_F(Move, a_point_in_a_room_piece_collects_the_buildings_room_value)
{
    // Room piece value 4: 4 XOR 6 = 2, the inside-a-building bit.
    auto house = collide::make("collision 8 value 4 box centre 0 1.5 0 size 6 3 6", 6);
    dcb* b = put(3000, &house->rec, 0, 0, 0);
    obj_RoomValues(b)[0] = 0xABCD;
    dcb* p = make(1000, 1, 1, 1);
    obj_Player = p;
    obj_BuildingContacts(p);
    EXPECT_EQ(p->contact[0], 0xABCDu);
    EXPECT_EQ(p->contact[1], 0u);
    EXPECT_TRUE(p->flags & DCB_ONBUILDING);
    EXPECT_EQ(obj_PlayerContactBits, 2u);
    // Outside, the contacts and the flag are cleared.
    p->pos.pos.x = 20 * U;
    obj_BuildingContacts(p);
    EXPECT_EQ(p->contact[0], 0u);
    EXPECT_FALSE(p->flags & DCB_ONBUILDING);
    EXPECT_EQ(obj_PlayerContactBits, 0u);
    uint32_t values[4];
    int32_t count = -1;
    GameVector in{0, 0, U};
    obj_BuildingContactAt(&in, values, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(values[0], 0xABCDu);
}

TEST_F(Move, a_solid_piece_pushes_a_sphere_out_along_the_nearest_face)
{
    auto block = collide::make("collision 2 box centre 0 1 0 size 2 2 2", 3);
    dcb* b = put(2000, &block->rec, 0, 0, 0);
    // A sphere of radius 0.5 centred 0.75 units inside the +x face (game x = model z).
    GameVector c{U / 4, 0, U};
    Fixed16 r = U / 2;
    GameVector push;
    uint32_t bits;
    EXPECT_EQ(obj_SpheresHitModel(&c, &r, 1, b, &push, &bits), 1);
    // Largest plane value: 0.25 - 1 - 0.5 = -1.25 units on the +x face.
    EXPECT_EQ(push.x, -(U + U / 4));
    EXPECT_EQ(push.y, 0);
    EXPECT_EQ(push.z, 0);
    EXPECT_EQ(bits, 0u);
}

struct PieceCase {
    int type;
    uint32_t bits;
    int32_t solid;
};
class PieceBits : public Move, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(PieceBits, each_piece_type_reports_its_contact_bit)
{
    const PieceCase& c = GetParam();
    auto m = collide::make("collision " + std::to_string(c.type) + " box centre 0 1 0 size 2 2 2", 3);
    dcb* b = put(2000, &m->rec, 0, 0, 0);
    GameVector centre{0, 0, U};
    Fixed16 r = U / 4;
    GameVector push;
    uint32_t bits = 99;
    EXPECT_EQ(obj_SpheresHitModel(&centre, &r, 1, b, &push, &bits), c.solid);
    EXPECT_EQ(bits, c.bits);
}

INSTANTIATE_TEST_SUITE_P(Types, PieceBits,
                         ::testing::Values(PieceCase{4, 0x1, 0}, PieceCase{6, 0x4, 0}, PieceCase{7, 0x8, 0},
                                           PieceCase{8, 0x10, 0}, PieceCase{9, 0x20, 0}, PieceCase{10, 0x200, 0},
                                           PieceCase{16, 0x100, 0}, PieceCase{17, 0x80, 0}, PieceCase{18, 0x40, 0},
                                           PieceCase{5, 0, 1}, PieceCase{1, 0, 1}, PieceCase{3, 0, 1}));

TEST_F(Move, a_network_player_touching_a_climbable_piece_climbs_an_ai_person_only_when_allowed)
{
    auto ladder = collide::make("collision 4 box centre 0 1.5 0 size 1 3 1", 3);
    dcb* l = put(2000, &ladder->rec, 0, 0, 0);
    dcb* player = make(1000, 0, 0, 0);
    dcb* ai = make(1000, 0, 0, 0);
    nearTo(player, {l});
    nearTo(ai, {l});
    player->flags |= DCB_NETPLAYER | OBJ_FALLING;
    ai->flags |= OBJ_FALLING;
    EXPECT_EQ(obj_Collide(player, U / 2, 2 * U), 0);
    EXPECT_TRUE(player->flags & OBJ_CLIMBING);
    EXPECT_FALSE(player->flags & OBJ_FALLING);
    obj_Collide(ai, U / 2, 2 * U);
    EXPECT_FALSE(ai->flags & OBJ_CLIMBING);
    EXPECT_TRUE(ai->flags & OBJ_FALLING);
    ai->aidata->flags |= 0x400;
    obj_Collide(ai, U / 2, 2 * U);
    EXPECT_TRUE(ai->flags & OBJ_CLIMBING);
}

TEST_F(Move, a_damage_zone_takes_hit_points_on_the_host)
{
    auto fire = collide::make("collision 17 box centre 0 1.5 0 size 2 3 2", 3);
    dcb* f = put(2000, &fire->rec, 0, 0, 0);
    dcb* p = make(1000, 0, 0, 0);
    nearTo(p, {f});
    p->hp = 100;
    int16_t hp = p->hp;
    obj_Collide(p, U / 2, 2 * U);
    EXPECT_EQ(p->hp, hp - 6);
    net_OwnsSimulation = 0;
    obj_Collide(p, U / 2, 2 * U);
    EXPECT_EQ(p->hp, hp - 6);
}

TEST_F(Move, persons_closer_than_one_unit_are_pushed_apart_but_never_off_the_player)
{
    dcb* a = make(1000, 10, 10, 0);
    dcb* b = make(1000, 10, 10, 0);
    b->pos.pos.x += U / 2;
    obj_Player = b;
    // a is pushed away from nobody: b is the player.
    obj_Collide(a, 0, 2 * U);
    EXPECT_EQ(a->pos.pos.x, 10 * U);
    // The player is pushed away from a by half the overlap: (1 - 0.5) / 2 along +x.
    obj_Collide(b, 0, 2 * U);
    EXPECT_EQ(b->pos.pos.x, 10 * U + U / 2 + U / 4);
    EXPECT_EQ(b->pos.pos.y, 10 * U);
}

TEST_F(Move, line_of_fire_is_too_far_at_800_units_and_blocked_by_a_building)
{
    auto house = collide::make("collision 2 box centre 0 2 0 size 6 4 6", 6);
    dcb* b = put(3000, &house->rec, 20, 0, 0);
    (void)b;
    dcb* shooter = make(1000, 0, 0, 0);
    dcb* target = make(1000, 40, 0, 0);
    GameVector from{0, 0, U}, to{40 * U, 0, U}, far{800 * U, 0, U}, beside{0, 20 * U, U};
    EXPECT_EQ(obj_LineOfFire(shooter, &from, target, &far), 0);
    int32_t r = obj_LineOfFire(shooter, &from, target, &to);
    // The house's face at x = 17 (its -x side).
    EXPECT_LT(r, 0);
    EXPECT_NEAR(-r, 17 * U, U / 8);
    GameVector to2{40 * U, 20 * U, U};
    EXPECT_EQ(obj_LineOfFire(shooter, &beside, target, &to2), 1);
    sky_WaterLevel = 2 * U;
    EXPECT_EQ(obj_LineOfFire(shooter, &beside, target, &to2), 2);
    sky_WaterLevel = 0;
}

struct CorridorCase {
    double blockY; // centre of a 2-unit hull beside the line along x at y = 0
    bool listed;   // in the person's near list
    int32_t clear;
};

TEST_F(Move, a_corridor_is_clear_only_when_no_near_object_stands_in_its_three_lines)
{
    // Radius 4: the side lines run one unit to the left and the right of the centre line.
    auto cube = collide::make("collision 1 box centre 0 0 0 size 2 2 2", 2);
    const CorridorCase cases[] = {
        {0.0, true, 0},  // across the centre line
        {1.8, true, 0},  // reaches y = 0.8..2.8: the left line only
        {-1.8, true, 0}, // the right line only
        {2.2, true, 1},  // y = 1.2..3.2: beside the corridor
        {0.0, false, 1}, // a building of pool 2 that is not near the person is not looked at
    };
    for (const CorridorCase& c : cases) {
        world_Reset();
        nearLists.clear();
        dcb* b = put(3000, &cube->rec, 10, 0, 0, 3 * U);
        b->pos.pos.y = static_cast<int32_t>(c.blockY * U);
        dcb* p = make(1000, 0, 0, 0);
        p->radius = 4 * U;
        nearTo(p, c.listed ? std::vector<dcb*>{b} : std::vector<dcb*>{});
        GameVector from{0, 0, 0}, to{20 * U, 0, 0};
        EXPECT_EQ(obj_PathClearForWidth(p, &from, &to), c.clear) << c.blockY << " listed " << c.listed;
    }
}

TEST_F(Move, a_corridor_of_no_horizontal_length_is_not_tested)
{
    dcb* p = make(1000, 0, 0, 0);
    GameVector from{5 * U, 5 * U, 0}, up{5 * U, 5 * U, 3 * U};
    EXPECT_EQ(obj_PathClearForWidth(p, &from, &up), 0);
}

TEST_F(Move, the_player_hit_by_a_flash_zone_gets_the_screen_and_world_flash)
{
    struct FlashCase {
        uint8_t physics;
        bool player;
        int32_t screen, world, decay;
    };
    const FlashCase cases[] = {
        {3, true, 255, 40960, 105},
        {3, false, 0, 0, 0}, // another person is only alerted
        {2, true, 0, 0, 0},  // another kill-zone kind
    };
    for (const FlashCase& c : cases) {
        dcb* p = make(1000, 0, 0, 0);
        dcb* other = make(1000, 5, 0, 0);
        obj_Player = p;
        player_State.flash[PLAYER_FLASH_SCREEN] = 0;
        sky_WorldFlash = sky_WorldFlashDecay = 0;
        AmmoDef ammo{};
        ammo.killZonePhysics = c.physics;
        dcb* hit = c.player ? p : other;
        obj_NoteHit(hit, &ammo);
        EXPECT_EQ(player_State.flash[PLAYER_FLASH_SCREEN], c.screen) << int(c.physics) << c.player;
        EXPECT_EQ(sky_WorldFlash, c.world) << int(c.physics) << c.player;
        EXPECT_EQ(sky_WorldFlashDecay, c.decay) << int(c.physics) << c.player;
        EXPECT_EQ(person_CoverTimer(hit), 2); // the timers rise either way
        obj_Player = nullptr;
    }
    obj_NoteHit(nullptr, nullptr); // no person: nothing
    sky_WorldFlash = sky_WorldFlashDecay = 0;
    player_State.flash[PLAYER_FLASH_SCREEN] = 0;
}

} // namespace

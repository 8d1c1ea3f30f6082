// Destruction by death kind, the thrown husk parts, falling and sinking wrecks,
// the debris pieces' flight, and riders at their seats.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "foundation/math/fixmath.h"
#include "net/netgame.h"
#include "net/server.h"
#include "platform/crt.h"
#include "render/models/model.h"
#include "render/models/model_point.h"
#include "terrain_fx/effects/debris.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/particles/partmgr.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "testsupport/mission.h"
#include "tools/datakit/dk3di.h"
#include "tools/datakit/dkmodel.h"
#include "world/classes/classfn.h"
#include "world/classes/wreck.h"
#include "world/objects/tests/collision_models.h"
#include "world/rounds/impact.h"
#include "world/rounds/rider.h"

namespace {

using collide::U;
using collide::Model;
using collide::parse;

// A hull of three nodes, its bottom at the node's base, with lower-case death points.
const char* const kHusk = "model husk kind M radius 2\nlod 0\n  material m colour 9 9 9\n"
                          "  node n0\n  box m centre 0 0.5 0 size 2 1 4\n"
                          "  node n1 parent n0\n  box m centre 0 0.3 1.5 size 2 0.6 0.6\n"
                          "  node n2 parent n0\n  box m centre 0 0.3 -1.5 size 2 0.6 0.6\n"
                          "point dead 0 1 0 node n0\n"
                          "collision 2 node n0 box centre 0 0.5 0 size 2 1 4\n"
                          "collision 2 node n1 box centre 0 0.3 1.5 size 2 0.6 0.6\n"
                          "collision 2 node n2 box centre 0 0.3 -1.5 size 2 0.6 0.6\n";
// A vehicle whose control seat is point 2, one unit ahead and half a unit up.
const char* const kCar = "model car kind M radius 2\nlod 0\n  material m colour 9 9 9\n"
                         "  node n0\n  box m centre 0 0.5 0 size 2 1 4\n"
                         "point attach 0 1 -1 node n0\npoint control 1 0.5 0 node n0\n"
                         "collision 2 node n0 box centre 0 0.5 0 size 2 1 4\n";

// The tests create these objects by the id without its leading 100000, so 109100 is made as 9100.
// The unit_type selects the row of the death table; type 3 has no row there and takes the
// fallback. The tower is driven by its move function, and the car is there for its PlayerControl
// attribute.
std::vector<DkItem> wreckItems()
{
    std::vector<DkItem> items = worldtest::testItems();
    const std::vector<DkItem> mine = {
        {"W_FALL",
         {"id 109100", "type vehicle", "unit_type 1", "husk_sub_part_types 1_CHUNK_M 2_CHUNK_M", "particledeath boom",
          "particlefire fire"}},
        {"W_ODD", {"id 109101", "type vehicle", "unit_type 3", "particledeath boom"}},
        {"W_SWAMP", {"id 109102", "type vehicle", "unit_type 5"}},
        {"W_BOAT", {"id 109103", "type vehicle", "unit_type 6"}},
        {"W_HALF", {"id 109104", "type vehicle", "unit_type 1", "husk_sub_part_types 1_WHEEL 2_WHEEL"}},
        {"W_CAR", {"id 109105", "type vehicle", "attrib: PlayerControl"}},
        {"W_TEN", {"id 109106", "type vehicle", "unit_type 10"}},
        {"W_SHIP", {"id 109107", "type vehicle", "unit_type 7"}},
        {"W_LIST", {"id 109108", "type vehicle", "unit_type 8"}},
        {"W_TOWER", {"id 109109", "type building", "husk_sub_parts 1", "particlefx boom", "move_function towr"}},
    };
    items.insert(items.end(), mine.begin(), mine.end());
    return items;
}

class Wrecks : public worldtest::World {
protected:
    // The item file must be written before it is loaded, and loaded before its class functions are
    // bound. The water level goes 100 units below zero, so a test runs over dry land unless it
    // raises the water. The two effect definitions carry the names that the items above refer to.
    void SetUp() override
    {
        World::SetUp();
        dir.write("items.def", dkitems_Build(wreckItems(), 0));
        ASSERT_EQ(items_Load("items.def", 0), 1);
        items_BindClassFunctions();
        world_Reset();
        math_InitSinTable();
        polytrn_Free();
        sky_WaterLevel = -100 * U;
        debris_Reset();
        impact_ResetQueue();
        server_Init();
        husk = parse(kHusk);
        part_Shutdown();
        part_Disabled = 0;
        part_Init(0);
        const std::string defs = "[particledef]{ id = flame; emit_dur = 100; } [effectdef]{ id = boom; pdefs = flame; }"
                                 "[effectdef]{ id = fire; pdefs = flame; }";
        part_Manager->LoadMemory(defs.data(), uint32_t(defs.size()), "t.ptl");
        part_Manager->ResolveAll();
    }
    // Thrown pieces point at the husk's model record, so the debris is reset before the husk is
    // released. The base fixture is torn down last because the objects belong to it.
    void TearDown() override
    {
        part_Shutdown();
        debris_Reset();
        sky_WaterLevel = 0;
        server_Shutdown();
        husk.reset();
        World::TearDown();
    }
    // The object only borrows the fixture's husk, so the record must outlive it. A plain make()
    // leaves the husk unset, which one test uses as the contrasting case.
    dcb* wreck(int32_t id, int32_t z = 10)
    {
        dcb* o = make(id, 0, 0, z);
        EXPECT_NE(o, nullptr);
        if (o)
            o->huskModel = &husk->rec;
        return o;
    }
    // Counts events without taking them off the queue. A null owner matches any event. The owner
    // matters for kind 9: a death queues one blast that names the object and, when the item has a
    // death effect and a husk, a second one that names nobody.
    int32_t queuedImpacts(int32_t kind, const dcb* owner = nullptr)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < impact_QueueCount(); ++i)
            n += impact_QueuedEvent(i)->kind == kind && (!owner || impact_QueuedEvent(i)->owner == owner);
        return n;
    }
    std::unique_ptr<Model> husk;
};

// The flags column holds the expected low four bits: 4 is dead and 8 is the husk shown, so 12 is
// both. Kind 5 has 4 alone, because a swamped boat keeps its ordinary model.
struct KindCase {
    const char* name;
    int32_t id;
    uint32_t flags;
    DcbProc update;
    bool thrownUp; // boats stay on the water
};
const KindCase kKinds[] = {
    {"kind_1_falls", 9100, 12, wreck_UpdateFalling, true},  {"kind_10_falls", 9106, 12, wreck_UpdateFalling, true},
    {"kind_5_swamps", 9102, 4, wreck_UpdateSwamped, false}, {"kind_6_sinks", 9103, 12, wreck_UpdateSinkingBoat, false},
    {"another_kind_only_shows", 9101, 12, nullptr, true},
};

// wreck_DefaultDeath adds at least 4096 of upward speed, and the two boat starts set it back to 0
// afterwards, which is what thrownUp tells apart. Kind 3 is in no row of the death table, so it
// ends with a null update but still counts as dead.
TEST_F(Wrecks, the_death_kind_gives_the_flags_and_the_wreck_motion)
{
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        world_Reset();
        impact_ResetQueue();
        dcb* o = wreck(c.id);
        o->update = reinterpret_cast<DcbProc>(&wreck_MovePiece); // anything: it is replaced
        o->tick = o->update;
        wreck_StartDeath(o, 0);
        EXPECT_EQ(o->flags & 0xFu, c.flags);
        EXPECT_EQ(o->update, c.update);
        EXPECT_EQ(o->tick, nullptr);
        EXPECT_EQ(wreck_Bounces(o), 1);
        if (c.thrownUp) {
            EXPECT_GE(o->velocity.z, 4096);
        } else {
            EXPECT_EQ(o->velocity.z, 0);
        }
        EXPECT_EQ(queuedImpacts(9, o), 1) << "the blast for the objects around it";
    }
}

// Bit n of the mask stands for husk node n. The three-node husk can lose nodes 1 and 2, which
// gives 2 + 4 = 6; node 0 is the hull itself and is never tried.
TEST_F(Wrecks, a_husk_throws_its_sub_parts_and_marks_them_thrown)
{
    dcb* o = wreck(9100);
    wreck_StartDeath(o, 0);
    EXPECT_EQ(wreck_ThrownMask(o), 0x6u);
    dcb* none = make(9100, 0, 0, 10); // no husk model: nothing thrown, its own update kept
    const DcbProc own = none->update;
    wreck_StartDeath(none, 0);
    EXPECT_EQ(wreck_ThrownMask(none), 0u);
    EXPECT_EQ(none->update, own);
}

// With 400 draws at one half the mean is 200 and the standard deviation 10, so both limits lie
// five deviations out and a failure by bad luck is very rare. Shifting the mask by one reads node
// 1. The pieces are reset in each pass so that they do not pile up.
TEST_F(Wrecks, a_part_type_with_chance_one_half_throws_its_node_about_half_the_time)
{
    int32_t thrown = 0;
    for (int i = 0; i < 400; ++i) {
        world_Reset();
        debris_Reset();
        dcb* o = wreck(9104);
        wreck_StartDeath(o, 0);
        thrown += (wreck_ThrownMask(o) >> 1) & 1u;
    }
    EXPECT_GT(thrown, 150);
    EXPECT_LT(thrown, 250);
}

// The queue is emptied after the start, so the single blast counted at the end is the one of the
// crash and not the one of the death.
TEST_F(Wrecks, a_falling_wreck_over_land_bounces_once_then_crashes_with_a_blast)
{
    dcb* o = wreck(9100, 10);
    wreck_StartDeath(o, 0);
    impact_ResetQueue();
    int32_t contacts = 0, n = 0;
    Fixed16 lastVz = o->velocity.z;
    while (o->update && n++ < 2000) {
        o->update(o);
        // On contact the update puts the wreck exactly at the ground, here 0, and on a bounce it
        // also reverses the speed. The speed from before the update therefore tells a real contact
        // from a wreck on its way up. One bounce and one crash make two.
        if (o->pos.pos.z == 0 && (lastVz < 0))
            ++contacts;
        lastVz = o->velocity.z;
    }
    EXPECT_EQ(o->update, nullptr);
    EXPECT_EQ(contacts, 2);
    EXPECT_EQ(o->pos.pos.z, 0) << "the husk's bottom is at its base";
    EXPECT_EQ(queuedImpacts(9, o), 1);
}

// The item names a death and a fire effect, but the husk has only the one dead point, so a single
// effect is live. Raising the water to 20 units puts that point, at about 11 units, below the
// surface.
TEST_F(Wrecks, a_quiet_start_shows_no_death_effects_and_a_loud_one_uses_the_lower_case_points)
{
    dcb* quiet = wreck(9100);
    wreck_StartDeath(quiet, WRECK_QUIET);
    for (int32_t s = 0; s < WRECK_SLOT_COUNT; ++s)
        EXPECT_EQ(wreck_Slot(quiet, s), nullptr);
    EXPECT_EQ(part_Manager->LiveEffectCount(), 0);

    dcb* loud = wreck(9100);
    wreck_StartDeath(loud, 0);
    EXPECT_NE(wreck_Slot(loud, WRECK_DEAD_SLOTS), nullptr) << "\"dead\" is a \"Dead\" point";
    EXPECT_EQ(wreck_Slot(loud, WRECK_DEAD_SLOTS + 1), nullptr);
    EXPECT_EQ(part_Manager->LiveEffectCount(), 1);
    // The point follows the wreck; below the water level its effect stops.
    sky_WaterLevel = 20 * U;
    wreck_UpdateEmitters(loud);
    EXPECT_EQ(wreck_Slot(loud, WRECK_DEAD_SLOTS), nullptr);
}

// Nothing in this test writes the slot. Ending the effects reaches wreck_OnEffectEnded, whose key
// leads back to the slot; without that the slot would keep a handle to an effect that no longer
// exists.
TEST_F(Wrecks, an_ended_effect_clears_its_slot)
{
    dcb* o = wreck(9100);
    wreck_StartDeath(o, 0);
    ASSERT_NE(wreck_Slot(o, WRECK_DEAD_SLOTS), nullptr);
    part_KillAll();
    EXPECT_EQ(wreck_Slot(o, WRECK_DEAD_SLOTS), nullptr);
}

// Deep means more than 10 units of water above the ground, which is at 0 here: with 5 units the
// boat settles, with 50 it goes down until it is removed. The swamped kind makes no such
// distinction and would pass through the bottom at either depth.
TEST_F(Wrecks, a_boat_in_shallow_water_settles_on_the_bottom_and_one_in_deep_water_goes)
{
    struct Case {
        const char* name;
        int32_t id;
        Fixed16 water;
        bool stays;
    };
    for (const Case& c : {Case{"shallow_boat", 9103, 5 * U, true}, Case{"deep_boat", 9103, 50 * U, false},
                          Case{"deep_swamped", 9102, 50 * U, false}}) {
        SCOPED_TRACE(c.name);
        world_Reset();
        sky_WaterLevel = c.water;
        // One unit below the surface: 5 units of water give a height of 4, and 50 give 49.
        dcb* o = wreck(c.id, c.water / U - 1);
        wreck_StartDeath(o, 0);
        // Half a unit per update of drift, set after the start so that the start cannot change it.
        // The sinking begins only when this drift has died out, so the loop runs through both
        // stages.
        o->velocity = {0x8000, 0, 0};
        int n = 0;
        while (o->item && o->update && n++ < 20000)
            o->update(o);
        if (c.stays) {
            EXPECT_NE(o->item, 0u);
            EXPECT_EQ(o->update, nullptr);
            EXPECT_EQ(o->pos.pos.z, 0);
        } else {
            EXPECT_EQ(o->item, 0u) << "removed once 25 units below the ground";
        }
    }
}

// The update counter must advance with every call, because the alarms, the deck smoke and the
// bubbles are timed by it. Counter and destroy time start equal so that the delays count from 0. A
// ship is removed when its origin plus the husk radius is below the ground, not at the boat's 25
// units.
TEST_F(Wrecks, a_ship_sinks_out_of_sight_in_deep_water_and_rests_on_the_bottom_in_shallow_water)
{
    struct Case {
        const char* name;
        Fixed16 water;
        bool stays;
    };
    for (const Case& c : {Case{"deep", 50 * U, false}, Case{"shallow", 5 * U, true}}) {
        SCOPED_TRACE(c.name);
        world_Reset();
        sky_WaterLevel = c.water;
        game_StartSettings.updateNumber = 1000;
        dcb* o = wreck(9107, c.water / U - 1);
        o->destroyTime = 1000;
        wreck_StartDeath(o, 0);
        EXPECT_NE(wreck_TargetRoll(o), 0);
        o->velocity = {0x8000, 0, 0};
        int n = 0;
        while (o->item && o->update && n++ < 20000) {
            ++game_StartSettings.updateNumber;
            o->update(o);
        }
        if (c.stays) {
            EXPECT_NE(o->item, 0u);
            EXPECT_EQ(o->update, nullptr);
            EXPECT_EQ(o->pos.pos.z, 0);
        } else {
            EXPECT_EQ(o->item, 0u) << "removed once its top is below the ground";
        }
    }
    game_StartSettings.updateNumber = 0;
}

TEST_F(Wrecks, a_listing_ship_burns_and_comes_to_rest_at_its_list)
{
    sky_WaterLevel = 50 * U;
    dcb* o = wreck(9108, 49);
    wreck_StartDeath(o, 0);
    const int32_t target = wreck_TargetRoll(o);
    // 11930464 is one degree of a 32-bit binary angle, 2^32 / 360, so the list lies between 35 and
    // 55 degrees. The parity of the update counter chooses the side, hence the absolute values.
    EXPECT_GE(std::abs(static_cast<int64_t>(target)), 35 * 11930464LL);
    EXPECT_LE(std::abs(static_cast<int64_t>(target)), 55 * 11930464LL + 1);
    int n = 0;
    while (o->update && n++ < 40000) {
        ++game_StartSettings.updateNumber;
        o->update(o);
    }
    EXPECT_EQ(o->update, nullptr);
    EXPECT_NE(o->item, 0u);
    EXPECT_EQ(wreck_TargetRoll(o), 0);
    const int64_t roll = static_cast<int32_t>(o->pos.ang[2]);
    // The roll ends on the first step that reaches or passes the target, so it may overshoot by
    // less than one step. The target is 0 by then, which is why its value was saved before the
    // loop.
    EXPECT_GE(std::abs(roll), std::abs(static_cast<int64_t>(target)));
    EXPECT_EQ(o->pos.ang[1], 0u) << "a listing ship does not go down by the nose";
    game_StartSettings.updateNumber = 0;
}

// In 0x30001, bits 16 and 17 put effects at the centre and one spacing ahead, and bit 0 puts one a
// spacing behind: three in all. A mask of 0 spawns nothing.
TEST_F(Wrecks, a_hull_row_puts_an_effect_at_each_bit_ahead_and_behind)
{
    dcb* o = wreck(9108, 0);
    const int32_t before = part_Manager->LiveEffectCount();
    wreck_SpawnHullRow(o, "boom", U, 0x30001, 0);
    EXPECT_EQ(part_Manager->LiveEffectCount(), before + 3);
    wreck_SpawnHullRow(o, "boom", U, 0, 0);
    EXPECT_EQ(part_Manager->LiveEffectCount(), before + 3);
}

TEST_F(Wrecks, a_tower_10_units_high_is_laid_down_and_its_dust_runs_along_it_to_the_base)
{
    auto tower = parse("model tower kind M radius 6\nlod 0\n  material m colour 9 9 9\n"
                       "  node n0\n  box m centre 0 5 0 size 1 10 1\n"
                       "collision 2 node n0 box centre 0 5 0 size 1 10 1\n");
    dcb* t = make(9109, 0, 0, 0);
    ASSERT_EQ(t->update, item_TowerFallUpdate);
    t->model = &tower->rec;
    // The pitch set below is 92.8 degrees, so the top of the 10-unit tower is at 0.25 - 10 *
    // sin(2.8 degrees), about -0.24 units. That is under the ground at 0, and this one update must
    // end the fall.
    t->pos.pos.z = 0x4000;      // its base on the ground
    t->pos.ang[1] = 0x42000000; // just past lying flat: the top is under the ground
    const int32_t before = part_Manager->LiveEffectCount();
    t->update(t);
    EXPECT_EQ(t->update, item_TowerDustUpdate);
    EXPECT_EQ(t->tick, nullptr);
    // The base's and the top's effect, then along it at 5 and 1 units.
    EXPECT_EQ(part_Manager->LiveEffectCount(), before + 4);
    // Once the tower lies, these two spin fields are read as distances and not as angles: the 10
    // units are its height.
    EXPECT_EQ(static_cast<int32_t>(t->spin[1]), 5 * U);
    EXPECT_EQ(static_cast<int32_t>(t->spin[0]), 10 * U);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(t->update, item_TowerDustUpdate) << i;
        t->update(t);
    }
    EXPECT_EQ(part_Manager->LiveEffectCount(), before + 7) << "at 5 and 9 units, then the base";
    EXPECT_EQ(t->update, nullptr);
}

TEST_F(Wrecks, bounces_are_the_maximum_byte_s_draw_and_a_maximum_of_0_divides_nothing)
{
    EXPECT_EQ(wreck_PieceBounces(0), 1);
    EXPECT_EQ(wreck_PieceBounces(1), 1);
    EXPECT_EQ(wreck_PieceBounces(256), 1) << "the byte of 256 is 0";
    // The floor is an eighth of the maximum, rounded down: 48 gives 6 and 255 gives 31. Draws from
    // 255 can exceed what a signed byte holds, so they are cut off at 127.
    for (int i = 0; i < 200; ++i) {
        const int8_t b = wreck_PieceBounces(48);
        EXPECT_GE(b, 6);
        EXPECT_LE(b, 48);
        const int8_t big = wreck_PieceBounces(255);
        EXPECT_GE(big, 31);
        EXPECT_LE(big, 127) << "kept in the piece's signed byte";
    }
}

// The value-initialised type names no effects, so spawn makes none and the tests see only motion
// and impacts. An elasticity of 0.5 sends a piece back up at half the speed it fell with.
DebrisPartType testType(int32_t bounces, uint8_t flags)
{
    DebrisPartType t{};
    t.chance = 1.0f;
    t.maxBounces = bounces;
    t.elasticity = 0.5f;
    t.flags = flags;
    return t;
}

TEST_F(Wrecks, a_piece_bounces_its_count_then_lands_and_is_cleared_unless_it_keeps_on_the_ground)
{
    for (uint8_t keep : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(keep));
        impact_ResetQueue();
        const DebrisPartType t = testType(2, keep);
        DebrisPiece* p = debris_AllocPiece();
        p->type = &t;
        p->model = &husk->rec;
        p->place.pos = {0, 0, 5 * U};
        p->vel = {U / 8, 0, U / 2};
        p->spin[0] = 0x1000000;
        p->bounces = 2;
        p->flags = keep;
        p->update = wreck_UpdatePiece;
        int32_t bounces = 0, n = 0;
        while (p->update && n++ < 5000) {
            const int8_t before = p->bounces;
            p->update(p);
            // Only a bounce lowers the count. The landing comes on the third contact, when the
            // count is already 0, so clearing the whole piece then cannot add a false bounce.
            bounces += p->bounces < before;
        }
        EXPECT_EQ(bounces, 2);
        EXPECT_EQ(queuedImpacts(13), 1);
        if (keep) {
            EXPECT_EQ(p->model, &husk->rec);
            EXPECT_EQ(p->vel.x, 0);
            EXPECT_EQ(p->spin[0], 0u);
            // The update treats the terrain height plus 1/64 unit as the ground, so a kept piece
            // rests just above 0.
            EXPECT_EQ(p->place.pos.z, U / 64);
        } else {
            EXPECT_EQ(p->model, nullptr);
        }
    }
}

TEST_F(Wrecks, a_piece_that_falls_into_the_water_sinks_and_is_cleared_on_the_bottom)
{
    sky_WaterLevel = 2 * U;
    const DebrisPartType t = testType(3, 0);
    DebrisPiece* p = debris_AllocPiece();
    p->type = &t;
    p->model = &husk->rec;
    p->place.pos = {0, 0, 4 * U};
    p->update = wreck_UpdatePiece;
    int n = 0;
    // From rest at 4 units the piece gains 334 per update and is below the 2-unit surface after 28
    // updates; from there it sinks a sixteenth of a unit per update. Its height is read before the
    // call because the update chooses the motion by the height it starts from.
    while (p->update && n++ < 2000) {
        const bool under = p->place.pos.z < 2 * U;
        p->update(p);
        // Clearing the piece zeroes its speed as well, so the speed is checked only while it still
        // has a model.
        if (p->model && under) {
            EXPECT_EQ(p->vel.z, -4096) << "sinks slowly";
        }
    }
    EXPECT_EQ(p->model, nullptr);
    EXPECT_EQ(queuedImpacts(13), 0) << "no landing blast under water";
}

class Riders : public Wrecks {
protected:
    void SetUp() override
    {
        Wrecks::SetUp();
        car = parse(kCar);
    }
    void TearDown() override
    {
        car.reset();
        Wrecks::TearDown();
    }
    std::unique_ptr<Model> car;
};

TEST_F(Riders, a_rider_at_its_seat_follows_the_vehicle_and_keeps_its_own_yaw)
{
    dcb* v = make(9105, 10, 20, 0);
    v->model = &car->rec;
    dcb* r = make(1001, 0, 0, 0);
    r->hp = 10;
    r->pos.ang[0] = 0x12345678u;
    ASSERT_EQ(rider_Attach(r, v, 2), 1);
    EXPECT_EQ(r->used, v);
    EXPECT_EQ(v->user, r);
    // The seat as the model reader gives it (game axes), turned with the vehicle by hand.
    const ModelPoint* seat = model_PointAt(&car->rec, 2);
    ASSERT_NE(seat, nullptr);
    const double px = seat->pos[0] / double(U), py = seat->pos[1] / double(U), pz = seat->pos[2] / double(U);
    EXPECT_NEAR(std::hypot(px, py), 1.0, 0.01);
    EXPECT_NEAR(pz, 0.5, 0.01);
    for (int quarter = 0; quarter < 4; ++quarter) {
        // A step of 1 << 30 is a quarter of the 32-bit circle, so it matches the 90 degrees that
        // the check below turns by hand.
        v->pos.ang[0] = static_cast<BinAngle>(quarter) << 30;
        const double a = quarter * 3.14159265358979 / 2;
        rider_FollowSeat(r, v);
        EXPECT_NEAR(r->pos.pos.x / double(U), 10 + px * std::cos(a) - py * std::sin(a), 0.01) << quarter;
        EXPECT_NEAR(r->pos.pos.y / double(U), 20 + px * std::sin(a) + py * std::cos(a), 0.01) << quarter;
        EXPECT_NEAR(r->pos.pos.z / double(U), pz, 0.01) << quarter;
        // The last column of the matrix holds the position, so this fails if the rider is moved
        // without its matrix being rebuilt.
        EXPECT_EQ(r->matrix.m[0][3], r->pos.pos.x);
        EXPECT_EQ(r->pos.ang[0], 0x12345678u);
    }
    r->flags |= DCB_DEAD;
    v->pos.pos.x += 5 * U;
    const GameVector before = r->pos.pos;
    rider_FollowSeat(r, v);
    EXPECT_EQ(r->pos.pos.x, before.x) << "a dead rider stays";
}

// Object 9101 has nobody in it and is still refused, for want of PlayerControl. A detach answers 1
// even for someone who never rode, but it clears the vehicle's user only when that user is the one
// leaving; otherwise a late call for b would take the car from a.
TEST_F(Riders, a_vehicle_is_refused_when_it_has_a_user_or_lacks_player_control_and_a_stale_detach_keeps_its_driver)
{
    dcb* v = make(9105, 10, 20, 0);
    dcb* plain = make(9101, 0, 0, 0);
    dcb* a = make(1001);
    dcb* b = make(1001);
    EXPECT_EQ(rider_Attach(a, plain, 1), 0);
    ASSERT_EQ(rider_Attach(a, v, 2), 1);
    EXPECT_EQ(rider_Attach(b, v, 2), 0);
    EXPECT_EQ(rider_Detach(b, v), 1);
    EXPECT_EQ(v->user, a) << "b never drove it";
    EXPECT_EQ(a->used, v);
    EXPECT_EQ(rider_Detach(a, v), 1);
    EXPECT_EQ(v->user, nullptr);
    EXPECT_EQ(a->used, nullptr);
    EXPECT_EQ(rider_Seat(a), 0);
}

} // namespace

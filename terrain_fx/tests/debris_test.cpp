// Debris: the ring of pieces, the part-type table and the random draws of angles and sounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/math/fixmath.h"
#include "platform/crt.h"
#include "render/models/model.h"
#include "terrain_fx/effects/debris.h"
#include "terrain_fx/effects/debris_draw.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/particles/partmgr.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn_draw.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/view/view.h"

namespace {

// Drives the debris code through its public calls and checks the results against exact fixed-point
// numbers. Pieces come from one shared ring, are moved by debris_UpdateAll and gathered for a view
// by debris_CollectVisible; the sound table and the part-type and model-point lookups are tested
// beside them. The ring, the random numbers, the water level and the fog distance are global. The
// fixture therefore resets the debris and reseeds before each of its tests, and tests that change
// the sky values put them back.
class Debris : public ::testing::Test {
protected:
    void SetUp() override
    {
        debris_Reset();
        plat_SRand(1);
    }
    void TearDown() override { plat_SRand(1); }
};

// With the runtime's seed 1 its numbers run 41, 18467, 6334, 26500, 19169, 15724:
// modulo 100 that is 41, 67, 34, 0, 69, 24. Each angle is that many hundredths of
// 16 degrees (190887424 as a BinAngle), but never under 2.5 degrees (29826160).
TEST_F(Debris, random_angles_follow_the_runtimes_numbers_and_keep_the_minimum)
{
    // Fractions are cut off, not rounded: 41 hundredths of 190887424 is 78263843.84 and gives
    // 78263843. The fourth draw leaves 0 and so shows the minimum instead.
    const std::vector<uint32_t> want = {78263843, 127894574, 64901724, 29826160, 131712322, 45812981};
    std::vector<uint32_t> got;
    for (size_t i = 0; i < want.size(); ++i)
        got.push_back(debris_RandomAngle(2.5f, 16.0f));
    EXPECT_EQ(got, want);
}

TEST_F(Debris, random_angles_never_fall_under_the_minimum_and_spread_up_to_the_maximum)
{
    uint32_t lo = 0xFFFFFFFF, hi = 0;
    // Hundredths 0 to 15 of 16 degrees lie under 2.5 degrees (15 gives 2.4, 16 gives 2.56), so
    // about one draw in six lands on the minimum. A remainder of 99 comes up about once in a
    // hundred, so 2000 draws reach both ends.
    for (int i = 0; i < 2000; ++i) {
        const uint32_t a = debris_RandomAngle(2.5f, 16.0f);
        lo = a < lo ? a : lo;
        hi = a > hi ? a : hi;
    }
    EXPECT_EQ(lo, 29826160u);
    EXPECT_EQ(hi, 188978549u); // 99 hundredths of 16 degrees
}

TEST_F(Debris, an_object_sound_draws_its_first_wait_and_a_full_table_draws_nothing)
{
    // One object more than the table has slots, so the last one finds it full.
    dcb objects[debris_SoundSlots + 1] = {};
    debris_AddObjectSound(2, 5, "IMP_DEBSML_LAND", &objects[0]);
    // SetUp seeded with 1, so getting the second number of the sequence proves that exactly one
    // was drawn.
    EXPECT_EQ(plat_Rand(), 18467); // the sound took the first number
    for (int i = 1; i < debris_SoundSlots; ++i)
        debris_AddObjectSound(2, 5, "IMP_DEBSML_LAND", &objects[i]);
    plat_SRand(1);
    debris_AddObjectSound(2, 5, "IMP_DEBSML_LAND", &objects[debris_SoundSlots]);
    EXPECT_EQ(plat_Rand(), 41); // no free slot: no number drawn
    // A freed slot takes sounds again.
    debris_RemoveObjectSounds(&objects[3]);
    // Reseeding makes the next check independent of how many numbers the earlier sounds used.
    plat_SRand(1);
    debris_AddObjectSound(2, 5, "IMP_DEBSML_LAND", &objects[debris_SoundSlots]);
    EXPECT_EQ(plat_Rand(), 18467);
}

TEST_F(Debris, the_129th_piece_reuses_the_first)
{
    DebrisPiece* first = debris_AllocPiece();
    // The first piece is already out, so this loop takes the rest of the ring and the next call
    // wraps round to it.
    for (int i = 1; i < debris_PieceCount; ++i)
        EXPECT_NE(debris_AllocPiece(), first);
    // A mark that must be gone when the piece is handed out again.
    first->radius = 77;
    EXPECT_EQ(debris_AllocPiece(), first);
    EXPECT_EQ(first->radius, 0); // handed out cleared
}

// An unknown, empty or null name is expected to give row 0, which is also the row of HULL, so a
// result of 0 does not tell a found name from a missing one.
struct PartTypeCase {
    const char* name;
    int row;
};

class DebrisPartTypes : public ::testing::TestWithParam<PartTypeCase> {};

TEST_P(DebrisPartTypes, names_find_their_rows_in_any_case)
{
    EXPECT_EQ(debris_FindPartType(GetParam().name), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(Cases, DebrisPartTypes,
                         ::testing::Values(PartTypeCase{"HULL", 0}, PartTypeCase{"hull", 0}, PartTypeCase{"rock_m", 6},
                                           PartTypeCase{"CHUNKSF_M", 9}, PartTypeCase{"Wheel", 1},
                                           PartTypeCase{"NOSUCHPART", 0}, PartTypeCase{"", 0},
                                           PartTypeCase{nullptr, 0}),
                         [](const auto& info) {
                             // A std::string must not be built from a null pointer, and the test
                             // framework refuses an empty test name, so both cases get a word of
                             // their own.
                             std::string n = info.param.name ? info.param.name : "null";
                             return n.empty() ? std::string("empty") : n;
                         });

// Named points of an object's model, in the world: three points, two of them
// named "smoke" in different cases.
class DebrisPoints : public ::testing::Test {
protected:
    // One world unit in 16.16 fixed point.
    static constexpr int32_t U = 65536;
    void SetUp() override
    {
        math_InitSinTable();
        const char* names[3] = {"smoke", "hull", "SMOKE"};
        // The points stand at 1, 2 and 3 units along x, so with the object at x = 10 the result
        // alone tells which one was picked: 11, 12 or 13.
        for (int i = 0; i < 3; ++i) {
            points[i] = ModelPoint{};
            std::strcpy(points[i].name, names[i]);
            points[i].pos[0] = (i + 1) * U;
        }
        model.header.points = points;
        model.header.pointCount = 3;
        object.itemDef = &item;
        object.pos.pos = {10 * U, 20 * U, 30 * U};
    }
    ModelPoint points[3];
    ModelRecord model{};
    ItemDef item{};
    dcb object{};
};

TEST_F(DebrisPoints, the_nth_point_of_a_name_is_placed_by_the_objects_placement)
{
    GameVector out{};
    // The index counts from 0 and only over points whose name matches: index 1 skips "hull" and
    // reaches the third point, 10 + 3 = 13.
    ASSERT_EQ(debris_GetObjectPoint(&object, &model, "Smoke", &out, 1), 1);
    EXPECT_EQ(out.x, 13 * U);
    EXPECT_EQ(out.y, 20 * U);
    ASSERT_EQ(debris_GetObjectPoint(&object, &model, "SMOKE", &out, 0), 1);
    EXPECT_EQ(out.x, 11 * U);
}

TEST_F(DebrisPoints, a_missing_name_or_index_leaves_the_position_alone)
{
    // Values no lookup would produce, so any write to the position shows.
    GameVector out{1, 2, 3};
    EXPECT_EQ(debris_GetObjectPoint(&object, &model, "none", &out, 0), 0);
    // Two points carry this name, so 2 is the first index past the end.
    EXPECT_EQ(debris_GetObjectPoint(&object, &model, "smoke", &out, 2), 0);
    EXPECT_EQ(debris_GetObjectPoint(&object, &model, "smoke", &out, -1), 0);
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(out.z, 3);
}

TEST_F(DebrisPoints, the_items_scale_applies_unless_the_object_has_its_own)
{
    GameVector out{};
    // The hull point is 2 units out, so the item's scale gives 10 + 2 x 2 = 14.
    item.scale = 2 * U;
    ASSERT_EQ(debris_GetObjectPoint(&object, &model, "hull", &out, 0), 1);
    EXPECT_EQ(out.x, 14 * U);
    // The object's scale replaces the item's: 10 + 2 x 3 = 16, where multiplying the two would
    // give 22.
    object.scale = 3 * U;
    ASSERT_EQ(debris_GetObjectPoint(&object, &model, "hull", &out, 0), 1);
    EXPECT_EQ(out.x, 16 * U);
}

TEST_F(DebrisPoints, a_static_object_keeps_the_matrix_it_has)
{
    object.flags = DCB_STATIC;
    object.matrix = GameMatrix{};
    // Matrix axes carry 22 fraction bits, so 0x400000 is 1.0, while the translation column is in
    // 16.16 units. The point lands at 100 + 2 = 102, and y stays 0 because the object's own
    // position of 10, 20, 30 is not used.
    object.matrix.m[0][0] = object.matrix.m[1][1] = object.matrix.m[2][2] = 0x400000;
    object.matrix.m[0][3] = 100 * U;
    GameVector out{};
    ASSERT_EQ(debris_GetObjectPoint(&object, &model, "hull", &out, 0), 1);
    EXPECT_EQ(out.x, 102 * U);
    EXPECT_EQ(out.y, 0);
}

// A loose part thrown from 10 units up falls under gravity (334 per update squared)
// and is freed where it lands: a scorch of kind 7 on land, none at the bottom of water.
TEST_F(Debris, a_thrown_part_lands_with_a_scorch_on_land_and_sinks_without_one_under_water)
{
    ModelRecord model{};
    model.header.radius = 3 << 16;
    const Fixed16 saved = sky_WaterLevel;
    // The part starts at 10 units: above the water in the first pass, below its surface in the
    // second.
    for (const Fixed16 water : {0, 20 << 16}) {
        sky_WaterLevel = water;
        // Scorches are global, so each pass has to start its count from none.
        polytrn_ClearScorches();
        const Placement from{{100 << 16, 200 << 16, 10 << 16}, {0, 0, 0}};
        const GameVector vel{0x1084, 0, 0};
        DebrisPiece* p = debris_Spawn(&model, 12, &vel, &from);
        ASSERT_EQ(p->model, &model);
        EXPECT_EQ(p->part, 12);
        EXPECT_EQ(p->radius, 3 << 16);
        for (BinAngle s : p->spin) {
            EXPECT_GE(uint32_t(s), 17895696u); // 1.5 degrees
            EXPECT_LT(uint32_t(s), 35791392u); // under 3
        }
        debris_UpdateAll();
        // Gravity is added to the speed before the move, so a part thrown level already drops 334
        // on its first update. The matrix has to follow the position in the same update.
        EXPECT_EQ(p->place.pos.x, (100 << 16) + 0x1084);
        EXPECT_EQ(p->place.pos.z, (10 << 16) - 334);
        EXPECT_EQ(p->matrix.m[2][3], (10 << 16) - 334);
        // z after n updates: 10 units - 334 n (n + 1) / 2; under 0.025 units (1638) first at update 63.
        int updates = 1;
        // A null model marks a freed piece. At update 62 the height is 655360 - 652302 = 3058,
        // still above 1638; at 63 it is 655360 - 673344, below the ground. The limit of 100 ends
        // the loop if the part never lands.
        while (p->model && updates < 100) {
            debris_UpdateAll();
            ++updates;
        }
        EXPECT_EQ(updates, 63);
        EXPECT_EQ(p->model, nullptr);
        int32_t scorches = 0;
        polytrn_GetScorches(&scorches);
        EXPECT_EQ(scorches, water ? 0 : 1) << water;
    }
    sky_WaterLevel = saved;
    polytrn_ClearScorches();
}

TEST_F(Debris, a_piece_forgets_its_effect_when_the_particle_system_kills_it)
{
    part_Shutdown();
    part_Disabled = 0;
    part_Init(0);
    ASSERT_NE(part_Manager, nullptr);
    const std::string text = "[particledef]{ id = long; emit_dur = 100; }"
                             "[effectdef]{ id = stockeffect; pdefs = long; }";
    // The definitions have to be loaded before the effect can be spawned by its name.
    part_Manager->LoadMemory(text.data(), uint32_t(text.size()), "t.ptl");
    part_LoadStockEffects();
    DebrisPiece* p = debris_AllocPiece();
    EffectInstance* fx = part_SpawnEffectNamed(nullptr, nullptr, 0, 0, 0, "stockeffect");
    ASSERT_NE(fx, nullptr);
    // The piece keeps a bare pointer to the effect. Attaching must let the kill clear it, or the
    // piece would go on pointing at an effect that is gone.
    debris_AttachEffect(p, fx);
    part_KillAll(); // as a restart in place does
    EXPECT_EQ(p->effect, nullptr);
    part_Shutdown();
}

// Which pieces the view lists: those with a model, within the fog distance and inside the view.
TEST_F(Debris, the_visible_list_holds_the_pieces_ahead_within_the_fog)
{
    math_InitSinTable();
    ViewRecord view{};
    CameraDesc cam{};
    // The position and angles stay zero, so the camera sits at the origin and looks along x; the x
    // of each case is its depth.
    cam.target[0] = 640;
    cam.target[1] = 480;
    cam.right = 639;
    cam.bottom = 479;
    cam.fov = 0x5A0000;
    ASSERT_EQ(view_Setup(&view, &cam), 0);
    const Fixed16 savedFog = sky_FogDistance;
    sky_FogDistance = 200 << 16;
    ModelRecord model{};
    struct Case {
        const char* what;
        int32_t x, y, z; // whole units
        bool withModel;
        bool listed;
    } cases[] = {
        {"ahead", 50, 0, 0, true, true},
        {"ahead and a little left", 50, 10, 2, true, true},
        {"behind", -50, 0, 0, true, false},
        {"far off to the side", 50, 400, 0, true, false},
        {"beyond the fog ahead", 300, 0, 0, true, false},
        {"ahead without a model", 40, 0, 0, false, false},
    };
    std::vector<const DebrisPiece*> wanted;
    for (const Case& c : cases) {
        DebrisPiece* p = debris_AllocPiece();
        p->model = c.withModel ? &model : nullptr;
        // A small radius, so that the piece 400 units to the side cannot reach into the view.
        p->radius = 1 << 16;
        p->place.pos = GameVector{c.x << 16, c.y << 16, c.z << 16};
        if (c.listed)
            wanted.push_back(p);
    }
    debris_CollectVisible(&view);
    int32_t n = 0;
    const DebrisVisible* list = debris_GetVisible(&n);
    std::vector<const DebrisPiece*> got;
    for (int32_t i = 0; i < n; ++i)
        got.push_back(list[i].piece);
    // Order counts too: the list must hold the pieces in the order they were handed out.
    EXPECT_EQ(got, wanted);
    // The check above does not stop the test when it fails, so an empty list must not be read
    // here.
    if (n > 0) {
        EXPECT_EQ(list[0].x, 50) << "view-space depth in whole units";
        EXPECT_GT(list[0].scale, 0);
    }
    sky_FogDistance = savedFog;
    // The pieces point at a model local to this test, so they are dropped before it ends.
    // Collecting again must then replace the old list with an empty one.
    debris_Reset();
    debris_CollectVisible(&view);
    debris_GetVisible(&n);
    EXPECT_EQ(n, 0);
}

} // namespace

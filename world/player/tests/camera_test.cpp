// The view camera's four modes, its follow smoothing, shake and the chase view's
// distance rules, on a body in the test world with no terrain loaded (ground 0).
#include "foundation/math/fixmath.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/sky/weather.h"
#include "testsupport/mission.h"
#include "world/objects/person.h"
#include "world/player/camera.h"
#include "world/player/player.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One world unit in 16.16 fixed point.
constexpr int32_t U = 65536;

// The body stands at (10, 20, 5) units and is both the player and the usual camera target, so the
// expected places below are sums on these three numbers.
class Camera : public worldtest::World {
protected:
    void SetUp() override
    {
        // The world comes first because make needs it. The camera, the player state, the water
        // level and the noise word are globals, so they are set back here or a value from another
        // test would show up in the expected numbers.
        World::SetUp();
        math_InitSinTable(); // as the game's start-up does
        camera_Clear();
        camera_Follow = CameraFollow{};
        player_State = PlayerState{};
        player_State.localPlayer = 1;
        sky_WaterLevel = 0;
        weather_NoiseWord = 0;
        body = make(4999, 10, 20, 5);
        ASSERT_NE(body, nullptr);
        obj_Player = body;
    }
    void TearDown() override
    {
        camera_Clear();
        // Dropped before the world goes, so that no pointer to a body of this test is left in the
        // global camera.
        camera_View.tracked = nullptr;
        player_State = PlayerState{};
        player_State.localPlayer = 1;
        sky_WaterLevel = 0;
        World::TearDown();
    }
    // Each call advances the camera by one update before reading it. Calling it twice therefore
    // takes two steps of whatever moves per update, such as the shake or the dead player's slide.
    Placement place()
    {
        camera_Update();
        Placement p;
        camera_GetPlacement(&p);
        return p;
    }
    // A full turn is 2^32, so pi becomes 2^31. That does not fit a signed 32-bit integer, hence
    // the way through 64 bits; negative angles wrap, -pi/2 giving 0xC0000000.
    static BinAngle angle(double radians)
    {
        return static_cast<BinAngle>(
            static_cast<uint32_t>(static_cast<int64_t>(std::trunc(radians * 2147483648.0 / M_PI))));
    }
    dcb* body = nullptr;
};

TEST_F(Camera, a_new_target_restarts_the_orbit_and_a_mode_change_alone_keeps_it)
{
    camera_SetTarget(body, CAMERA_CHASE);
    EXPECT_EQ(camera_View.tracked, body);
    // 0x4000000 is 1/64 of a turn, 5.625 degrees.
    EXPECT_EQ(camera_Pitch, 0x4000000u);
    EXPECT_EQ(camera_Distance, 3 * U);
    EXPECT_EQ(camera_Follow.followed.x, 10 * U);
    EXPECT_EQ(player_State.cameraMode, CAMERA_CHASE);
    // Neither value is one a restart would set, so finding them again after the next call proves
    // that the orbit was left alone.
    camera_Distance = 5 * U;
    camera_View.orbitYaw = 0x1000000;
    camera_SetTarget(body, CAMERA_STATIONARY);
    EXPECT_EQ(camera_Distance, 5 * U);
    EXPECT_EQ(camera_View.orbitYaw, 0x1000000u);
    // A dead player's camera backs off to 10 units on a mode change only.
    body->flags |= DCB_DEAD;
    // The mode is already stationary, so this call changes nothing; the chase call after it is a
    // real change and sets the 10 units.
    camera_SetTarget(body, CAMERA_STATIONARY);
    EXPECT_EQ(camera_Distance, 5 * U);
    camera_SetTarget(body, CAMERA_CHASE);
    EXPECT_EQ(camera_Distance, 10 * U);
    // A null target is ignored for tracking: the earlier body stays.
    camera_SetTarget(nullptr, CAMERA_FIRST);
    EXPECT_EQ(camera_View.tracked, body);
}

TEST_F(Camera, first_person_sits_at_the_eye_with_the_aim_offset_and_the_lean)
{
    body->eye[0] = 0x100;
    // The eye words are unsigned, so a negative offset is stored wrapped and comes out as -0x200
    // again when added to the position.
    body->eye[1] = static_cast<uint32_t>(-0x200);
    body->eye[2] = 0xb333;
    body->pos.ang[0] = 0x10000000;
    body->pos.ang[1] = 0x02000000;
    body->pos.ang[2] = 0x00100000;
    body->prevPos.ang[2] = 0x04000000; // aim pitch offset: a quarter counts
    body->spin[3] = 0xF0000000;        // side lean -0x10000000: a quarter counts
    camera_SetTarget(body, CAMERA_FIRST);
    const Placement c = place();
    EXPECT_EQ(c.pos.x, 10 * U + 0x100);
    EXPECT_EQ(c.pos.y, 20 * U - 0x200);
    EXPECT_EQ(c.pos.z, 5 * U + 0xb333);
    EXPECT_EQ(c.ang[0], 0x10000000u);
    // The pitch gains 0x04000000 / 4 = 0x01000000. The roll gains a quarter of -0x10000000, which
    // is -0x04000000, and the unsigned subtraction below wraps just as the angle does.
    EXPECT_EQ(c.ang[1], 0x02000000u + 0x01000000u);
    EXPECT_EQ(c.ang[2], 0x00100000u - 0x04000000u);
    // Any other tracked object: a unit above it.
    dcb* box = make(4130, 1, 2, 3);
    camera_SetTarget(box, CAMERA_FIRST);
    EXPECT_EQ(place().pos.z, 4 * U);
}

TEST_F(Camera, the_look_offset_turns_only_the_players_own_first_person_view)
{
    body->pos.ang[0] = 0x10000000;
    player_State.lookOffset = 0xE0000000; // the look keys' limit to the right, -45 degrees
    camera_SetTarget(body, CAMERA_FIRST);
    // 0x10000000 + 0xE0000000 wraps to 0xF0000000: 22.5 degrees less 45 is -22.5.
    EXPECT_EQ(place().ang[0], 0xF0000000u);
    EXPECT_EQ(body->pos.ang[0], 0x10000000u) << "the body keeps its heading";
    // Another person seen from its eye turns by its own heading only.
    dcb* other = make(4999, 30, 20, 5);
    ASSERT_NE(other, nullptr);
    other->pos.ang[0] = 0x10000000;
    // The look offset is still set here, so an unchanged heading shows that it is tied to the
    // player's own body and not to the first-person mode.
    camera_SetTarget(other, CAMERA_FIRST);
    EXPECT_EQ(place().ang[0], 0x10000000u);
}

TEST_F(Camera, the_hit_flash_shakes_the_first_person_view_and_no_flash_none)
{
    camera_SetTarget(body, CAMERA_FIRST);
    weather_NoiseWord = 0x12345678u;
    // The noise word is already non-zero, so it is the flash that switches the shake on. This
    // update also leaves the shake at rest, which the sums below rely on.
    EXPECT_EQ(place().ang[0], 0u) << "flash A at 0: no shake";
    player_State.flash[PLAYER_FLASH_A] = 40;
    const Placement c = place();
    // One step from rest: each shake word is an eighth of the noise term.
    const int32_t n = 0x12345678;
    // The noise is shifted left as unsigned, then right as signed to keep its sign. For the roll,
    // 0x12345678 * 2 = 0x2468ACF0, >> 5 gives 0x01234567 and >> 3 gives 0x002468AC. The pitch term
    // 0xACF00000 is negative and ends as 0xFFACF000.
    const int32_t roll = (static_cast<int32_t>(static_cast<uint32_t>(n) * 2u) >> 5) >> 3;
    const int32_t pitch = (static_cast<int32_t>(static_cast<uint32_t>(n) << 17) >> 5) >> 3;
    const int32_t heading = (static_cast<int32_t>(static_cast<uint32_t>(n) << 9) >> 5) >> 3;
    EXPECT_EQ(static_cast<int32_t>(c.ang[2]), roll);
    EXPECT_EQ(static_cast<int32_t>(c.ang[1]), pitch);
    EXPECT_EQ(static_cast<int32_t>(c.ang[0]), heading);
}

struct ChaseCase {
    const char* what;
    BinAngle heading;
    double backX, backY; // the camera's offset from the followed point, units
};

// Each heading runs as a test of its own, with the fixture set up afresh.
class ChaseView : public Camera, public ::testing::WithParamInterface<ChaseCase> {};

TEST_P(ChaseView, with_nothing_near_the_camera_stands_the_distance_behind_the_followed_point)
{
    const ChaseCase& k = GetParam();
    body->pos.ang[0] = k.heading;
    camera_SetTarget(body, CAMERA_CHASE);
    // Must follow camera_SetTarget, which puts the starting pitch back for a new target; with that
    // pitch the camera would not stand level with the body.
    camera_Pitch = 0; // level orbit
    const Placement c = place();
    EXPECT_NEAR(c.pos.x / double(U), 10 + k.backX, 1e-3) << k.what;
    EXPECT_NEAR(c.pos.y / double(U), 20 + k.backY, 1e-3) << k.what;
    EXPECT_NEAR(c.pos.z / double(U), 5, 1e-3) << k.what;
    // It looks at the point a quarter unit behind and an eighth above the followed one.
    const double lx = -0.25 * -k.backX / 3, ly = -0.25 * -k.backY / 3;
    // Facing east, the camera is at x = 7 and the point looked at is at 9.75, so dx is 2.75 and
    // the view tilts up by atan(0.125 / 2.75), about 2.6 degrees.
    const double dx = (10 + lx) - c.pos.x / double(U), dy = (20 + ly) - c.pos.y / double(U);
    const double h = std::atan2(dy, dx);
    // Subtracting as binary angles and then reading the result as signed gives the short way
    // round, so angles on either side of the wrap still compare as close. 0x20000 is about 0.011
    // degrees.
    EXPECT_NEAR(static_cast<int32_t>(c.ang[0] - angle(h)), 0, 0x20000) << k.what;
    EXPECT_NEAR(static_cast<int32_t>(c.ang[1] - angle(std::atan2(0.125, std::hypot(dx, dy)))), 0, 0x40000) << k.what;
}

INSTANTIATE_TEST_SUITE_P(Headings, ChaseView,
                         ::testing::Values(ChaseCase{"east", 0, -3, 0}, ChaseCase{"north", 0x40000000, 0, -3},
                                           ChaseCase{"west", 0x80000000, 3, 0}));

TEST_F(Camera, the_chase_camera_stays_above_the_water_and_the_ground_unless_on_a_building)
{
    // The camera is kept a quarter unit above whichever surface it would sink under: 0 + 0.25 over
    // the ground, 8 + 0.25 over the water. Standing on a building lifts the ground rule but not
    // the water rule. In the third case the water level of 0 does not raise the camera from -4
    // either.
    struct Case {
        const char* what;
        Fixed16 water, bodyZ;
        bool onBuilding;
        double z;
    } cases[] = {
        {"above both", 0, 5 * U, false, 5.0},
        {"below the ground", 0, -4 * U, false, 0.25},
        {"below the ground on a building", 0, -4 * U, true, -4.0},
        {"below the water", 8 * U, 5 * U, false, 8.25},
        {"below the water on a building", 8 * U, 5 * U, true, 8.25},
    };
    for (const Case& k : cases) {
        camera_Clear();
        sky_WaterLevel = k.water;
        body->pos.pos.z = k.bodyZ;
        body->flags = k.onBuilding ? (body->flags | DCB_ONBUILDING) : (body->flags & ~DCB_ONBUILDING);
        // With no tracked object the next call counts as a new target, so the followed point
        // starts at this case's height.
        camera_View.tracked = nullptr;
        camera_SetTarget(body, CAMERA_CHASE);
        camera_Pitch = 0;
        EXPECT_NEAR(place().pos.z / double(U), k.z, 1e-3) << k.what;
    }
}

TEST_F(Camera, a_dead_players_chase_distance_slides_in_to_three_units)
{
    // One update per case. At 5 units the excess over 3 is 2, an eighth of it is 0.25, and the
    // distance becomes 4.75. The last steps would shrink to nothing, so 8 fixed-point parts or
    // fewer snap to 3.0, while 9 still moves by 9 >> 3 = 1.
    struct Case {
        Fixed16 before, after;
    } cases[] = {
        {9 * U, 8 * U},                // above 7: a unit a frame
        {7 * U, 7 * U - (4 * U >> 3)}, // at 7: an eighth of the excess
        {5 * U, 5 * U - (2 * U >> 3)},
        {3 * U + 8, 3 * U}, // within 8 of 3.0: exactly 3.0
        {3 * U + 9, 3 * U + 9 - (9 >> 3)},
        {3 * U, 3 * U},
    };
    camera_SetTarget(body, CAMERA_CHASE);
    body->flags |= DCB_DEAD;
    for (const Case& k : cases) {
        camera_Distance = k.before;
        place();
        EXPECT_EQ(camera_Distance, k.after) << k.before;
    }
}

TEST_F(Camera, the_fly_by_camera_moves_ahead_only_when_the_object_is_over_20_units_away)
{
    body->pos.ang[0] = 0;
    camera_SetTarget(body, CAMERA_FLYBY);
    // Placed 6 units out along the heading less 10 degrees, one unit above the ground (0),
    // but not below the body at 5.
    const double a = -10.0 * M_PI / 180.0;
    // (the fast sine table has no interpolation: within 0.03 units at 6)
    EXPECT_NEAR(camera_View.fixed.pos.x / double(U), 10 + 6 * std::cos(a), 0.03);
    EXPECT_NEAR(camera_View.fixed.pos.y / double(U), 20 + 6 * std::sin(a), 0.03);
    EXPECT_EQ(camera_View.fixed.pos.z, 5 * U);
    const GameVector first = camera_View.fixed.pos;
    body->pos.pos.x += 15 * U;
    Placement c = place();
    EXPECT_EQ(c.pos.x, first.x) << "within 20 units it stays";
    // The body is now about 19.1 units off on the flat and, after the next line, 8 units below the
    // camera: some 20.7 in all, so the drop in height is what carries it past 20.
    body->pos.pos.x += 10 * U;
    body->pos.pos.z = -3 * U;
    // The placement is read out before the move takes effect, so the new place near x = 40.9 is
    // first seen in the following update.
    c = place();
    EXPECT_EQ(c.pos.x, first.x) << "this frame still from the old place";
    EXPECT_NEAR(camera_View.fixed.pos.x / double(U), 35 + 6 * std::cos(a), 0.03);
    EXPECT_EQ(camera_View.fixed.pos.z, 1 * U) << "a unit above the ground when that is higher";
    // It looks at the followed point.
    camera_Follow.followed = {40 * U, 20 * U, 0};
    c = place();
    const double h = std::atan2(20 - c.pos.y / double(U), 40 - c.pos.x / double(U));
    EXPECT_NEAR(static_cast<int32_t>(c.ang[0] - angle(h)), 0, 0x20000);
}

TEST_F(Camera, the_stationary_camera_keeps_its_place_and_turns_to_the_followed_point)
{
    camera_SetTarget(body, CAMERA_CHASE);
    camera_Pitch = 0;
    const Placement before = place();
    // A mode change alone, so the camera takes over the place that the chase view had in its last
    // update.
    camera_SetTarget(body, CAMERA_STATIONARY);
    camera_Follow.followed = {before.pos.x, before.pos.y + 5 * U, before.pos.z};
    const Placement c = place();
    EXPECT_EQ(c.pos.x, before.pos.x);
    EXPECT_EQ(c.pos.y, before.pos.y);
    EXPECT_NEAR(static_cast<int32_t>(c.ang[0] - 0x40000000u), 0, 0x10000) << "a quarter turn: toward +y";
}

TEST_F(Camera, the_update_smooths_the_followed_point_and_the_weapon_sway)
{
    body->eye[2] = 0x8000;
    camera_SetTarget(body, CAMERA_CHASE);
    // The previous place is recorded before the body moves, so this update sees a move of exactly
    // 0x100 along x.
    body->prevPos.pos = body->pos.pos;
    body->pos.pos.x += 0x100; // moved this update
    camera_KeyWord = 0x10;
    camera_Frame();
    // A quarter of the way to the body plus its eye, rounded.
    EXPECT_EQ(camera_Follow.followed.x, 10 * U + ((0x100 + 4) >> 2));
    EXPECT_EQ(camera_Follow.followed.z, 5 * U + ((0x8000 + 4) >> 2));
    EXPECT_EQ(camera_Follow.lastMove[0], 0x10000);
    // The move of 0x100 is kept as 0x10000, 256 times finer, and the sway takes a 32nd of it the
    // other way: (-0x10000 + 16) >> 5 = -2048.
    EXPECT_EQ(camera_Follow.sway[0], (0 - 0 - 0x10000 + 16) >> 5);
    EXPECT_EQ(camera_View.orbitYaw, 0u - 0x1000000u);
    // Bit 0x40 turns the orbit by the same 1/256 of a turn as 0x10, the other way, so one frame of
    // each cancels out.
    camera_KeyWord = 0x40;
    camera_Frame();
    EXPECT_EQ(camera_View.orbitYaw, 0u);
    camera_KeyWord = 0;
}

TEST_F(Camera, without_a_tracked_object_or_player_the_camera_is_at_the_origin)
{
    camera_SetTarget(body, CAMERA_FIRST);
    // The tracked body is still set and stands away from the origin, so the zeros come from the
    // missing player.
    obj_Player = nullptr;
    const Placement c = place();
    EXPECT_EQ(c.pos.x, 0);
    EXPECT_EQ(c.ang[0], 0u);
}

TEST_F(Camera, a_placed_object_keeps_no_motion_and_its_pose_is_the_previous_one)
{
    body->velocity = {5, 6, 7};
    body->spin[0] = body->spin[1] = body->spin[2] = 9;
    // The fourth spin word is the side lean, which first person turns into roll; clearing it would
    // straighten a leaning person on being placed.
    body->spin[3] = 0x123;
    camera_ResetDcbHistory(body);
    EXPECT_EQ(body->velocity.x, 0);
    EXPECT_EQ(body->spin[2], 0u);
    EXPECT_EQ(body->spin[3], 0x123u) << "the lean is not motion";
    EXPECT_EQ(body->prevPos.pos.x, body->pos.pos.x);
}

} // namespace

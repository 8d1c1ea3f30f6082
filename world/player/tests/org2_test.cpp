// The player's body under its state word: animation choice, jumps, leaning, air
// control, the idle counter, the carried power classes and the next-mission zone. The
// test world has no terrain (ground at 0) and the body no animation map (no motion).
#include "foundation/math/fixmath.h"
#include "foundation/platform/standin.h"
#include "mission/session/game.h"
#include "testsupport/mission.h"
#include "world/objects/person.h"
#include "world/player/camera.h"
#include "world/player/player.h"
#include "world/weapons/wpnslots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The player's body stands on the ground at (10, 10) with 100 hit points and empty weapon slots.
// Tests drive it by writing its state word and then running single updates.
class Org2 : public worldtest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        math_InitSinTable(); // as the game's start-up does
        player_State = PlayerState{};
        player_State.localPlayer = 1;
        player_State.slots = &slots;
        body = make(4999, 10, 10, 0);
        ASSERT_NE(body, nullptr);
        body->hp = 100;
        if (!body->aidata)
            bms_AllocAidata(body);
        // Takes the body as well as the slots, so it has to wait until the body is made.
        wpnslots_Clear(&slots, body);
        obj_Player = body;
        obj_WorldUpdateCounter = 0;
        camera_Clear();
    }
    void TearDown() override
    {
        camera_Clear();
        player_State = PlayerState{};
        player_State.localPlayer = 1;
        World::TearDown();
    }
    // The state word fills bytes 4 to 7 of bytes8; copying it avoids reading a byte array through
    // a wider type.
    void word(dcb* p, uint32_t w) { std::memcpy(p->bytes8 + 4, &w, 4); }
    // One update on the given frame number.
    void update(dcb* p, uint32_t frame)
    {
        // The update decides by this counter which of its periodic checks are due, so the frame
        // number passed in is part of each test: 4 for an animation choice, 5 for none.
        obj_WorldUpdateCounter = frame;
        person_UpdateOrg2(p);
    }
    WeaponSlots slots{};
    dcb* body = nullptr;
};

TEST_F(Org2, the_moving_body_plays_the_clip_of_its_stance_and_direction)
{
    // The low three bits of the word give the direction in eighths of a turn, counter-clockwise: 0
    // forward, 2 left, 4 back, 6 right, 7 forward-right. 0x20 is prone, 0x40 crouched, 0x80000
    // moving and 0x100000 sprinting. So 0x80026 is moving, prone, to the right.
    struct Case {
        const char* what;
        uint32_t word;
        int32_t id;
    } cases[] = {
        {"forward", 0x80000, 37},       {"forward-left", 0x80001, 44},    {"left", 0x80002, 43},
        {"forward-right", 0x80007, 38}, {"sprint forward", 0x100000, 37}, {"crouched back", 0x80044, 76},
        {"prone forward", 0x80020, 80}, {"prone right", 0x80026, 82},     {"standing crouched", 0x40, 11},
        {"standing prone", 0x20, 12},
    };
    for (const Case& c : cases) {
        // Both fields start at values that the case does not expect, so a result left over from
        // the case before cannot pass.
        body->moveState = 0;
        body->classNumber = 5;
        word(body, c.word);
        update(body, 4);
        EXPECT_EQ(body->moveState, c.id) << c.what;
        EXPECT_EQ(body->classNumber, 0) << c.what;
    }
    // Only every fourth frame chooses.
    body->moveState = 0;
    word(body, 0x80000);
    update(body, 5);
    EXPECT_EQ(body->moveState, 0);
}

TEST_F(Org2, standing_still_for_32_checks_turns_idle_into_the_second_idle)
{
    word(body, 0);
    int32_t firstSecond = -1;
    // Steps by 4, so each turn of the loop is one animation check. The bound of 40 checks ends the
    // loop should the second idle never come, and firstSecond then stays -1.
    for (uint32_t f = 4; f <= 4 * 40 && firstSecond < 0; f += 4) {
        update(body, f);
        if (body->moveState == 2)
            firstSecond = static_cast<int32_t>(f / 4);
        else
            EXPECT_EQ(body->moveState, 1) << f;
    }
    // The 32nd check falls on frame 128.
    EXPECT_EQ(firstSecond, 32);
    // A step resets the counter.
    word(body, 0x80000);
    // 400 and 404 are multiples of 4 too, so both updates choose a clip.
    update(body, 400);
    word(body, 0);
    update(body, 404);
    EXPECT_EQ(body->moveState, 1);
}

TEST_F(Org2, another_players_body_gets_no_animation_choice)
{
    dcb* other = make(4999, 20, 20, 0);
    ASSERT_NE(other, nullptr);
    other->hp = 100;
    // 99 is a marker: the word and the frame would give clip 37 on the player's own body.
    other->moveState = 99;
    word(other, 0x80000);
    update(other, 4);
    EXPECT_EQ(other->moveState, 99);
}

TEST_F(Org2, a_jump_leaves_the_ground_unless_prone)
{
    word(body, 0x10000);
    update(body, 1);
    // The full jump speed is still there after the first update; gravity first takes its part in
    // the second, leaving 0x1559.
    EXPECT_EQ(body->velocity.z, 0x1600);
    EXPECT_NE(body->flags & PERSON_FALLING, 0u);
    EXPECT_EQ(body->moveState, 13);
    EXPECT_EQ(body->classNumber, 14);
    // In the air the held key jumps no more; gravity takes 0xa7 an update.
    update(body, 2);
    EXPECT_EQ(body->velocity.z, 0x1600 - 0xa7);
    EXPECT_GT(body->pos.pos.z, 0);
    // It comes down and lands.
    word(body, 0);
    // Gravity uses up 0x1600 in about 34 updates and the fall takes as long again, so 200 leaves
    // ample room and merely stops an endless loop.
    for (uint32_t f = 3; f < 200 && (body->flags & PERSON_FALLING); ++f)
        update(body, f);
    EXPECT_EQ(body->flags & PERSON_FALLING, 0u);
    EXPECT_EQ(body->velocity.z, 0);

    dcb* lying = make(4999, 30, 30, 0);
    ASSERT_NE(lying, nullptr);
    lying->hp = 100;
    // The jump bit together with the prone bit.
    word(lying, 0x10020);
    update(lying, 1);
    EXPECT_EQ(lying->flags & PERSON_FALLING, 0u);
    EXPECT_LE(lying->velocity.z, 0);
}

TEST_F(Org2, steering_in_the_air_adds_64_along_the_move_and_keeps_63_64ths)
{
    body->flags |= PERSON_FALLING;
    // High enough that the body cannot land during the update, which would end the air control.
    body->pos.pos.z = 50 * 65536;
    body->pos.ang[0] = 0; // heading east
    body->prevPos.ang[0] = 0;
    body->velocity = {1000, 0, 0};
    word(body, 0x80002); // left: 90 degrees from the heading, toward +y
    update(body, 1);
    // Decay works on the sum, after the push: 1000 becomes 984, and the 64 added along y becomes
    // 63.
    EXPECT_EQ(body->velocity.x, (1000 * 63) >> 6) << "nothing along x for a step to the left";
    EXPECT_EQ(body->velocity.y, (64 * 63) >> 6);
}

TEST_F(Org2, leaning_adds_a_step_each_update_after_the_decay)
{
    word(body, 0x20000);
    update(body, 1);
    EXPECT_EQ(static_cast<int32_t>(person_SideLean(body)), -0x3000000);
    update(body, 2);
    const int32_t v = -0x3000000;
    // The first lean decays by a sixteenth, from -0x3000000 to -0x2D00000, and then takes a full
    // step to -0x5D00000. Stepping before the decay would give -0x5A00000 instead.
    EXPECT_EQ(static_cast<int32_t>(person_SideLean(body)), v - ((v + 8) >> 4) - 0x3000000);
}

TEST_F(Org2, the_power_classes_are_used_up_one_unit_each_16_updates)
{
    player_State.carried[13] = 2; // health: +10 a check
    player_State.carried[15] = 3; // no other effect
    body->hp = 50;
    word(body, 0);
    // Checks fall on updates 16 and 32. Two health units go, adding 2 * 10 to the 50 hit points,
    // and the other class drops from 3 to 1.
    for (uint32_t f = 1; f <= 32; ++f)
        update(body, f);
    EXPECT_EQ(player_State.carried[13], 0);
    EXPECT_EQ(player_State.carried[15], 1);
    EXPECT_EQ(body->hp, 70);
}

TEST_F(Org2, a_next_mission_zone_ends_the_mission_also_when_the_file_is_missing)
{
    DkBmsMission m;
    DkBmsBox box;
    // The zone runs from 5 to 15 units on both ground axes and from -5 to 5 in height, so a body
    // at (10, 10, 0) is well inside.
    box.min[0] = 5 * 65536;
    box.min[1] = 5 * 65536;
    box.min[2] = -5 * 65536;
    box.max[0] = 15 * 65536;
    box.max[1] = 15 * 65536;
    box.max[2] = 5 * 65536;
    box.kind = 3;
    dkbms_SetBoxMission(box, "nowhere");
    m.boxes.push_back(box);
    ASSERT_EQ(loadMission(m), 1);
    // Made again after the load, because the mission sets up its own objects; obj_Player has to
    // point to the new body.
    body = make(4999, 10, 10, 0);
    ASSERT_NE(body, nullptr);
    body->hp = 100;
    obj_Player = body;
    game_EndCode = 0;
    // Starts at 1 so that the 0 found afterwards shows that the missing file was noticed.
    player_NextMissionExists = 1;
    word(body, 0);
    // The zone is looked at on a periodic frame, for which 16 serves. The name from the box gains
    // the .bms ending on the way.
    update(body, 16);
    EXPECT_EQ(game_EndCode, 8);
    EXPECT_STREQ(game_StartSettings.missionFile, "nowhere.bms");
    EXPECT_EQ(player_NextMissionExists, 0);
    game_EndCode = 0;
}

TEST_F(Org2, the_aim_point_lies_750_units_along_the_weapon_pose)
{
    camera_SetTarget(body, CAMERA_FIRST);
    struct Case {
        const char* what;
        BinAngle pitch;
        double reach, z;
    } cases[] = {
        {"level", 0, 750.0, 10.0},
        {"45 degrees up", 0x20000000, 750.0, 10.0 + 750.0 / std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        // The whole pose is written again for each case, since an update may move a body that
        // hangs in the air.
        body->pos.pos = {10 * 65536, 10 * 65536, 10 * 65536};
        body->pos.ang[0] = 0;
        body->pos.ang[1] = c.pitch;
        body->prevPos.ang[2] = 0;
        word(body, 0);
        update(body, 1);
        // The eye is at the body (no animation, no eye offset); the heading is +x. The test
        // world has no height array, so nothing cuts the line.
        const double dx = player_AimPoint.pos.x / 65536.0 - 10, dz = player_AimPoint.pos.z / 65536.0 - 10;
        // The heading is +x, so the distance lies in the x-z plane. At 45 degrees, 750 / sqrt(2)
        // is about 530.3, which puts the point at a height of 540.3.
        EXPECT_NEAR(std::hypot(dx, dz), c.reach, 0.5) << c.what;
        EXPECT_NEAR(player_AimPoint.pos.z / 65536.0, c.z, 0.5) << c.what;
        EXPECT_NEAR(player_AimPoint.pos.y / 65536.0, 10.0, 0.01) << c.what;
    }
}

} // namespace

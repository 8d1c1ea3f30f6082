// The person input function: movement bits into the body's state word, the look and
// stance commands, the scope scale and the vision modes.
#include "mission/session/game.h"
#include "net/client.h"
#include "net/netmsg.h"
#include "testsupport/mission.h"
#include "world/objects/person.h"
#include "world/player/person_input.h"
#include "world/player/player.h"

#include <gtest/gtest.h>

namespace {

// Checks how player input becomes body state, along two paths. Movement bits in the global
// troop_MoveBits are turned by troop_InputStep, together with the stance requests in player_State,
// into the body's state word. Numbered commands go through troop_Command, which sets movement
// bits, changes the body's angles, the scope scale or the vision modes directly, or queues a
// message to the host. The bits, the player state and the body pointer are global, so the fixture
// resets the first two around each test and gives every test a new body.
class Troop : public worldtest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        player_State = PlayerState{};
        // Set after the reset above, which would otherwise overwrite it.
        player_State.localPlayer = 1;
        body = make(4999, 1, 1, 0);
        ASSERT_NE(body, nullptr);
        obj_Player = body;
        troop_MoveBits = 0;
    }
    // Clears the globals before the world goes down, so held keys and vision modes do not reach
    // the next test.
    void TearDown() override
    {
        troop_MoveBits = 0;
        player_State = PlayerState{};
        player_State.localPlayer = 1;
        World::TearDown();
    }
    // Replaces all movement bits instead of adding to them, then runs one input step, so the word
    // depends only on these bits and the stance requests.
    uint32_t wordFor(uint32_t bits)
    {
        troop_MoveBits = bits;
        troop_InputStep();
        return person_StateWord(body);
    }
    dcb* body = nullptr;
};

TEST_F(Troop, the_four_move_keys_and_run_make_direction_and_speed)
{
    // Direction counts eighths of a turn from forward through left: 0 forward, 2 left, 4 back, 6
    // right. Opposite keys cancel first, and what remains picks the direction. Run raises the
    // speed from 1 to 2 and counts as forward when no direction key is held, but cannot move a
    // body whose four keys cancel.
    struct Case {
        const char* what;
        uint32_t bits;
        uint32_t direction, speed;
    } cases[] = {
        {"nothing", 0, 0, 0},
        {"forward", MOVE_FORWARD, 0, 1},
        {"back", MOVE_BACK, 4, 1},
        {"left", MOVE_LEFT, 2, 1},
        {"right", MOVE_RIGHT, 6, 1},
        {"forward-left", MOVE_FORWARD | MOVE_LEFT, 1, 1},
        {"back-left", MOVE_BACK | MOVE_LEFT, 3, 1},
        {"forward-right", MOVE_FORWARD | MOVE_RIGHT, 7, 1},
        {"back-right", MOVE_BACK | MOVE_RIGHT, 5, 1},
        {"forward and back cancel", MOVE_FORWARD | MOVE_BACK, 0, 0},
        {"forward, back and left: a pure left step", MOVE_FORWARD | MOVE_BACK | MOVE_LEFT, 2, 1},
        {"forward, back and right", MOVE_FORWARD | MOVE_BACK | MOVE_RIGHT, 6, 1},
        {"left and right cancel", MOVE_LEFT | MOVE_RIGHT, 0, 0},
        {"forward, left and right", MOVE_FORWARD | MOVE_LEFT | MOVE_RIGHT, 0, 1},
        {"back, left and right", MOVE_BACK | MOVE_LEFT | MOVE_RIGHT, 4, 1},
        {"all four cancel", MOVE_FORWARD | MOVE_BACK | MOVE_LEFT | MOVE_RIGHT, 0, 0},
        {"run alone runs forward", MOVE_RUN, 0, 2},
        {"run and left", MOVE_RUN | MOVE_LEFT, 2, 2},
        {"run with all four still stands", MOVE_RUN | MOVE_FORWARD | MOVE_BACK | MOVE_LEFT | MOVE_RIGHT, 0, 0},
    };
    // Direction fills the low three bits and speed starts at bit 19, so running left is 2 | 2 <<
    // 19 = 0x100002.
    for (const Case& c : cases)
        EXPECT_EQ(wordFor(c.bits), c.direction | c.speed << 19) << c.what;
}

TEST_F(Troop, stance_requests_jump_lean_turn_and_look_bits_join_the_word)
{
    // Unlike the move keys, opposite lean, turn and look keys do not cancel: both lean bits,
    // 0x20000 and 0x40000, stay set together. Being prone suppresses the jump bit, being crouched
    // does not.
    struct Case {
        const char* what;
        int32_t crouch, prone;
        uint32_t bits, word;
    } cases[] = {
        {"crouched", 1, 0, 0, 0x40},
        {"prone", 0, 1, 0, 0x20},
        {"jump", 0, 0, MOVE_JUMP, 0x10000},
        {"jump while prone sets no jump bit", 0, 1, MOVE_JUMP, 0x20},
        {"jump while crouched", 1, 0, MOVE_JUMP, 0x10040},
        {"lean left and right", 0, 0, MOVE_LEAN_LEFT | MOVE_LEAN_RIGHT, 0x60000},
        {"turn keys", 0, 0, MOVE_TURN_LEFT | MOVE_TURN_RIGHT, 0x3000},
        {"look keys", 0, 0, MOVE_LOOK_UP | MOVE_LOOK_DOWN, 0xC000},
    };
    for (const Case& c : cases) {
        player_State.crouchRequest = c.crouch;
        player_State.proneRequest = c.prone;
        EXPECT_EQ(wordFor(c.bits), c.word) << c.what;
    }
    // The word is rebuilt each frame: nothing of the last one stays.
    player_State.crouchRequest = player_State.proneRequest = 0;
    // The case before left the look bits 0xC000 in the word, so zero here shows that they were not
    // carried over.
    EXPECT_EQ(wordFor(0), 0u);
}

TEST_F(Troop, move_commands_set_their_bits_unless_the_placement_is_being_tuned)
{
    struct Case {
        int32_t command;
        uint32_t bit;
    } cases[] = {{168, MOVE_RUN},        {152, MOVE_FORWARD}, {151, MOVE_BACK},      {156, MOVE_LEFT},
                 {157, MOVE_RIGHT},      {155, MOVE_LOOK_UP}, {154, MOVE_LOOK_DOWN}, {158, MOVE_TURN_LEFT},
                 {159, MOVE_TURN_RIGHT}, {153, MOVE_JUMP},    {148, MOVE_LEAN_LEFT}, {147, MOVE_LEAN_RIGHT}};
    for (const Case& c : cases) {
        // Cleared for each command, so the comparison proves that it sets its own bit and no
        // other.
        troop_MoveBits = 0;
        EXPECT_EQ(troop_Command(c.command, 0, 0, 0, 0), 1) << c.command;
        EXPECT_EQ(troop_MoveBits, c.bit) << c.command;
    }
    // With this debug option on, the command still reports 1 for taken but leaves the movement
    // bits alone.
    game_StartSettings.debugOptions |= 0x20;
    troop_MoveBits = 0;
    EXPECT_EQ(troop_Command(152, 0, 0, 0, 0), 1);
    EXPECT_EQ(troop_MoveBits, 0u) << "tuning without a weapon: nothing";
    game_StartSettings.debugOptions = 0;
    // The return value tells the caller whether the command was recognised, not whether it had an
    // effect.
    EXPECT_EQ(troop_Command(999, 0, 0, 0, 0), 0) << "an unknown command is not taken";
    EXPECT_EQ(troop_Command(28, 0, 0, 0, 0), 1);
}

// A look value is shifted up 16 bits and added to the pitch, so 0x100 adds 0x1000000. The sum is
// limited as a signed angle: 0x38e38e00 is 80 degrees up, 0xc71c7200 the same amount down, and
// 0x1c71c700 the 40 degrees allowed upward while prone.
TEST_F(Troop, look_pitch_stops_at_80_degrees_and_at_40_up_while_prone)
{
    struct Case {
        const char* what;
        uint32_t word;
        uint32_t start;
        int32_t value;
        uint32_t pitch;
    } cases[] = {
        {"a small look up", 0, 0, 0x100, 0x1000000},
        {"up past 80", 0, 0, 0x7000, 0x38e38e00},
        {"down past 80", 0, 0, -0x7000, 0xc71c7200},
        {"prone up stops at 40", 0x20, 0, 0x7000, 0x1c71c700},
        {"prone down still reaches 80", 0x20, 0, -0x7000, 0xc71c7200},
        {"from below up", 0, 0xF0000000, 0x800, 0xF8000000},
    };
    for (const Case& c : cases) {
        troop_MoveBits = 0;
        player_State.proneRequest = c.word & 0x20 ? 1 : 0;
        // Brings the prone request into the state word as bit 0x20 before the look command runs.
        troop_InputStep();
        body->pos.ang[1] = c.start;
        EXPECT_EQ(troop_Command(164, c.value, 0, 0, 0), 1);
        EXPECT_EQ(body->pos.ang[1], c.pitch) << c.what;
    }
    // The turn commands use the same 16-bit shift: 167 adds 2 << 16, giving 0x21000, then 166
    // takes off 3 << 16 and the heading wraps below zero. There is no limit as there is for pitch.
    body->pos.ang[0] = 0x1000;
    troop_Command(167, 2, 0, 0, 0);
    EXPECT_EQ(body->pos.ang[0], 0x21000u);
    troop_Command(166, 3, 0, 0, 0);
    EXPECT_EQ(body->pos.ang[0], 0x1000u - 0x10000u);
    // The last table case left the pitch at 0xF8000000, so zero shows that this command levels the
    // view.
    troop_Command(161, 0, 0, 0, 0);
    EXPECT_EQ(body->pos.ang[1], 0u);
}

TEST_F(Troop, scope_scale_takes_a_given_value_or_steps_by_16_within_its_range)
{
    // A nonzero value is taken as it is, held to 0x80..0x1ff, and the reverse argument is then
    // ignored. Zero means a step of 0x10, up or down by reverse, under the same limits: 0x88 down
    // would be 0x78 and stops at 0x80, and 0x1f8 up would be 0x208 and stops at 0x1ff.
    struct Case {
        int32_t before, value, reverse, after;
    } cases[] = {{0x100, 4, 0, 0x80}, {0x100, 0x400, 0, 0x1ff}, {0x100, 0, 0, 0x110},    {0x100, 0, 1, 0xF0},
                 {0x88, 0, 1, 0x80},  {0x1f8, 0, 0, 0x1ff},     {0x100, 0x150, 1, 0x150}};
    for (const Case& c : cases) {
        troop_ScopeScale = c.before;
        EXPECT_EQ(troop_Command(59, c.value, 0, 0, c.reverse), 1);
        EXPECT_EQ(troop_ScopeScale, c.after) << c.before << " " << c.value;
    }
}

TEST_F(Troop, night_vision_and_the_second_vision_mode_exclude_each_other)
{
    PlayerState& s = player_State;
    // Command 51 switches night vision on from 0 and off from either 1 or 2. Command 30 turns on
    // the second mode and clears night vision, and 51 clears the second mode in return.
    troop_Command(51, 0, 0, 0, 0);
    EXPECT_EQ(s.nightVision, 1);
    troop_Command(30, 0, 0, 0, 0);
    EXPECT_EQ(s.nightVision, 0);
    EXPECT_EQ(s.secondVision, 1);
    troop_Command(51, 0, 0, 0, 0);
    EXPECT_EQ(s.secondVision, 0);
    EXPECT_EQ(s.nightVision, 1);
    // Moves night vision from mode 1 to 2, the state from which the next 51 must go straight to
    // off.
    troop_Command(62, 0, 0, 0, 0);
    EXPECT_EQ(s.nightVision, 2);
    troop_Command(51, 0, 0, 0, 0);
    EXPECT_EQ(s.nightVision, 0) << "the third mode goes off";
    s.sightStep = 1;
    // Starting at 1, each command moves the sight step up by one and wraps after 2, giving 2, 0,
    // 1.
    for (int32_t want : {2, 0, 1}) {
        troop_Command(215, 0, 0, 0, 0);
        EXPECT_EQ(s.sightStep, want);
    }
}

TEST_F(Troop, a_stance_command_asks_the_host_and_changes_nothing_itself)
{
    client_Reset();
    // Both requests must still be 0 after each command, since the stance changes only when the
    // host's notice arrives.
    for (int32_t command : {170, 171, 173}) {
        EXPECT_EQ(troop_Command(command, 0, 0, 0, 0), 1);
        EXPECT_EQ(player_State.crouchRequest, 0);
        EXPECT_EQ(player_State.proneRequest, 0);
    }
    // Three reliable messages 29 with the command as a u16.
    std::vector<uint32_t> sent;
    // Walks the list from the first entry, so the collected commands also show the sending order.
    // The length is checked before the two payload bytes are joined, low byte first.
    for (int16_t e = client_Queue.sendList.first; e >= 0; e = client_Queue.entries[e].next) {
        const NetMsgEntry& m = client_Queue.entries[e];
        if (m.type == 29 && m.length == 2)
            sent.push_back(m.payload[0] | m.payload[1] << 8);
    }
    EXPECT_EQ(sent, (std::vector<uint32_t>{170, 171, 173}));
    client_Shutdown();
}

} // namespace

/*
 * Runs player commands by id or by typed line and checks the state they change. Tests that look at
 * a command's effect set g_take to false first; the refusal tests look at g_offered instead, and
 * the typed lines at the player queue. Much of the state is global, so tests save or reset what
 * they touch, above all where it points at their own local objects. Tables of cases drive the
 * parameterized tests, one row per case.
 */
#include "ui/input/tests/input_fixture.h"

#include "ai/core/ai.h"
#include "ai/nav/ainav.h"
#include "mission/session/game_tune.h"
#include "net/lobby.h"
#include "net/server.h"
#include "render/world/gsys_draw.h"
#include "world/player/camera.h"
#include "world/player/player.h"

#include <climits>

#include <algorithm>

using namespace inputtest;

namespace {

// One command with the state it meets. The field c goes out as the command's third number, which
// is where the epilog mark travels.
struct Refusal {
    const char* what;
    int32_t id;
    uint32_t playerFlags;
    int32_t paused, ended, multiplayer, c;
    bool runs;
};

class Refusals : public InputState, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, a_command_runs_only_when_its_row_allows)
{
    const Refusal& r = GetParam();
    player.flags = r.playerFlags;
    obj_Paused = r.paused;
    overlay_Pages.endOfMission = r.ended;
    net_MultiplayerGame = r.multiplayer;
    cmd_Execute(r.id, 0, 0, r.c, 0);
    EXPECT_EQ(!g_offered.empty(), r.runs) << r.what;
    // Put back by hand so that a multiplayer row does not leak into the next test.
    net_MultiplayerGame = 0;
}

// Command 149 needs a live player, no pause and a running mission, while 39 passes a pause. The
// epilog mark lifts the end-of-mission refusal in single player only, and 414 is refused in
// multiplayer whatever else holds.
INSTANTIATE_TEST_SUITE_P(
    Rows, Refusals,
    ::testing::Values(Refusal{"fire, alive", 149, 0, 0, 0, 0, 0, true},
                      Refusal{"fire, dead", 149, DCB_DEAD, 0, 0, 0, 0, false},
                      Refusal{"fire, paused", 149, 0, 1, 0, 0, 0, false},
                      Refusal{"recent messages, paused", 39, 0, 1, 0, 0, 0, true},
                      Refusal{"fire, mission over", 149, 0, 0, 1, 0, 0, false},
                      Refusal{"epilog command, mission over", 149, 0, 0, 1, 0, CMD_EPILOG_MARK, true},
                      Refusal{"epilog command, multiplayer game over", 149, 0, 0, 1, 1, CMD_EPILOG_MARK, false},
                      Refusal{"camera zoom, single player", 414, 0, 0, 0, 0, 0, true},
                      Refusal{"camera zoom, multiplayer", 414, 0, 0, 0, 1, 0, false}));

// With a at 0 the scale steps by 16, down when reverse is set; any other a is taken as the new
// scale.
struct Scale {
    int32_t start, a, reverse, expected;
};

class MouseScale : public InputState, public ::testing::WithParamInterface<Scale> {};

TEST_P(MouseScale, steps_by_16_or_takes_the_value_within_1_to_511)
{
    g_take = false;
    input_MouseSensitivity = GetParam().start;
    cmd_Execute(20, GetParam().a, 0, 0, GetParam().reverse);
    EXPECT_EQ(input_MouseSensitivity, GetParam().expected);
}

// The bounds cut both ways of setting it: 10 - 16 = -6 becomes 1, 500 + 16 = 516 becomes 511, and
// a given 600 becomes 511 too.
INSTANTIATE_TEST_SUITE_P(Values, MouseScale,
                         ::testing::Values(Scale{100, 0, 1, 84}, Scale{10, 0, 1, 1}, Scale{100, 0, 0, 116},
                                           Scale{500, 0, 0, 511}, Scale{100, 600, 0, 511}, Scale{100, 40, 0, 40}));

// A typed line and the command expected in the queue; the numbers count only when queues is true.
struct Line {
    const char* text;
    bool queues;
    uint32_t id;
    int32_t a, b, c;
};

class CommandLine : public InputState, public ::testing::WithParamInterface<Line> {};

TEST_P(CommandLine, queues_the_named_command_with_its_numbers)
{
    const Line& l = GetParam();
    input_RunCommandLine(l.text);
    // The assertion stops the test here when nothing was queued, so slot[0] is read only if it was
    // filled.
    ASSERT_EQ(cmd_PlayerQueue.count, l.queues ? 1u : 0u) << l.text;
    if (!l.queues)
        return;
    const PlayerCommand& p = cmd_PlayerQueue.slot[0];
    EXPECT_EQ(p.id, l.id);
    EXPECT_EQ(p.a, l.a);
    EXPECT_EQ(p.b, l.b);
    EXPECT_EQ(p.c, l.c);
    EXPECT_EQ(p.stamp, input_Now());
}

// Names match in any case and missing numbers become 0. A fourth number refuses the whole line
// instead of being dropped, and an unknown name, an empty line or blanks queue nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, CommandLine,
    ::testing::Values(Line{"restart 3", true, 13, 3, 0, 0}, Line{"MOUSESCALE 7 8", true, 20, 7, 8, 0},
                      Line{"restart 1 2 3", true, 13, 1, 2, 3}, Line{"help", true, 9, 0, 0, 0},
                      // a second binding of command 152 sits at another index: its own id is queued
                      Line{"move_forward", true, 152, 0, 0, 0}, Line{"slide_left", true, 156, 0, 0, 0},
                      Line{"restart 1 2 3 4", false, 0, 0, 0, 0}, Line{"nosuchcommand", false, 0, 0, 0, 0},
                      Line{"", false, 0, 0, 0, 0}, Line{"   ", false, 0, 0, 0, 0}));

// The first number picks a spawn point counted from 1, and 0 leaves the choice open. The request
// counter is compared with its value before, since it need not start at 0.
TEST_F(InputState, restart_asks_only_for_a_spawn_point_that_exists)
{
    g_take = false;
    uint32_t before = input_RespawnRequests();
    cmd_Execute(13, 40, 0, 0, 0);
    EXPECT_EQ(input_RespawnRequests(), before) << "no 40th spawn point";
    cmd_Execute(13, 0, 0, 0, 0);
    EXPECT_EQ(input_RespawnRequests(), before + 1) << "any spawn point";
}

// The pages open before Escape is pressed and the quit prompt's state after it.
struct EscapeCase {
    const char* open;
    int32_t quitPrompt, help, recent, paused;
    int32_t quitAfter;
};

class Escape : public InputState, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(Escape, closes_the_top_page_or_opens_the_quit_prompt)
{
    const EscapeCase& e = GetParam();
    g_take = false;
    overlay_Pages.quitPrompt = e.quitPrompt;
    help_State.visible = e.help;
    overlay_Pages.recentMessages = e.recent;
    obj_Paused = e.paused;
    cmd_Execute(21, 0, 0, 0, 0);
    EXPECT_EQ(overlay_Pages.quitPrompt, e.quitAfter) << e.open;
    EXPECT_EQ(help_State.visible, 0) << e.open;
    // One press closes one layer: a pause over the recent messages is lifted first and the
    // messages stay, so they survive only when both were set.
    EXPECT_EQ(overlay_Pages.recentMessages, e.recent && e.paused ? 1 : 0) << e.open;
    EXPECT_EQ(obj_Paused, 0);
}

// With nothing open, Escape raises the quit prompt; with the prompt open, it takes it away again.
INSTANTIATE_TEST_SUITE_P(Pages, Escape,
                         ::testing::Values(EscapeCase{"nothing", 0, 0, 0, 0, 1},
                                           EscapeCase{"quit prompt", 1, 0, 0, 0, 0}, EscapeCase{"help", 0, 1, 0, 0, 0},
                                           EscapeCase{"recent messages", 0, 0, 1, 0, 0},
                                           EscapeCase{"pause over the messages", 0, 0, 1, 1, 0}));

// The wingman orders go to the wingman helicopter's block as AI messages 13 to 19;
// nobody gets them while there is no wingman.
std::vector<uint32_t> g_delivered;
// Takes the place of state 0's message handler and records the codes; returning 1 reports the
// message as handled.
int32_t deliver(dcb*, const AiMessage* m)
{
    g_delivered.push_back(m->code);
    return 1;
}

TEST_F(InputState, wingman_orders_reach_the_wingmans_block_as_messages_13_to_19)
{
    g_take = false;
    ai_Init();
    // No block has a wingman owner yet, so the order must vanish without a message.
    cmd_Execute(300, 0, 0, 0, 0);
    EXPECT_EQ(ai_MessageCount(), 0);
    dcb heli{};
    // Both states are 0 so that the messages go to row 0 of the state table, the row replaced
    // below.
    AiBlock* b = ai_GetBlock(7);
    b->owner = &heli;
    b->state = b->nextState = 0;
    ASSERT_NE(ai_WingmanOrders(b), nullptr);
    for (int32_t id = 300; id <= 306; ++id)
        cmd_Execute(id, 0, 0, 0, 0);
    ASSERT_EQ(ai_MessageCount(), 7);
    // The table is shared by every block, so the whole row is kept and put back right after the
    // messages are processed.
    const AiStateHandlers saved = ai_StateTable[0];
    ai_StateTable[0].message = deliver;
    g_delivered.clear();
    ai_ProcessMessages();
    ai_StateTable[0] = saved;
    // Sorted because the test is about which codes arrive, not in what order.
    std::sort(g_delivered.begin(), g_delivered.end());
    EXPECT_EQ(g_delivered, (std::vector<uint32_t>{13, 14, 15, 16, 17, 18, 19}));
    // The block's owner is the local heli, which ends with this test, so the AI is set up afresh
    // before that.
    ai_Init();
}

// Compared with the starting state, so it holds whether drawing begins on or off; the second press
// also restores it for later tests.
TEST_F(InputState, command_491_flips_model_drawing)
{
    g_take = false;
    const int32_t before = gsys_ModelsOn();
    cmd_Execute(491, 0, 0, 0, 0);
    EXPECT_NE(gsys_ModelsOn(), before);
    cmd_Execute(491, 0, 0, 0, 0);
    EXPECT_EQ(gsys_ModelsOn(), before);
}

// "NextWaypoint" marks the next marked object, and back with reverse.
TEST_F(InputState, command_32_steps_the_marked_target_both_ways)
{
    g_take = false;
    dcb a{}, b{}, c{};
    a.item = b.item = c.item = 1;
    // The list is about to point at local objects, so the whole player state is copied and put
    // back at the end.
    const PlayerState saved = player_State;
    player_State.markedList[0] = &a;
    player_State.markedList[1] = &b;
    player_State.markedList[2] = &c;
    player_State.markedCount = 3;
    player_State.marked = &a;
    cmd_Execute(32, 0, 0, 0, 0);
    EXPECT_EQ(player_State.marked, &b);
    cmd_Execute(32, 0, 0, 0, 1);
    // From b the first reverse step gives a, and the second passes the front of the list and comes
    // round to c.
    cmd_Execute(32, 0, 0, 0, 1);
    EXPECT_EQ(player_State.marked, &c);
    player_State = saved;
}

// Switches that a command flips and a second press flips back, on every machine.
struct Flip {
    const char* what;
    int32_t id;
    // A plain function pointer; the lambdas in the table capture nothing, so they convert to it.
    int32_t (*read)();
};

class Flips : public InputState, public ::testing::WithParamInterface<Flip> {};

TEST_P(Flips, one_press_turns_it_on_and_the_next_off)
{
    const Flip& f = GetParam();
    g_take = false;
    // The three switches are cleared first, since the test expects exactly 1 after one press and 0
    // after two.
    NavNodeDisplay = 0;
    server_ConsoleView = 0;
    game_ResetTuning();
    cmd_Execute(f.id, 0, 0, 0, 0);
    EXPECT_EQ(f.read(), 1) << f.what;
    cmd_Execute(f.id, 0, 0, 0, 0);
    EXPECT_EQ(f.read(), 0) << f.what;
}

INSTANTIATE_TEST_SUITE_P(Commands, Flips,
                         ::testing::Values(Flip{"nodes", 8, [] { return static_cast<int32_t>(NavNodeDisplay); }},
                                           Flip{"server console view", 12, [] { return server_ConsoleView; }},
                                           Flip{"tuning mode", 380, [] { return game_Tune.mode; }}),
                         [](const ::testing::TestParamInfo<Flip>& i) {
                             // Test names may hold only letters, digits and underscores, so the id
                             // is used and not the text, which has spaces.
                             return "command_" + std::to_string(i.param.id);
                         });

// The host's console commands act only on the host of a multiplayer game.
TEST_F(InputState, host_commands_change_the_servers_words_only_on_the_host)
{
    g_take = false;
    server_NetDelay = 0;
    server_AutoNextGame = 0;
    server_LobbyReportOff = 0;
    cmd_Execute(103, 40, 0, 0, 0);
    cmd_Execute(108, 0, 0, 0, 0);
    cmd_Execute(119, 0, 0, 0, 0);
    EXPECT_EQ(server_NetDelay, 0u) << "single player";
    EXPECT_EQ(server_AutoNextGame, 0);
    EXPECT_EQ(server_LobbyReportOff, 0);
    net_MultiplayerGame = 1;
    net_OwnsSimulation = 0;
    cmd_Execute(103, 40, 0, 0, 0);
    EXPECT_EQ(server_NetDelay, 0u) << "a client";
    net_OwnsSimulation = 1;
    cmd_Execute(103, 40, 0, 0, 0);
    cmd_Execute(108, 0, 0, 0, 0);
    cmd_Execute(119, 0, 0, 0, 0);
    EXPECT_EQ(server_NetDelay, 40u);
    EXPECT_EQ(server_AutoNextGame, 1) << "goes on to the next game by itself";
    EXPECT_EQ(server_LobbyReportOff, 1) << "the lobby hears no more";
    cmd_Execute(108, 0, 0, 0, 0);
    cmd_Execute(119, 0, 0, 0, 0);
    EXPECT_EQ(server_AutoNextGame, 0);
    EXPECT_EQ(server_LobbyReportOff, 0);
    net_MultiplayerGame = 0;
    server_NetDelay = 0;
}

// Tuning: one value stepped by each command from 0, and the index moved both ways.
struct Tune {
    int32_t id, value, index;
};

class Tuning : public InputState, public ::testing::WithParamInterface<Tune> {};

TEST_P(Tuning, each_command_steps_the_value_or_the_index)
{
    const Tune& t = GetParam();
    g_take = false;
    game_ResetTuning();
    // The reset leaves the tuning mode off, so this first press must do nothing; command 380 then
    // turns the mode on and the same press counts.
    cmd_Execute(t.id, 0, 0, 0, 0);
    EXPECT_EQ(game_Tune.value[0], 0) << "nothing while the mode is off";
    cmd_Execute(380, 0, 0, 0, 0);
    cmd_Execute(t.id, 0, 0, 0, 0);
    EXPECT_EQ(game_Tune.value[0], t.value);
    EXPECT_EQ(game_Tune.index, t.index);
    game_ResetTuning();
}

// The value moves by 1, 15 or 0x10000 either way, and 385 and 386 move the index by 15 and 1,
// leaving value[0] at 0.
INSTANTIATE_TEST_SUITE_P(Commands, Tuning,
                         ::testing::Values(Tune{381, 1, 0}, Tune{382, -1, 0}, Tune{383, 15, 0}, Tune{384, -15, 0},
                                           Tune{385, 0, 15}, Tune{386, 0, 1}, Tune{387, -0x10000, 0},
                                           Tune{388, 0x10000, 0}),
                         [](const ::testing::TestParamInfo<Tune>& i) { return std::to_string(i.param.id); });

TEST_F(InputState, tuning_stops_at_the_bounds_and_holds_the_camera_keys)
{
    g_take = false;
    game_ResetTuning();
    cmd_Execute(380, 0, 0, 0, 0);
    // Only 3 below the top, so a step of 15 would overflow; it has to stop at INT32_MAX.
    game_Tune.value[0] = INT32_MAX - 3;
    cmd_Execute(383, 0, 0, 0, 0);
    EXPECT_EQ(game_Tune.value[0], INT32_MAX);
    const int32_t distance = camera_Distance;
    camera_KeyWord = 0;
    // While tuning is on, the camera commands must leave both the distance and the key word alone.
    // With the mode off, the same command 410 sets bit 0x10.
    cmd_Execute(414, 0, 0, 0, 0);
    cmd_Execute(410, 0, 0, 0, 0);
    EXPECT_EQ(camera_Distance, distance) << "no zoom while tuning";
    EXPECT_EQ(camera_KeyWord, 0u);
    cmd_Execute(380, 0, 0, 0, 0);
    cmd_Execute(410, 0, 0, 0, 0);
    EXPECT_EQ(camera_KeyWord, 0x10u) << "the mode off: the key again";
    game_ResetTuning();
    camera_KeyWord = 0;
    // Command 61 counts up on each press instead of flipping, so two presses give 2.
    cmd_Execute(61, 0, 0, 0, 0);
    cmd_Execute(61, 0, 0, 0, 0);
    EXPECT_EQ(game_Tune.debugCounter[0], 2u) << "the debug view counter";
    game_ResetTuning();
}

// The offset is an unsigned angle with a full turn at 2^32, so an eighth is 0x20000000 and
// 0xE0000000 is an eighth the other way. 0x10000000 + 0x18000000 stops at 0x20000000; taking
// 0x30000000 off gives 0xF0000000, still within bounds. The last step is large enough to overflow
// a signed 32-bit sum and must still stop at the bound.
TEST_F(InputState, the_look_offset_turns_by_a_and_stays_within_an_eighth_turn)
{
    g_take = false;
    player_State.lookOffset = 0;
    cmd_Execute(55, 0x10000000, 0, 0, 0);
    EXPECT_EQ(player_State.lookOffset, 0x10000000u);
    cmd_Execute(55, 0x18000000, 0, 0, 0);
    EXPECT_EQ(player_State.lookOffset, 0x20000000u);
    cmd_Execute(56, 0x30000000, 0, 0, 0);
    EXPECT_EQ(player_State.lookOffset, 0xF0000000u);
    cmd_Execute(56, 0x7FFFFFFF, 0, 0, 0);
    EXPECT_EQ(player_State.lookOffset, 0xE0000000u);
    player_State.lookOffset = 0;
}

// Capture the flag: team 1 steps through its own flags (item 4093), team 2 through 4091.
TEST_F(InputState, command_42_steps_through_the_teams_flags_only)
{
    g_take = false;
    const PlayerState saved = player_State;
    ItemDef own{}, other{}, plain{};
    own.id = 4093;
    other.id = 4091;
    // One above a flag's id, so only an exact match may count as a flag.
    plain.id = 4093 + 1;
    dcb e[5]{};
    const ItemDef* kinds[5] = {&own, &plain, &other, &own, &plain};
    for (int32_t i = 0; i < 5; ++i) {
        e[i].item = 1;
        e[i].itemDef = const_cast<ItemDef*>(kinds[i]);
        player_State.markedList[i] = &e[i];
    }
    player_State.markedCount = 5;
    player_State.marked = &e[0];
    player.team = 1;
    game_StartSettings.gameType = 7;
    cmd_Execute(42, 0, 0, 0, 0);
    EXPECT_EQ(player_State.marked, &e[3]);
    cmd_Execute(42, 0, 0, 0, 0);
    EXPECT_EQ(player_State.marked, &e[0]) << "round to the first";
    cmd_Execute(42, 0, 0, 0, 1);
    EXPECT_EQ(player_State.marked, &e[3]) << "reverse";
    player.team = 2;
    cmd_Execute(42, 0, 0, 0, 0);
    EXPECT_EQ(player_State.marked, &e[2]);
    // Outside the flag games the command leaves the marked object where it was.
    game_StartSettings.gameType = 0;
    cmd_Execute(42, 0, 0, 0, 0);
    EXPECT_EQ(player_State.marked, &e[2]) << "no flags outside the flag games";
    player_State = saved;
}

} // namespace

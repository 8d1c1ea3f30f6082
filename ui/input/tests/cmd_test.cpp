#include "ui/input/tests/input_fixture.h"

#include "ai/core/ai.h"
#include "render/world/gsys_draw.h"
#include "world/player/player.h"

#include <algorithm>

using namespace inputtest;

namespace {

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
    net_MultiplayerGame = 0;
}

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

INSTANTIATE_TEST_SUITE_P(Values, MouseScale,
                         ::testing::Values(Scale{100, 0, 1, 84}, Scale{10, 0, 1, 1}, Scale{100, 0, 0, 116},
                                           Scale{500, 0, 0, 511}, Scale{100, 600, 0, 511}, Scale{100, 40, 0, 40}));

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

INSTANTIATE_TEST_SUITE_P(
    Texts, CommandLine,
    ::testing::Values(Line{"restart 3", true, 13, 3, 0, 0}, Line{"MOUSESCALE 7 8", true, 20, 7, 8, 0},
                      Line{"restart 1 2 3", true, 13, 1, 2, 3}, Line{"help", true, 9, 0, 0, 0},
                      // a second binding of command 152 sits at another index: its own id is queued
                      Line{"move_forward", true, 152, 0, 0, 0}, Line{"slide_left", true, 156, 0, 0, 0},
                      Line{"restart 1 2 3 4", false, 0, 0, 0, 0}, Line{"nosuchcommand", false, 0, 0, 0, 0},
                      Line{"", false, 0, 0, 0, 0}, Line{"   ", false, 0, 0, 0, 0}));

TEST_F(InputState, restart_asks_only_for_a_spawn_point_that_exists)
{
    g_take = false;
    uint32_t before = input_RespawnRequests();
    cmd_Execute(13, 40, 0, 0, 0);
    EXPECT_EQ(input_RespawnRequests(), before) << "no 40th spawn point";
    cmd_Execute(13, 0, 0, 0, 0);
    EXPECT_EQ(input_RespawnRequests(), before + 1) << "any spawn point";
}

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
    EXPECT_EQ(overlay_Pages.recentMessages, e.recent && e.paused ? 1 : 0) << e.open;
    EXPECT_EQ(obj_Paused, 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, Escape,
                         ::testing::Values(EscapeCase{"nothing", 0, 0, 0, 0, 1},
                                           EscapeCase{"quit prompt", 1, 0, 0, 0, 0}, EscapeCase{"help", 0, 1, 0, 0, 0},
                                           EscapeCase{"recent messages", 0, 0, 1, 0, 0},
                                           EscapeCase{"pause over the messages", 0, 0, 1, 1, 0}));

// The wingman orders go to the wingman helicopter's block as AI messages 13 to 19;
// nobody gets them while there is no wingman.
std::vector<uint32_t> g_delivered;
int32_t deliver(dcb*, const AiMessage* m)
{
    g_delivered.push_back(m->code);
    return 1;
}

TEST_F(InputState, wingman_orders_reach_the_wingmans_block_as_messages_13_to_19)
{
    g_take = false;
    ai_Init();
    cmd_Execute(300, 0, 0, 0, 0);
    EXPECT_EQ(ai_MessageCount(), 0);
    dcb heli{};
    AiBlock* b = ai_GetBlock(7);
    b->owner = &heli;
    b->state = b->nextState = 0;
    ASSERT_NE(ai_WingmanOrders(b), nullptr);
    for (int32_t id = 300; id <= 306; ++id)
        cmd_Execute(id, 0, 0, 0, 0);
    ASSERT_EQ(ai_MessageCount(), 7);
    const AiStateHandlers saved = ai_StateTable[0];
    ai_StateTable[0].message = deliver;
    g_delivered.clear();
    ai_ProcessMessages();
    ai_StateTable[0] = saved;
    std::sort(g_delivered.begin(), g_delivered.end());
    EXPECT_EQ(g_delivered, (std::vector<uint32_t>{13, 14, 15, 16, 17, 18, 19}));
    ai_Init();
}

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
    const PlayerState saved = player_State;
    player_State.markedList[0] = &a;
    player_State.markedList[1] = &b;
    player_State.markedList[2] = &c;
    player_State.markedCount = 3;
    player_State.marked = &a;
    cmd_Execute(32, 0, 0, 0, 0);
    EXPECT_EQ(player_State.marked, &b);
    cmd_Execute(32, 0, 0, 0, 1);
    cmd_Execute(32, 0, 0, 0, 1);
    EXPECT_EQ(player_State.marked, &c);
    player_State = saved;
}

} // namespace

// One game update: the mouse motion shared over a frame's updates, the steps
// in their order with the pause and menu gates, the countdowns, and the
// game-end decision.
#include "mission/session/game_update.h"
#include "ai/heli/heliblock.h"

#include "foundation/input/mouse.h"
#include "mission/events/event.h"
#include "foundation/platform/standin.h"
#include "foundation/platform/state.h"
#include "foundation/platform/sysblock.h"
#include "foundation/platform/window.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "net/client.h"
#include "net/netgame.h"
#include "net/server.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/particles/partmgr.h"
#include "ui/frontend/frontend.h"
#include "world/objects/obj.h"
#include "world/player/camera.h"

#include <gtest/gtest.h>

#include "ui/input/input.h"
#include "ui/input/msg.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class GameUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        state_Set(nullptr);
        game_StartSettings = GameStartSettings{};
        game_EndCode = 0;
        game_RemainingTime = -1;
        net_MultiplayerGame = 0;
        net_OwnsSimulation = 1;
        server_Init();  // a fresh server: its frame's timers start anew
        client_Reset(); // and a fresh client: nothing queued by an earlier game
        server_StartDelay = 0;
        obj_Player = nullptr;
        camera_Clear(); // a mission started by another test leaves its player tracked
        obj_Paused = obj_Frozen = 0;
        state_FirstUpdate = 0;
        state_NearDraw = 0;
        state_UpdatesThisFrame = 1;
    }
    void TearDown() override
    {
        // The server's and client's indexes sit on the heap that the next game's start renews.
        server_Shutdown();
        client_Shutdown();
        state_Set(nullptr);
        sys_Block.active = 0;
        sys_AppActive = 0;
        net_MultiplayerGame = 0;
        net_OwnsSimulation = 1;
        server_StartDelay = 0;
        obj_Paused = obj_Frozen = 0;
        game_EndCode = 0;
    }
    // The names of the notes since the last clear, in order.
    static std::vector<std::string> calls()
    {
        std::vector<std::string> v;
        for (uint32_t i = 0; i < standin_Count(); ++i)
            v.push_back(standin_Get(i).name);
        return v;
    }
    static bool called(const char* name)
    {
        for (const std::string& c : calls())
            if (c == name)
                return true;
        return false;
    }
};

// One drawn frame of n updates whose mouse moved by (dx, 0): what the input
// code got in each update.
std::vector<int32_t> frame(int32_t dx, int32_t n)
{
    sys_Block.active = 1;
    sys_AppActive = 1;
    std::vector<int32_t> got;
    mouse_Block.x = 320 + dx;
    mouse_Block.y = 240;
    state_UpdatesThisFrame = n;
    for (int32_t i = 0; i < n; ++i) {
        state_FirstUpdate = i == 0;
        state_NearDraw = i == n - 1;
        EXPECT_EQ(game_Update(), 0);
        got.push_back(mouse_Block.dx);
    }
    return got;
}

TEST_F(GameUpdate, frame_motion_is_shared_four_fold_and_added_to_the_last_update)
{
    frame(0, 1);
    frame(0, 1); // nothing left over from before
    // 10 over three updates: 4 x 10 = 40 shared 13, 13 and a remainder of 14,
    // each added to the update before it.
    EXPECT_EQ(frame(10, 3), (std::vector<int32_t>{13, 26, 27}));
    // One update takes 4 x 5 and adds the 14 before it.
    EXPECT_EQ(frame(5, 1), (std::vector<int32_t>{34}));
    // Negative motion truncates toward zero: -40 / 3 = -13, remainder -14.
    frame(0, 1);
    EXPECT_EQ(frame(-10, 3), (std::vector<int32_t>{-13, -26, -27}));
    frame(0, 1);
    // A frame of two updates, the second of them the last.
    EXPECT_EQ(frame(7, 2), (std::vector<int32_t>{14, 28}));
}

TEST_F(GameUpdate, mouse_is_not_read_while_the_window_is_inactive)
{
    frame(0, 1);
    frame(0, 1);
    sys_AppActive = 0;
    mouse_Block.x = 400;
    state_FirstUpdate = 1;
    state_NearDraw = 1;
    game_Update();
    EXPECT_EQ(mouse_Block.dx, 0);
    EXPECT_EQ(mouse_Block.x, 400); // not drained
}

// The particle step leaves its light colour (opaque, from the sky) behind.
bool particlesStepped() { return part_Manager && (part_Manager->lightColor & 0xFF000000u) == 0xFF000000u; }
void unstepParticles()
{
    if (!part_Manager)
        part_Init(0);
    part_Manager->lightColor = 0;
}

TEST_F(GameUpdate, steps_run_in_their_order)
{
    state_NearDraw = 1;
    msg_ClearAll();
    msg_AddLine("shown", 0);
    unstepParticles();
    standin_Clear();
    EXPECT_EQ(game_Update(), 0);
    EXPECT_TRUE(particlesStepped());
    EXPECT_EQ(input_Now(), game_StartSettings.updateNumber) << "the input step ran for this update";
    EXPECT_EQ(msg_GetList(MsgListKind::MessageHistory)->line[0].countdown, MSG_SHOW_UPDATES - 1) << "lines aged";
    // The object update is real and notes nothing; the camera follows no one. The server's
    // first frame shows through the steps it reaches that are not built yet.
    EXPECT_EQ(calls(), (std::vector<std::string>{"dlgmgr_Update", "script_Tick"}));
}

TEST_F(GameUpdate, looping_sounds_and_feedback_run_only_on_the_frames_last_update)
{
    state_NearDraw = 0;
    standin_Clear();
    heliblock_Local.flarePulse = 255;
    game_Update();
    EXPECT_EQ(heliblock_Local.flarePulse, 255) << "the feedback block's pulses decay only when it runs";
    heliblock_Local = HeliFeedbackBlock{};
}

TEST_F(GameUpdate, paused_stops_dialogs_the_count_the_server_and_the_world_graphics)
{
    obj_Paused = 1;
    const uint32_t updatesBefore = client_State.updatesSincePacket;
    const uint32_t framesBefore = client_TimeCounters[0], pausedBefore = client_TimeCounters[1];
    game_RemainingTime = 50;
    game_StartSettings.updateNumber = 7;
    cmd_Queue(0, 0, 0, 0, 0); // the empty command
    unstepParticles();
    const uint32_t phase = event_RotationPhase;
    standin_Clear();
    game_Update();
    EXPECT_EQ(event_RotationPhase, phase) << "no mission events while paused";
    EXPECT_EQ(cmd_PlayerQueue.count, 0u) << "the input step runs paused too";
    EXPECT_TRUE(particlesStepped());
    EXPECT_EQ(game_StartSettings.updateNumber, 7u);
    EXPECT_EQ(game_RemainingTime, 50);
    for (const char* off : {"dlgmgr_Update", "script_Tick"})
        EXPECT_FALSE(called(off)) << off;
    EXPECT_EQ(client_State.updatesSincePacket, updatesBefore + 1); // the client's step runs paused too
    EXPECT_EQ(client_TimeCounters[0], framesBefore + 1);
    EXPECT_EQ(client_TimeCounters[1], pausedBefore); // frames unpaused stand still
    EXPECT_EQ(game_StartSettings.playClock, 1u);     // the play clock counts every update
}

TEST_F(GameUpdate, dialogs_learn_of_a_drawn_frame_once)
{
    game_StartSettings.frameDrawn = 1;
    standin_Clear();
    game_Update();
    game_Update();
    std::vector<int32_t> seen;
    for (uint32_t i = 0; i < standin_Count(); ++i)
        if (std::strcmp(standin_Get(i).name, "dlgmgr_Update") == 0)
            seen.push_back(standin_Get(i).value);
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(game_StartSettings.updateNumber, 2u);
}

TEST_F(GameUpdate, pending_state_leaves_before_anything_runs)
{
    state_Set(&menus_PostMenuState);
    standin_Clear();
    EXPECT_NE(game_Update(), 0);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(game_StartSettings.updateNumber, 0u);
    EXPECT_EQ(game_StartSettings.playClock, 0u);
}

struct CountdownCase {
    const char* what;
    int32_t remaining, owns, paused, frozen, startDelay, multiplayer;
    int32_t want;
};

class RemainingTime : public GameUpdate, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(RemainingTime, counts_down_only_where_the_simulation_runs_freely)
{
    const CountdownCase& c = GetParam();
    game_RemainingTime = c.remaining;
    net_OwnsSimulation = c.owns;
    net_MultiplayerGame = c.multiplayer;
    obj_Paused = c.paused;
    obj_Frozen = c.frozen;
    server_StartDelay = c.startDelay;
    game_Update();
    EXPECT_EQ(game_RemainingTime, c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemainingTime,
                         ::testing::Values(CountdownCase{"running", 5, 1, 0, 0, 0, 0, 4},
                                           CountdownCase{"last_update", 1, 1, 0, 0, 0, 0, 0},
                                           CountdownCase{"already_up", 0, 1, 0, 0, 0, 0, 0},
                                           CountdownCase{"no_limit", -1, 1, 0, 0, 0, 0, -1},
                                           CountdownCase{"paused", 5, 1, 1, 0, 0, 0, 5},
                                           CountdownCase{"frozen", 5, 1, 0, 1, 0, 0, 5},
                                           CountdownCase{"start_delay_running", 5, 1, 0, 0, 3, 1, 5},
                                           CountdownCase{"client_does_not_own_it", 5, 0, 0, 0, 0, 1, 5}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST_F(GameUpdate, frames_per_second_is_taken_every_62nd_update)
{
    // Find the counter's phase, then count exactly one period.
    int32_t k = 0;
    game_StartSettings.framesPerSecond = -1;
    while (game_StartSettings.framesPerSecond == -1 && k < 62) {
        game_StartSettings.framesThisSecond = 5;
        game_Update();
        ++k;
    }
    ASSERT_EQ(game_StartSettings.framesPerSecond, 5);
    EXPECT_EQ(game_StartSettings.framesThisSecond, 0);
    for (int i = 1; i <= 62; ++i) {
        game_StartSettings.framesThisSecond = 9;
        game_StartSettings.framesPerSecond = -1;
        game_Update();
        if (i < 62) {
            ASSERT_EQ(game_StartSettings.framesPerSecond, -1) << i;
        }
    }
    EXPECT_EQ(game_StartSettings.framesPerSecond, 9);
}

struct EndCase {
    const char* what;
    int32_t code, multiplayer, owns;
    int32_t wantResult;
    const char* wantPending; // null: none
};

class EndCodes : public GameUpdate, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndCodes, decide_between_going_on_entering_again_and_the_menus)
{
    const EndCase& c = GetParam();
    game_EndCode = c.code;
    net_MultiplayerGame = c.multiplayer;
    net_OwnsSimulation = c.owns;
    EXPECT_EQ(game_Update(), c.wantResult);
    ScreenState* pending = state_GetPending();
    if (c.wantPending) {
        ASSERT_NE(pending, nullptr);
        EXPECT_STREQ(pending->name, c.wantPending);
    } else {
        EXPECT_EQ(pending, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, EndCodes,
                         ::testing::Values(EndCase{"play_on", 0, 0, 1, 0, nullptr},
                                           EndCase{"leave", 1, 0, 1, 1, "Post Menu"},
                                           EndCase{"quit", 2, 0, 1, 1, "Post Menu"},
                                           EndCase{"game_over", 3, 1, 1, 1, "Post Menu"},
                                           EndCase{"timing_check", 6, 1, 0, 1, "Post Menu"},
                                           EndCase{"unknown_code", 5, 0, 1, 1, "Post Menu"},
                                           EndCase{"negative_code", -1, 0, 1, 1, "Post Menu"},
                                           EndCase{"mission_link", 8, 0, 1, 1, "Game Loop"},
                                           EndCase{"mission_link_multiplayer", 8, 1, 1, 1, "Game Loop"},
                                           EndCase{"restart_on_a_client", 4, 1, 0, 1, "Game Loop"},
                                           EndCase{"restart_on_a_host", 4, 1, 1, 1, "Post Menu"}),
                         [](const auto& i) { return std::string(i.param.what); });

} // namespace

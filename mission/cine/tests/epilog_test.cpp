// The mission epilog step by step with a player record the test moves: the
// start, the climb and fly-out commands, the turn back, the white-out, the
// score screen's rows and the end code; and the ends that phases 1 and 2
// reach by time when the helicopter does not climb or fly.
#include "foundation/math/fixmath.h"
#include "foundation/platform/standin.h"
#include "mission/cine/cine.h"
#include "mission/cine/cine_event.h"
#include "mission/cine/epilog.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "net/server.h"
#include "ui/input/input.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kUnit = 65536;

class Epilog : public ::testing::Test {
protected:
    void SetUp() override
    {
        math_InitSinTable();
        cine_Init();
        standin_Clear();
        player = dcb{};
        player.pos.pos = {500 * kUnit, -500 * kUnit, 100 * kUnit};
        player.matrix.m[2][3] = 100 * kUnit;
        obj_Player = &player;
        server_GameOver = 1;
        game_EndCode = 0;
        cmd_PlayerQueue.count = 0;
        clearScore();
    }
    void TearDown() override
    {
        cine_Init();
        obj_Player = nullptr;
        server_GameOver = 0;
        game_EndCode = 0;
        cmd_PlayerQueue.count = 0;
        clearScore();
    }
    static void clearScore()
    {
        for (int32_t& c : server_MissionCounters)
            c = 0;
        server_Mission = ServerMission{};
        bms_Header = BmsHeader{};
    }
    // One update; the commands it queued.
    std::vector<PlayerCommand> step()
    {
        cmd_PlayerQueue.count = 0;
        cine_Tick();
        return {cmd_PlayerQueue.slot, cmd_PlayerQueue.slot + cmd_PlayerQueue.count};
    }
    // The camera's ground position: 6 units west of where the player started.
    void putPlayerAt(double dx, double dy, double z)
    {
        player.pos.pos.x = static_cast<int32_t>((494 + dx) * kUnit);
        player.pos.pos.y = static_cast<int32_t>((-500 + dy) * kUnit);
        player.pos.pos.z = static_cast<int32_t>(z * kUnit);
    }
    // Out past 180 units, then straight into the camera: phase 4.
    void flyOutAndBack()
    {
        putPlayerAt(200, 0, 230);
        step();
        step();
        putPlayerAt(2, 0, 236);
        step();
    }
    dcb player;
};

TEST_F(Epilog, the_start_lifts_the_player_and_cuts_to_a_camera_above_it)
{
    epilog_Start();
    EXPECT_EQ(player.pos.pos.z, 160 * kUnit);
    EXPECT_EQ(player.matrix.m[2][3], 160 * kUnit);
    std::vector<int32_t> kinds;
    for (CineEvent* e = cine_State.head; e; e = e->next)
        kinds.push_back(e->Kind());
    EXPECT_EQ(kinds, (std::vector<int32_t>{CINE_MOVECAMERA, CINE_LETTERBOX, CINE_EDITFADE}));
    EXPECT_EQ(cine_State.epilogMode, 1);
    EXPECT_EQ(cine_State.epilogPhase, 1);
    EXPECT_EQ(cine_State.playing, 1);
    step();
    step(); // the one-tick cut has finished
    // The cut: camera 1 at (player x - 6, player y, 240), 70 degrees down.
    EXPECT_EQ(cine_State.primaryCamera, 1);
    EXPECT_EQ(cine_State.camera[1].pos.x, 494 * kUnit);
    EXPECT_EQ(cine_State.camera[1].pos.y, -500 * kUnit);
    EXPECT_EQ(cine_State.camera[1].pos.z, 240 * kUnit);
    EXPECT_NEAR(static_cast<int32_t>(cine_State.camera[1].ang[1]) / 11930465.0, -70.0, 0.01);
}

TEST_F(Epilog, a_helicopter_already_high_leaves_phase_1_at_once_and_climbs_by_40_up_to_1400)
{
    epilog_Start();
    putPlayerAt(0, 0, 230);
    step();
    EXPECT_EQ(cine_State.epilogPhase, 2);
    std::vector<int32_t> climbs;
    for (int i = 0; i < 40; ++i)
        for (const PlayerCommand& c : step())
            if (c.id == 260) {
                EXPECT_EQ(c.a, 0);
                EXPECT_EQ(c.c, 0x12345678);
                climbs.push_back(c.b);
            }
    ASSERT_EQ(climbs.size(), 40u);
    EXPECT_EQ(climbs[0], 40);
    EXPECT_EQ(climbs[1], 80);
    EXPECT_EQ(climbs[34], 1400);
    EXPECT_EQ(climbs[39], 1400);
}

TEST_F(Epilog, phases_1_and_2_end_by_time_when_the_helicopter_neither_climbs_nor_flies)
{
    epilog_Start();
    int32_t updates = 0;
    while (cine_State.epilogPhase == 1 && updates < 5000) {
        step();
        ++updates;
    }
    EXPECT_EQ(updates, 1861);
    ASSERT_EQ(cine_State.epilogPhase, 2);
    updates = 0;
    while (cine_State.epilogPhase == 2 && updates < 5000) {
        step();
        ++updates;
    }
    EXPECT_EQ(updates, 1861);
    EXPECT_EQ(cine_State.epilogPhase, 3);
}

TEST_F(Epilog, the_return_turns_toward_the_camera_at_most_1024_and_whites_out_near_it)
{
    epilog_Start();
    putPlayerAt(200, 0, 230); // 200 units east of the camera: phase 2 hands over at once
    step();
    step();
    ASSERT_EQ(cine_State.epilogPhase, 3);
    // Heading toward the camera is 180 degrees; the player faces 0.
    std::vector<PlayerCommand> cmds = step();
    ASSERT_GE(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].id, 263u);
    EXPECT_EQ(cmds[0].b, -1024); // 0x80000000 as a signed difference, shifted by 17, held to 1024
    EXPECT_EQ(cmds[1].id, 260u);
    // 20 units away the white fade is 1 - 20/24.
    putPlayerAt(20, 0, 236);
    step();
    EXPECT_EQ(cine_State.fadeOn, 1);
    EXPECT_NEAR(cine_State.fadeAlpha, 1.0f - 20.0f / 24.0f, 1e-3);
    // Leaving the 80-unit circle again ends the phase.
    putPlayerAt(90, 0, 236);
    step();
    EXPECT_EQ(cine_State.epilogPhase, 4);
    EXPECT_EQ(cine_State.whiteOutDone, 1);
    EXPECT_FLOAT_EQ(cine_State.fadeAlpha, 1.0f);
}

TEST_F(Epilog, the_score_screen_waits_for_a_drawn_frame_then_counts_its_rows)
{
    server_MissionCounters[7] = 2500;  // mission-target points
    server_MissionCounters[9] = 50000; // enemy points of the first kind
    server_MissionCounters[15] = 0;    // friendly points
    server_MissionPoints = 0;          // objective points
    epilog_Start();
    flyOutAndBack();
    ASSERT_EQ(cine_State.epilogPhase, 4);
    step();
    EXPECT_EQ(cine_State.epilogPhase, 4); // no frame drawn yet
    cine_State.frameDrawn = 1;
    const int32_t clock = cine_State.clock + 1; // the update that builds it
    step();
    ASSERT_EQ(cine_State.epilogPhase, 5);
    std::vector<int32_t> counterStarts;
    int32_t textStart = -1, imageStart = -1;
    for (CineEvent* e = cine_State.head; e; e = e->next) {
        if (e->Kind() == CINE_EPILOGCOUNTER)
            counterStarts.push_back(e->start);
        if (e->Kind() == CINE_TEXTFADE)
            textStart = e->start;
        if (e->Kind() == CINE_IMAGEFADE)
            imageStart = e->start;
    }
    // Rows after targets 2500, 50000, 0, 0: gaps 157, 2532, 60, 60.
    const int32_t r1 = clock + 125;
    EXPECT_EQ(counterStarts,
              (std::vector<int32_t>{r1, r1 + 157, r1 + 157 + 2532, r1 + 157 + 2532 + 60, r1 + 157 + 2532 + 120}));
    EXPECT_EQ(textStart, counterStarts.back());
    EXPECT_EQ(imageStart, clock + 1);
}

TEST_F(Epilog, the_score_rows_count_up_the_mission_score_with_its_counts_and_totals)
{
    int32_t* c = server_MissionCounters;
    c[3] = 4, c[4] = 2, c[5] = 1;  // enemies at the start
    c[6] = 1, c[7] = 500;          // one mission target
    c[8] = 3, c[9] = 300;          // enemy persons
    c[10] = 1, c[11] = 250;        // an enemy vehicle
    c[14] = 1, c[15] = -100;       // a friendly unit
    server_Mission.targets[2] = 2; // two targets, both of team 2
    bms_Header.winMsg[0] = 5;      // goals 1 and 3 can be won
    bms_Header.winMsg[2] = 7;
    net_MultiplayerGame = 0;
    game_StartSettings.difficulty = 0;
    server_AddMissionPoints(1, 400); // goal 1 won
    epilog_Start();
    flyOutAndBack();
    cine_State.frameDrawn = 1;
    step();
    ASSERT_EQ(cine_State.epilogPhase, 5);
    struct Shown {
        int32_t target, count, total;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> rows;
    for (CineEvent* e = cine_State.head; e; e = e->next)
        if (e->Kind() == CINE_EPILOGCOUNTER) {
            const auto* r = static_cast<const CineEpilogCounter*>(e);
            rows.push_back({r->target, r->count, r->total});
        }
    // Targets, enemies (300 + 250 of 3 + 1 of 7), friends, objectives (1 of 2), the sum.
    const std::vector<Shown> expected = {{500, 1, 2}, {550, 4, 7}, {-100, 1, -1}, {400, 1, 2}, {1350, -1, -1}};
    EXPECT_EQ(rows, expected);
}

TEST_F(Epilog, the_game_ends_when_the_counter_passes_18600)
{
    epilog_Start();
    flyOutAndBack();
    cine_State.frameDrawn = 1;
    step();
    ASSERT_EQ(cine_State.epilogPhase, 5);
    int32_t updates = 0;
    while (game_EndCode == 0 && updates < 20000) {
        step();
        ++updates;
    }
    EXPECT_EQ(game_EndCode, 1);
    // The counter stood at 1 from the return; it passes 18600 on its 18600th further step.
    EXPECT_EQ(updates, 18600);
    EXPECT_EQ(cine_State.fadeOn, 0);
}

struct GapCase {
    int32_t target, gap;
};
class EpilogGaps : public ::testing::TestWithParam<GapCase> {};
TEST_P(EpilogGaps, a_row_starts_after_the_last_by_its_count_time)
{
    EXPECT_EQ(epilog_RowGap(GetParam().target), GetParam().gap);
}
INSTANTIATE_TEST_SUITE_P(Table, EpilogGaps,
                         ::testing::Values(GapCase{0, 60}, GapCase{2500, 157}, GapCase{50000, 2532},
                                           GapCase{-2500, 157}, GapCase{599, 60}, GapCase{600, 62}));

} // namespace

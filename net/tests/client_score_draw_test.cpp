// The score panel and the kill list, read back from the screen. The solid-block font draws
// only 'W' and a few other letters (each a 16-pixel-high block from the text's top), so the
// names below show where every line went while scores and titles leave no pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/text/errlog.h"
#include "mission/session/game.h"
#include "net/client.h"
#include "net/netgame.h"
#include "render/draw2d/draw2d.h"
#include "render/draw2d/font.h"
#include "testsupport/fontfixture.h"
#include "testsupport/screen.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"

namespace {

class ScorePanel : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        file_Init(); // the heaps are the test program's, made once
        file_EnableLog(0);
        errlog_Enable(0);
        math_InitSinTable();
        draw2d_Screen = ScreenRect{W, H, 0, 0, 0, 0};
        draw2d_FullViewport(&draw2d_Screen);
        folder.write("blocks.fnt", fontfixture::blocksFile());
        ASSERT_EQ(font_Load("blocks.fnt", &game_Fonts[0], 0x10000), 0);
        ASSERT_EQ(dcb_AllocPools(), 0);
        world_Reset();
        client_Reset();
        net_MultiplayerGame = 1;
        net_OwnsSimulation = 0;
        obj_Player = nullptr;
    }
    void TearDown() override
    {
        netmsg_ResetQueue(&client_Queue, 0); // the next test finds nothing queued
        client_Shutdown();
        obj_Player = nullptr;
        net_MultiplayerGame = 0;
        net_OwnsSimulation = 1;
        net_GameType = 0;
        dcb_FreePools();
        font_Free(&game_Fonts[0]);
        file_Init();
        ScreenTest::TearDown();
    }
    // Kill-list row i for person i of the team, named by its number of 'W's.
    void row(int32_t i, int32_t team, int32_t widths)
    {
        dcb& o = dcb_Pools.pool[0][i];
        o.item = 1;
        o.team = static_cast<uint8_t>(team);
        ClientKillRow& k = client_State.kills[client_State.killCount++];
        k = ClientKillRow{};
        std::memset(k.name, 'W', static_cast<size_t>(widths));
        k.score = static_cast<int16_t>(50 - i);
        k.object = k.object2 = static_cast<uint16_t>(i);
    }
    std::vector<uint32_t> draw()
    {
        dev.begin(0xFF000000);
        client_DrawScorePanel();
        dev.end();
        return dev.pixels();
    }
    // The lit pixels of the picture inside x0..x1, y0..y1 (screen pixels, inclusive).
    int32_t litIn(const std::vector<uint32_t>& px, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
    {
        int32_t n = 0;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                n += at(px, x, y) != 0;
        return n;
    }
};

// At 1024 x 768 a virtual unit is a pixel: the panel's lines start at x 845, y 395 + 15 n,
// each 16 pixels high, so line n alone lights the rows 395 + 15 n + 1 .. 395 + 15 n + 14.
TEST_P(ScorePanel, deathmatch_shows_eight_rows_and_the_local_player_s_own_below_them)
{
    net_GameType = 0;
    for (int32_t i = 0; i < 10; ++i)
        row(i, 0, 1 + (i % 3));
    auto line = [&](const std::vector<uint32_t>& px, int32_t n) {
        return litIn(px, 845, 395 + 15 * n + 1, W - 1, 395 + 15 * n + 14);
    };
    obj_Player = &dcb_Pools.pool[0][9]; // ranked tenth
    std::vector<uint32_t> px = draw();
    for (int32_t n = 0; n < 9; ++n)
        EXPECT_GT(line(px, n), 0) << n;
    EXPECT_EQ(litIn(px, 0, 395 + 15 * 9 + 1, W - 1, H - 1), 0); // no tenth line
    EXPECT_EQ(litIn(px, 0, 0, 844, H - 1), 0);

    obj_Player = &dcb_Pools.pool[0][2]; // among the eight: nothing follows them
    px = draw();
    EXPECT_GT(line(px, 7), 0);
    EXPECT_EQ(litIn(px, 0, 395 + 15 * 8 + 1, W - 1, H - 1), 0);
}

TEST_P(ScorePanel, draws_nothing_in_mode_2_outside_multiplayer_or_after_the_game)
{
    row(0, 0, 3);
    client_CycleScoreDisplay();
    client_CycleScoreDisplay(); // mode 2
    EXPECT_EQ(litIn(draw(), 0, 0, W - 1, H - 1), 0);
    client_CycleScoreDisplay(); // mode 0 again
    EXPECT_GT(litIn(draw(), 0, 0, W - 1, H - 1), 0);
    net_MultiplayerGame = 0;
    EXPECT_EQ(litIn(draw(), 0, 0, W - 1, H - 1), 0);
    net_MultiplayerGame = 1;
    client_State.gameEnded = 1;
    EXPECT_EQ(litIn(draw(), 0, 0, W - 1, H - 1), 0);
}

// Kill list in a team game: team 1 in the left column (x 130), team 2 in the right (x 600),
// rows 28 apart from y 160, in the team colours; a third team's row is left out.
TEST_P(ScorePanel, kill_list_puts_the_two_teams_in_their_columns_and_leaves_a_third_out)
{
    net_GameType = 1;
    row(0, 1, 2);
    row(1, 3, 5);
    row(2, 2, 2);
    row(3, 1, 1);
    client_CycleScoreDisplay(); // mode 1
    const std::vector<uint32_t> px = draw();
    auto band = [](int32_t n) { return 160 + 28 * n; };
    EXPECT_GT(litIn(px, 130, band(0), 599, band(0) + 15), 0);
    EXPECT_GT(litIn(px, 130, band(1), 599, band(1) + 15), 0);
    EXPECT_EQ(litIn(px, 130, band(2), 599, band(2) + 15), 0);
    EXPECT_GT(litIn(px, 600, band(0), W - 1, band(0) + 15), 0);
    EXPECT_EQ(litIn(px, 600, band(1), W - 1, band(1) + 15), 0); // the team-3 row did not go here
    EXPECT_EQ(litIn(px, 0, 0, 129, H - 1), 0);
    // Colours: blue for team 1, red for team 2, taken inside the first block of each name.
    auto inside = [&](int32_t x0, int32_t x1) {
        for (int32_t x = x0; x < x1; ++x)
            if (at(px, x, band(0) + 8))
                return at(px, x + 4, band(0) + 8);
        return 0u;
    };
    EXPECT_LE(screentest::channelDiff(inside(130, 599), 0x00AFFFu), 2);
    EXPECT_LE(screentest::channelDiff(inside(600, W - 5), 0xFF0000u), 2);
}

INSTANTIATE_TEST_SUITE_P(Screen, ScorePanel, ::testing::Values(screentest::ScreenSize{1024, 768}),
                         screentest::sizeName);

} // namespace

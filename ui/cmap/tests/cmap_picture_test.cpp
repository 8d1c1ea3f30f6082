// The command map over the sample mission, drawn headless: the map view with
// its grid, picture and icons, and each of the other five tabs, against their
// reference pictures; picking the player's icon and the view's limits.
#include "mission/session/tests/session_fixture.h"

#include "foundation/math/fixmath.h"
#include "mission/session/game_util.h"
#include "net/client.h"
#include "testsupport/screen.h"
#include "ui/cmap/cmap.h"
#include "ui/input/input.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// A mission leaves module state behind (the HUD's fade memory, the frame counter) that
// later tests of this program would draw with: each test plays it in a child process.
template <class Body> [[noreturn]] void inChild(Body body)
{
    body();
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

// The game lives in the child only: the parent process keeps no device or module state of it.
class CmapFrameGame : public sessiontest::SampleGame {
public:
    void TestBody() override {}
    using SampleGame::kH;
    using SampleGame::kW;
    using SampleGame::shown;
    void begin() { SetUp(); }
    void end() { TearDown(); }

    void SetUp() override
    {
        SampleGame::SetUp();
        math_InitSinTable();
        cmap_View = CmapView{0, 0, 0, 1, 0, 1, 1, 1, 1, 0};
        input_MapZoom = 0x10000;
        client_Settings = ClientGameSettings{};
    }
    void TearDown() override
    {
        game_StartSettings.commandMapOpen = 0;
        client_Settings = ClientGameSettings{};
        SampleGame::TearDown();
    }
    // Runs the sample mission; `look` sees each new update until it answers true.
    void run(const std::function<bool(uint32_t update)>& look)
    {
        sessiontest::Driver driver;
        bool leaving = false;
        uint32_t last = 0;
        driver.onReading = [&] {
            if (leaving || state_GetCurrent() != &game_LoopState || !obj_Player)
                return;
            const uint32_t u = game_StartSettings.updateNumber;
            if (u == last)
                return;
            last = u;
            if (look(u) || u > 2000) {
                game_EndCode = 1;
                leaving = true;
            }
        };
        sessiontest::runDriven(driver);
    }
};

class CmapFrame : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CmapFrame, every_tab_matches_its_picture)
{
    EXPECT_EXIT(
        inChild([&] {
            CmapFrameGame g;
            g.begin();
            static const char* const kNames[CMAP_TABS] = {"map", "voice", "players", "team", "weapons", "mission"};
            std::vector<std::vector<uint32_t>> pictures(CMAP_TABS);
            int32_t tab = -1;
            uint32_t since = 0;
            g.shown.keepLast = true;
            client_Settings.gameType = 1;
            client_Settings.timeLimit = 20;
            client_Settings.maxPlayers = 8;
            client_Settings.attribOptions = 0x41;
            std::snprintf(client_Settings.mission, sizeof client_Settings.mission, "sample.bms");
            g.run([&](uint32_t u) {
                if (u < 60)
                    return false;
                if (tab < 0) {
                    EXPECT_EQ(cmap_State.tab, -1); // the mission's start left the map closed
                    game_ToggleCommandMap();
                    EXPECT_EQ(cmap_State.tab, 0);
                    tab = 0;
                    since = u;
                    g.shown.last.clear();
                    return false;
                }
                if (u < since + 6 || g.shown.last.empty())
                    return false;
                pictures[size_t(tab)] = g.shown.last;
                if (++tab == CMAP_TABS)
                    return true;
                // The weapon tab tells that a single-player mission has begun: its rows wait for a start delay.
                cmap_Open(tab);
                since = u;
                g.shown.last.clear();
                return false;
            });
            const auto dir = screentest::picturesBeside(__FILE__);
            for (int32_t t = 0; t < CMAP_TABS; ++t) {
                ASSERT_EQ(pictures[size_t(t)].size(), size_t(g.kW) * g.kH) << kNames[t];
                EXPECT_TRUE(screentest::matchesPicture(dir / (std::string("cmap_") + kNames[t] + "_640x480.png"),
                                                       pictures[size_t(t)], g.kW, g.kH));
            }
            g.end();
        }),
        ::testing::ExitedWithCode(0), "");
}

TEST_F(CmapFrame, a_click_on_the_players_icon_selects_it_and_scrolling_stops_at_1024_units)
{
    EXPECT_EXIT(inChild([&] {
                    CmapFrameGame g;
                    g.begin();
                    int32_t phase = 0;
                    dcb* picked = nullptr;
                    dcb* far = obj_Player;
                    Fixed16 offsetX = 0, offsetY = 0;
                    g.run([&](uint32_t u) {
                        if (u < 60)
                            return false;
                        switch (phase) {
                        case 0:
                            game_ToggleCommandMap();
                            ++phase;
                            return false;
                        case 1: {
                            // The player is at the map's centre: the icon list of the last draw holds it there.
                            EXPECT_GT(cmap_IconCount(), 0);
                            const CmapTransform t =
                                cmap_MakeTransform(&draw2d_Screen, obj_Player->pos.pos.x, obj_Player->pos.pos.y,
                                                   input_MapZoom, 48, 200, 592, 456, 0);
                            EXPECT_EQ(cmap_NearestIcon(t.sx, t.sy), obj_Player);
                            far = cmap_NearestIcon(t.left + 3,
                                                   t.top + 3); // the map's empty corner: nothing within 31 pixels
                            cmap_State.cursorX = t.sx;
                            cmap_State.cursorY = t.sy;
                            cmap_State.click = 1;
                            ++phase;
                            return false;
                        }
                        case 2:
                            picked = cmap_State.selected;
                            for (int i = 0; i < 40; ++i)
                                cmap_MoveView(0x1000000, -0x1000000);
                            offsetX = cmap_View.offsetX;
                            offsetY = cmap_View.offsetY;
                            return true;
                        }
                        return false;
                    });
                    EXPECT_EQ(far, nullptr);
                    EXPECT_EQ(picked, obj_Player);
                    EXPECT_EQ(offsetX, 0x4000000);
                    EXPECT_EQ(offsetY, -0x4000000);
                    g.end();
                }),
                ::testing::ExitedWithCode(0), "");
}

} // namespace

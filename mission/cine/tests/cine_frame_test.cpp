// The campaign mission's opening cinematic in the running game, headless:
// three moments against their pictures (the flight with the title, the typed
// line, the cross-fade between the two cameras), and the game's own view once
// the cinematic has ended. Every game starts from the same state.
#include "mission/session/tests/session_fixture.h"

#include "foundation/math/fixmath.h"
#include "mission/cine/cine.h"
#include "platform/crt.h"
#include "testsupport/screen.h"

#include <functional>

namespace {

inline int32_t campaignFrontEnd()
{
    std::strcpy(game_StartSettings.missionFile, "sptmr_12.bms");
    game_StartSettings.multiplayer = 0;
    game_StartSettings.gameType = 0;
    state_Set(&game_LoopState);
    return 1;
}
ScreenState g_campaign = {"Front End", nullptr, campaignFrontEnd, nullptr, nullptr, nullptr, "Startup"};

// Readings of the test's clock after which a game that never reached its moment is given up.
constexpr uint32_t kMaxReadings = 20000;

class CineFrame : public sessiontest::SampleGame {
protected:
    void SetUp() override
    {
        SampleGame::SetUp();
        math_InitSinTable();
        plat_SRand(1);
        obj_WorldUpdateCounter = 0;
        cine_Init();
    }
    void TearDown() override
    {
        cine_Init();
        SampleGame::TearDown();
    }
    // Plays the mission; `look` sees every reading. False when the game never said it was done.
    bool run(const std::function<bool(uint32_t update)>& look)
    {
        sessiontest::Driver driver;
        bool leaving = false;
        uint32_t readings = 0;
        driver.onReading = [&] {
            if (leaving)
                return;
            if (++readings > kMaxReadings) {
                game_EndCode = 1;
                leaving = true;
                return;
            }
            if (state_GetCurrent() != &game_LoopState)
                return;
            if (look(game_StartSettings.updateNumber)) {
                game_EndCode = 1;
                leaving = true;
            }
        };
        sessiontest::runDriven(driver, &g_campaign);
        return readings <= kMaxReadings;
    }
};

TEST_F(CineFrame, three_moments_of_the_opening_match_their_pictures_and_the_game_view_follows)
{
    const uint32_t moments[3] = {250, 700, 810};
    std::vector<uint32_t> shots[3];
    int32_t cameraAt[3] = {};
    int32_t playingAfter = -1;
    int next = 0;
    shown.keepLast = true;
    const bool done = run([&](uint32_t update) {
        if (next < 3) {
            if (update < moments[next])
                shown.last.clear();
            else if (!shown.last.empty()) {
                shots[next] = shown.last;
                cameraAt[next] = cine_State.primaryCamera;
                ++next;
            }
            return false;
        }
        if (update < 1300)
            return false;
        playingAfter = cine_IsPlaying() ? 1 : 0;
        return true;
    });
    ASSERT_TRUE(done) << "the game never reached update 1300";
    ASSERT_EQ(next, 3);
    EXPECT_EQ(cameraAt[0], 1);
    EXPECT_EQ(cameraAt[1], 1);
    EXPECT_EQ(playingAfter, 0); // the cinematic lasts 1250 ticks
    const auto pictures = screentest::picturesBeside(__FILE__);
    const char* names[3] = {"cine_title_640x480.png", "cine_typed_640x480.png", "cine_crossfade_640x480.png"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(shots[i].size(), size_t(kW) * kH) << i;
        EXPECT_TRUE(screentest::matchesPicture(pictures / names[i], shots[i], kW, kH)) << names[i];
    }
    // The letterbox: the top and bottom 60 rows are black while the bars are full.
    for (int i = 0; i < 3; ++i)
        for (int y : {0, 30, 59, 421, 479})
            for (int x : {1, 320, 638})
                EXPECT_EQ(shots[i][size_t(y) * kW + size_t(x)] & 0xFFFFFFu, 0u) << i << " " << x << "," << y;
}

} // namespace

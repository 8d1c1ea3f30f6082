// The in-game frame of the sample mission, started from the front end and run
// headless: the picture after 200 updates against its reference, and the same
// picture again after the device was lost and regained.
#include "mission/session/tests/session_fixture.h"

#include "foundation/math/fixmath.h"
#include "mission/session/game_frame.h"
#include "platform/gpu/gpu.h"
#include "testsupport/screen.h"

#include <functional>

namespace {

class SampleFrame : public sessiontest::SampleGame {
protected:
    void SetUp() override
    {
        SampleGame::SetUp();
        math_InitSinTable(); // as the game's start-up does
    }
    // Runs the sample mission from the menus; `look` sees every reading of the clock.
    void run(const std::function<bool(uint32_t update)>& look)
    {
        sessiontest::Driver driver;
        bool leaving = false;
        driver.onReading = [&] {
            if (leaving || state_GetCurrent() != &game_LoopState)
                return;
            if (look(game_StartSettings.updateNumber)) {
                game_EndCode = 1;
                leaving = true;
            }
        };
        sessiontest::g_driver = &driver;
        StateClock clock{sessiontest::driverTicks, sessiontest::driverSleep};
        state_SetClock(&clock);
        state_RunLoop(&sessiontest::g_frontEnd);
        state_SetClock(nullptr);
        sessiontest::g_driver = nullptr;
    }
};

TEST_F(SampleFrame, frame_after_200_updates_matches_its_picture_and_again_after_a_device_loss)
{
    std::vector<uint32_t> first, second;
    int32_t skippedWhileLost = 0;
    int phase = 0;
    run([&](uint32_t update) {
        switch (phase) {
        case 0:
            if (update >= 195) {
                shown.keepLast = true;
                phase = 1;
            }
            return false;
        case 1:
            if (update >= 200 && !shown.last.empty()) {
                first = shown.last;
                shown.last.clear();
                ghw_GetDevice()->SimulateLoss();
                phase = 2;
            }
            return false;
        case 2:
            if (update >= 210) {
                skippedWhileLost = shown.last.empty();
                ghw_GetDevice()->SimulateRegain();
                phase = 3;
            }
            return false;
        default:
            if (update >= 220 && !shown.last.empty()) {
                second = shown.last;
                return true;
            }
            return false;
        }
    });
    ASSERT_EQ(first.size(), size_t(kW) * kH);
    ASSERT_EQ(second.size(), size_t(kW) * kH);
    // Nothing was presented while the device was lost.
    EXPECT_TRUE(skippedWhileLost);
    const auto pictures = screentest::picturesBeside(__FILE__);
    EXPECT_TRUE(screentest::matchesPicture(pictures / "sample_frame_640x480.png", first, kW, kH));
    // The clouds have drifted by the second frame: it has its own picture.
    EXPECT_TRUE(screentest::matchesPicture(pictures / "sample_frame_after_loss_640x480.png", second, kW, kH));
}

} // namespace

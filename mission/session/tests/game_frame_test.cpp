// The in-game frame of the sample mission, started from the front end and run
// headless: the picture after 200 updates against its reference, and the same
// picture again after the device was lost and regained; the screen tints.
#include "mission/session/tests/session_fixture.h"

#include "foundation/math/fixmath.h"
#include "mission/session/game_frame.h"
#include "net/server.h"
#include "platform/gpu/gpu.h"
#include "testsupport/screen.h"
#include "world/player/player.h"
#include "world/weapons/weapon.h"

#include <cstdlib>
#include <functional>

namespace {

class SampleFrame : public sessiontest::SampleGame {
protected:
    void SetUp() override
    {
        SampleGame::SetUp();
        math_InitSinTable(); // as the game's start-up does
    }
    static constexpr uint32_t kLastUpdate = 5000;
    // Runs the sample mission from the menus; `look` sees every reading of the clock.
    void run(const std::function<bool(uint32_t update)>& look)
    {
        sessiontest::Driver driver;
        bool leaving = false;
        driver.onReading = [&] {
            if (leaving || state_GetCurrent() != &game_LoopState)
                return;
            // A game that never shows what the test waits for ends the test, not the run.
            const bool late = game_StartSettings.updateNumber > kLastUpdate;
            if (late)
                ADD_FAILURE() << "what the test waits for was not shown by update " << kLastUpdate;
            if (late || look(game_StartSettings.updateNumber)) {
                game_EndCode = 1;
                leaving = true;
            }
        };
        sessiontest::runDriven(driver);
    }
    static int32_t channel(uint32_t p, int shift) { return int32_t((p >> shift) & 255); }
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

// The player's white flash blends the picture halfway to white at 128; its
// red flash keeps the red and takes green and blue down by half its amount.
TEST_F(SampleFrame, white_and_red_flashes_tint_the_whole_frame)
{
    std::vector<uint32_t> plain, still, white, red;
    int phase = 0;
    shown.keepLast = true;
    run([&](uint32_t update) {
        // The player's update fades the flashes: each phase holds its own up.
        if (phase == 2)
            player_State.flash[PLAYER_FLASH_SCREEN] = 128;
        if (phase == 3)
            player_State.flash[PLAYER_FLASH_B] = 200;
        if (update < 100 || shown.last.empty())
            return false;
        switch (phase) {
        case 0:
            plain = shown.last;
            break;
        case 1:
            still = shown.last;
            player_State.flash[PLAYER_FLASH_SCREEN] = 128;
            break;
        case 2:
            white = shown.last;
            player_State.flash[PLAYER_FLASH_SCREEN] = 0;
            player_State.flash[PLAYER_FLASH_B] = 200;
            break;
        default:
            red = shown.last;
            return true;
        }
        shown.last.clear();
        ++phase;
        return false;
    });
    player_State.flash[PLAYER_FLASH_SCREEN] = player_State.flash[PLAYER_FLASH_B] = 0;
    ASSERT_EQ(plain.size(), size_t(kW) * kH);
    ASSERT_EQ(still.size(), plain.size());
    ASSERT_EQ(white.size(), plain.size());
    ASSERT_EQ(red.size(), plain.size());
    // A grid over the frame inside its black edge, at the points that stayed the same
    // over two plain frames: clouds, smoke, the walking squad and the held rifle's sway
    // move a little from frame to frame.
    int32_t off = 0, points = 0;
    for (int32_t y = 20; y < kH - 20; y += 23)
        for (int32_t x = 20; x < kW - 20; x += 31) {
            const size_t at = size_t(y) * kW + x;
            const uint32_t a = plain[at], b = white[at], c = red[at];
            bool moved = false;
            for (int shift : {0, 8, 16})
                moved |= std::abs(channel(a, shift) - channel(still[at], shift)) > 12;
            if (moved)
                continue;
            bool bad = false;
            for (int shift : {0, 8, 16}) {
                // Alpha 128 of 255: p + (255 - p) * 128 / 255.
                const int32_t toWhite = channel(a, shift) + (255 - channel(a, shift)) * 128 / 255;
                bad |= std::abs(channel(b, shift) - toWhite) > 12;
            }
            // 0xFFFFFFFF - 100 x 0x0101: red kept, green and blue times 155/255.
            bad |= std::abs(channel(c, 16) - channel(a, 16)) > 12;
            for (int shift : {0, 8})
                bad |= std::abs(channel(c, shift) - channel(a, shift) * 155 / 255) > 12;
            off += bad;
            ++points;
        }
    EXPECT_GE(points, 300) << "most of the frame stands still";
    EXPECT_LE(off, points / 20) << off << " of " << points << " points off";
}

// Through the marksman's scope the frame shows the lens and no world around it; night
// vision turns the whole frame green. The player holds still and looks at the same
// place in both; the pictures are kept against their references.
TEST_F(SampleFrame, scope_and_night_vision_frames_match_their_pictures)
{
    const WeaponDef* scoped = nullptr; // "weapon.def" loads with the mission
    std::vector<uint32_t> scope, night;
    const WeaponDef* held = nullptr;
    int phase = 0;
    shown.keepLast = true;
    run([&](uint32_t update) {
        if (update < 100 || !obj_Player || !obj_Player->weapon)
            return false;
        switch (phase) {
        case 0:
            scoped = weapon_FindDefByName("WPN_DMR7");
            if (!scoped)
                return true;
            held = obj_Player->weapon->def;
            obj_Player->weapon->def = scoped;
            player_State.zoom = 1;
            shown.last.clear();
            phase = 1;
            return false;
        case 1:
            if (update < 110 || shown.last.empty())
                return false;
            scope = shown.last;
            obj_Player->weapon->def = held;
            player_State.zoom = 0;
            player_State.nightVision = 1;
            shown.last.clear();
            phase = 2;
            return false;
        default:
            if (update < 120 || shown.last.empty())
                return false;
            night = shown.last;
            player_State.nightVision = 0;
            return true;
        }
    });
    ASSERT_NE(scoped, nullptr) << "the sample's scoped rifle";
    ASSERT_EQ(scope.size(), size_t(kW) * kH);
    ASSERT_EQ(night.size(), size_t(kW) * kH);
    // The lens's mask reaches past the corners: they are black; the lens's middle is not.
    for (const size_t at : {size_t(kW) * 2 + 2, size_t(kW) * (kH - 3) + kW - 3})
        for (int shift : {0, 8, 16})
            EXPECT_LT(channel(scope[at], shift), 0x20) << at;
    const uint32_t middle = scope[size_t(kH / 2 + 30) * kW + kW / 2 + 30];
    EXPECT_GT(channel(middle, 0) + channel(middle, 8) + channel(middle, 16), 0x60);
    // Night vision: green leads or ties everywhere (the day's bright sky saturates to white).
    int32_t green = 0, points = 0;
    for (int32_t y = 20; y < kH - 20; y += 23)
        for (int32_t x = 20; x < kW - 20; x += 31, ++points) {
            const uint32_t p = night[size_t(y) * kW + x];
            green += channel(p, 8) >= channel(p, 16) && channel(p, 8) >= channel(p, 0) && channel(p, 8) > 0x80;
        }
    EXPECT_GE(green, points * 9 / 10) << green << " of " << points;
    const auto pictures = screentest::picturesBeside(__FILE__);
    EXPECT_TRUE(screentest::matchesPicture(pictures / "scope_frame_640x480.png", scope, kW, kH));
    EXPECT_TRUE(screentest::matchesPicture(pictures / "night_frame_640x480.png", night, kW, kH));
}

// The server's console in place of the world, as a dedicated server or a host that asked for
// it shows: the same mission from update 200 with the console switched on.
TEST_F(SampleFrame, the_server_console_in_place_of_the_world_matches_its_picture)
{
    std::vector<uint32_t> console;
    run([&](uint32_t update) {
        if (update < 200)
            return false;
        if (!server_ConsoleView) {
            server_ConsoleView = 1;
            shown.keepLast = true;
            shown.last.clear();
            return false;
        }
        if (update < 210 || shown.last.empty())
            return false;
        console = shown.last;
        server_ConsoleView = 0;
        return true;
    });
    server_ConsoleView = 0;
    ASSERT_EQ(console.size(), size_t(kW) * kH);
    // The counters' two lines (frame rate, frames, the activity star) follow the clock,
    // so the picture holds the frame above them; here only that they are written.
    constexpr int32_t kCounterTop = 440; // 704 of the console's 768 rows
    int32_t lit = 0;
    for (int32_t y = kCounterTop; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            uint32_t& p = console[size_t(y) * kW + x];
            lit += channel(p, 0) + channel(p, 8) + channel(p, 16) > 0x180;
            p = 0xFF000000u;
        }
    EXPECT_GT(lit, 80) << "the counters' lines";
    const auto pictures = screentest::picturesBeside(__FILE__);
    EXPECT_TRUE(screentest::matchesPicture(pictures / "server_console_640x480.png", console, kW, kH));
}

} // namespace

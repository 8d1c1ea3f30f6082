// A demo of the sample mission: 2000 updates of key input recorded, then the
// recording played back in the same process, the world compared at fixed
// updates: every object's position, hit points and flags, the rounds in
// flight, the mission events' state and the random streams.
#include "mission/session/tests/session_fixture.h"

#include "foundation/input/kbd.h"
#include "foundation/math/fixmath.h"
#include "mission/events/event.h"
#include "ui/input/demo.h"
#include "world/rounds/round.h"
#include "world/weapons/weapon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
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

constexpr uint32_t kUpdates = 2000;
constexpr uint32_t kEvery = 250;

// What the world holds at one update, as comparable text.
std::string worldState()
{
    std::ostringstream s;
    for (int32_t p = 0; p < 3; ++p)
        for (int32_t i = 0; i < dcb_Pools.count[p]; ++i) {
            const dcb& o = dcb_Pools.pool[p][i];
            if (!o.item)
                continue;
            s << p << ':' << i << ' ' << o.item << ' ' << o.pos.pos.x << ',' << o.pos.pos.y << ',' << o.pos.pos.z << ' '
              << o.pos.ang[0] << ' ' << o.hp << ' ' << (o.flags & (DCB_DEAD | DCB_INACTIVE)) << '\n';
        }
    const dcb* rounds = round_GetSlots();
    int32_t flying = 0;
    for (int32_t i = 0; rounds && i < ROUND_SLOTS; ++i)
        if (rounds[i].item) {
            ++flying;
            s << "round " << rounds[i].pos.pos.x << ',' << rounds[i].pos.pos.y << ',' << rounds[i].pos.pos.z << '\n';
        }
    s << "rounds " << flying << '\n';
    if (obj_Player && obj_Player->weapon)
        s << "clip " << obj_Player->weapon->clipRounds << '\n';
    for (uint32_t i = 0; i < event_Blocks.eventCount; ++i)
        s << "event " << i << ' ' << int(event_Blocks.events[i].fired) << ' ' << event_Blocks.events[i].delayCountdown
          << '\n';
    s << "masks " << event_WinMask << ' ' << event_LoseMask << " random " << math_RandomState << '\n';
    return s.str();
}

struct Played {
    std::vector<std::string> states; // at updates 250, 500 ... 2000
    GameVector start{}, end{};
    int32_t clipAtStart = -1, clipAtEnd = -1; // the player's loaded rounds
    uint32_t lastUpdate = 0;
};

// Keys a player presses, by update: forward, turns, fire, crouch and stand.
void press(uint32_t u)
{
    auto hold = [](uint32_t vk, bool down) {
        if (down)
            kbd_KeyDown(vk, 0);
        else
            kbd_KeyUp(vk, 0);
    };
    if (u == 20)
        hold('W', true);
    if (u == 300)
        hold(0xDD, true); // the next weapon
    if (u == 303)
        hold(0xDD, false);
    if (u == 400)
        hold('L', true);
    if (u == 460)
        hold('L', false);
    if (u == 900)
        hold('W', false);
    if (u >= 600 && u <= 1400 && u % 90 == 0)
        hold(0x0D, true); // fire
    if (u >= 600 && u <= 1400 && u % 90 == 3)
        hold(0x0D, false);
    if (u == 1000)
        hold('X', true); // crouch
    if (u == 1002)
        hold('X', false);
    if (u == 1200)
        hold('C', true); // stand
    if (u == 1202)
        hold('C', false);
    if (u == 1300)
        hold(0xBA, true); // turn right
    if (u == 1330)
        hold(0xBA, false);
    if (u == 1500)
        hold('S', true); // back
    if (u == 1700)
        hold('S', false);
}

// The game lives in the child only: the parent process keeps no device or module state of it.
class DemoMissionGame : public sessiontest::SampleGame {
public:
    void TestBody() override {}
    using SampleGame::readFile;
    void begin() { SetUp(); }
    void end() { TearDown(); }

    void SetUp() override
    {
        SampleGame::SetUp();
        math_InitSinTable();
        demo_Shutdown();
    }
    void TearDown() override
    {
        demo_Shutdown();
        SampleGame::TearDown();
    }

    Played play(bool live, uint32_t updates = kUpdates)
    {
        Played run;
        sessiontest::Driver driver;
        bool leaving = false;
        driver.onReading = [&] {
            if (leaving || state_GetCurrent() != &game_LoopState || !obj_Player)
                return;
            const uint32_t u = game_StartSettings.updateNumber;
            if (u == run.lastUpdate)
                return;
            if (live)
                for (uint32_t n = run.lastUpdate + 1; n <= u; ++n)
                    press(n);
            // Both runs read the same clock, so they cross each mark at the same update.
            if (u / kEvery > run.lastUpdate / kEvery && u <= updates + kEvery - 1)
                run.states.push_back(std::to_string(u) + "\n" + worldState());
            const int32_t clip = obj_Player->weapon ? obj_Player->weapon->clipRounds : -1;
            if (run.lastUpdate == 0) {
                run.start = obj_Player->pos.pos;
                run.clipAtStart = clip;
            }

            run.lastUpdate = u;
            if (u >= updates) {
                run.end = obj_Player->pos.pos;
                run.clipAtEnd = clip;
                for (uint32_t vk : {0x57u, 0x4Cu, 0x53u, 0x58u, 0x43u, 0x0Du, 0xBAu})
                    kbd_KeyUp(vk, 0);
                game_EndCode = 1;
                leaving = true;
            }
        };
        sessiontest::runDriven(driver);
        return run;
    }
};

class DemoMission : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(DemoMission, a_recorded_mission_plays_back_with_the_same_world_at_every_checked_update)
{
    EXPECT_EXIT(inChild([&] {
                    DemoMissionGame g;
                    g.begin();
                    demo_SetRecordSwitch(1);
                    const Played recorded = g.play(true);
                    demo_SetRecordSwitch(0);
                    ASSERT_EQ(recorded.states.size(), kUpdates / kEvery);
                    // The input did something: the player walked and fired.
                    EXPECT_NE(recorded.start.x, recorded.end.x);
                    EXPECT_LT(recorded.clipAtEnd, recorded.clipAtStart);
                    const std::string file = g.readFile("swarc000.rcf");
                    ASSERT_GT(file.size(), DEMO_HEADER_SIZE + 100 * DEMO_RECORD_SIZE);

                    demo_SetPlaybackSwitch("swarc000.rcf");
                    const Played played = g.play(false);
                    ASSERT_EQ(played.states.size(), recorded.states.size());
                    for (size_t i = 0; i < played.states.size(); ++i)
                        EXPECT_EQ(played.states[i], recorded.states[i]) << "at update " << (i + 1) * kEvery;
                    EXPECT_EQ(played.end.x, recorded.end.x);
                    EXPECT_EQ(played.end.y, recorded.end.y);
                    EXPECT_EQ(played.clipAtEnd, recorded.clipAtEnd);
                    EXPECT_EQ(game_EndCode, 2); // the played-back mission ends the run
                    EXPECT_EQ(demo_IsPlaying(), 0);
                    g.end();
                }),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(DemoMission, a_capture_playback_writes_every_drawn_frame_as_a_picture)
{
    EXPECT_EXIT(inChild([&] {
                    DemoMissionGame g;
                    g.begin();
                    demo_SetRecordSwitch(1);
                    (void)g.play(true, 60);
                    demo_SetRecordSwitch(0);
                    demo_SetPlaybackSwitch("swarc000.rcf");
                    demo_SetCaptureSwitch(1);
                    (void)g.play(false, 40);
                    const std::string first = g.readFile("SS00000.tga");
                    ASSERT_GE(first.size(), 18u);
                    EXPECT_EQ(first[2], 10); // run-length true colour
                    EXPECT_EQ(uint8_t(first[12]) | uint8_t(first[13]) << 8, 640);
                    EXPECT_EQ(uint8_t(first[14]) | uint8_t(first[15]) << 8, 480);
                    EXPECT_EQ(first[16], 24);
                    // Each frame takes two updates of game time, and each drawn frame is a picture.
                    int32_t pictures = 0;
                    for (int32_t n = 0; n < 100; ++n) {
                        char name[16];
                        std::snprintf(name, sizeof name, "SS%05d.tga", n);
                        pictures += file_RawExists(name) ? 1 : 0;
                    }
                    EXPECT_GE(pictures, 15);
                    EXPECT_LE(pictures, 25);
                    g.end();
                }),
                ::testing::ExitedWithCode(0), "");
}

} // namespace

/*
 * Drives the main loop through state_RunLoop with a fake clock and a scripted screen state, then
 * checks the state history, the menu steps and the scaling of the frame time. A test queues clock
 * jumps and fills in the Script functions; the loop calls sInit, sUpdate, sTick, sDraw and sExit,
 * which count the call and hand it on. Time is measured in units of 1/16 ms: a tick takes 64 units
 * (4 ms), and an update comes before every fourth tick, starting with tick 0. The loop's settings
 * are globals, so the MainLoop fixture resets them before a test.
 */
#include "foundation/platform/state.h"

#include "foundation/input/kbd.h"
#include "mission/cine/cine.h"
#include "net/netgame.h"
#include "ui/frontend/frontend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <vector>

namespace {

// A clock that only moves when told: each read first adds the next queued jump;
// a sleep adds sleepStep ms.
struct FakeClock {
    uint32_t now = 1000;
    // Used up one per read, so a test must know the order of the reads: {0, 10000} queued in an
    // init leaves the first read after it alone and puts the stall on the second.
    std::deque<uint32_t> jumps;
    uint32_t sleepStep = 1;
    uint32_t sleeps = 0;
    uint32_t perRead = 0; // ms added on every read
};
// The clock and state functions are plain function pointers and carry no context, so they reach
// the test's objects through g_fake and g_s.
FakeClock* g_fake = nullptr;

uint32_t fakeTick()
{
    g_fake->now += g_fake->perRead;
    if (!g_fake->jumps.empty()) {
        g_fake->now += g_fake->jumps.front();
        g_fake->jumps.pop_front();
    }
    return g_fake->now;
}

void fakeSleep(uint32_t ms)
{
    ++g_fake->sleeps;
    g_fake->now += ms * g_fake->sleepStep;
}

// What the state functions of a test do, and what they saw.
struct Script {
    // An empty function is skipped, and an empty update counts as returning 0, which keeps the
    // state running.
    std::function<void()> init, tick, draw, exit;
    std::function<int32_t()> update;
    int inits = 0, updates = 0, ticks = 0, draws = 0, exits = 0;
};
Script* g_s = nullptr;

void sInit()
{
    ++g_s->inits;
    if (g_s->init)
        g_s->init();
}
int32_t sUpdate()
{
    ++g_s->updates;
    return g_s->update ? g_s->update() : 0;
}
void sTick()
{
    ++g_s->ticks;
    if (g_s->tick)
        g_s->tick();
}
void sDraw()
{
    ++g_s->draws;
    if (g_s->draw)
        g_s->draw();
}
void sExit()
{
    ++g_s->exits;
    if (g_s->exit)
        g_s->exit();
}

ScreenState makeState(const char* name, const char* menu, bool withUpdate = true)
{
    ScreenState s{};
    std::strncpy(s.name, name, sizeof s.name - 1);
    std::strncpy(s.menu, menu, sizeof s.menu - 1);
    s.init = sInit;
    s.update = withUpdate ? sUpdate : nullptr;
    s.tick = sTick;
    s.draw = sDraw;
    s.exit = sExit;
    return s;
}

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_fake = &clock;
        g_s = &script;
        StateClock c = {fakeTick, fakeSleep};
        state_SetClock(&c);
        menus_Running = 0;
        menus_MusicOpen = 0;
        cine_SkipActive = 0;
        net_MultiplayerGame = 0;
        net_OwnsSimulation = 1;
        state_GameMs = 0;
        // Reading the elapsed time also clears it, so time left by an earlier test does not count
        // in this one.
        state_TakeElapsedMs();
    }
    void TearDown() override
    {
        // The fake clock functions read the fixture's clock through g_fake, so they must be out of
        // use before the fixture goes away.
        state_SetClock(nullptr);
        menus_Running = 0;
        cine_SkipActive = 0;
    }
    FakeClock clock;
    Script script;
};

TEST_F(MainLoop, null_start_returns_at_once)
{
    state_RunLoop(nullptr);
    EXPECT_EQ(state_GetCurrent(), nullptr);
}

TEST_F(MainLoop, state_without_update_is_left_after_init_and_never_drawn)
{
    ScreenState s = makeState("NoUpdate", "", false);
    state_RunLoop(&s);
    EXPECT_EQ(script.inits, 1);
    EXPECT_EQ(script.draws, 0);
    EXPECT_EQ(script.ticks, 0);
    EXPECT_EQ(script.exits, 1);
}

// 10 s would be 160000 units; the cap leaves 8000, which is 8000 / 64 = 125 ticks and 125 * 4 =
// 500 ms of game time. Updates fall on ticks 0, 4, ..., 124, which makes 32, so the update that
// leaves sits on the last tick.
TEST_F(MainLoop, stall_is_capped_at_8000_units_125_ticks_and_32_updates)
{
    ScreenState s = makeState("Stall", "");
    int32_t seenUpdates = -1;
    script.init = [&] { clock.jumps = {0, 10000}; }; // prev read, then a 10 s stall
    script.update = [&] {
        if (script.updates == 1)
            seenUpdates = state_UpdatesThisFrame;
        return script.updates == 32 ? 1 : 0;
    };
    state_RunLoop(&s);
    EXPECT_EQ(seenUpdates, 32);
    EXPECT_EQ(script.updates, 32);
    EXPECT_EQ(script.ticks, 125); // the tick after the leaving update still runs
    EXPECT_EQ(script.draws, 0);   // the frame that leaves is not drawn
    EXPECT_EQ(state_GameMs, 500);
    EXPECT_EQ(state_GetSmoothedFrameTime(), 8000u); // first frame after init: raw time
}

TEST_F(MainLoop, smoothing_keeps_fifteen_sixteenths_of_the_old_frame_time)
{
    ScreenState s = makeState("Smooth", "");
    std::vector<int> ticksPerFrame;
    int lastTicks = 0;
    script.init = [&] { clock.jumps = {0, 10000}; };
    script.draw = [&] {
        ticksPerFrame.push_back(script.ticks - lastTicks);
        lastTicks = script.ticks;
        clock.jumps.push_back(16); // the next frame sees 16 ms (256 units)
    };
    script.update = [&] { return ticksPerFrame.size() >= 2 ? 1 : 0; };
    state_RunLoop(&s);
    ASSERT_GE(ticksPerFrame.size(), 2u);
    EXPECT_EQ(ticksPerFrame[0], 125);
    // (256 + 15 * 8000 + 8) / 16 = 7516 units: 117 ticks, 28 units left.
    EXPECT_EQ(ticksPerFrame[1], 117);
}

TEST_F(MainLoop, menus_make_a_frame_last_16_ms_with_1_ms_pauses)
{
    menus_Running = 1;
    ScreenState s = makeState("Menu", "");
    uint32_t sleepsFirstFrame = 0;
    script.draw = [&] {
        if (script.draws == 1)
            sleepsFirstFrame = clock.sleeps;
    };
    script.update = [&] { return script.draws >= 3 ? 1 : 0; };
    state_RunLoop(&s);
    // 16 units after init, 16 per pause: 15 pauses reach 256.
    EXPECT_EQ(sleepsFirstFrame, 15u);
}

TEST_F(MainLoop, minimum_frame_gives_up_after_500_pauses)
{
    menus_Running = 1;
    clock.sleepStep = 0; // a clock that never moves
    ScreenState s = makeState("Frozen", "");
    // No pause moves this clock, so only the pause limit ends the wait. The 100 ms from the first
    // draw give the second frame a tick, on which the update leaves.
    script.draw = [&] { clock.jumps.push_back(100); };
    script.update = [&] { return 1; };
    state_RunLoop(&s);
    EXPECT_EQ(clock.sleeps, 500u * 2u); // two frames: none with ticks, then the one leaving
}

TEST_F(MainLoop, hosting_a_multiplayer_game_also_waits)
{
    net_MultiplayerGame = 1;
    net_OwnsSimulation = 1;
    ScreenState s = makeState("Host", "");
    script.update = [&] { return 1; };
    script.draw = [&] { clock.jumps.push_back(0); };
    script.init = [&] { clock.jumps = {0, 0}; };
    state_RunLoop(&s);
    // TearDown does not reset this flag, and the StateHistory tests run the loop without this
    // fixture.
    net_MultiplayerGame = 0;
    EXPECT_GT(clock.sleeps, 0u);
}

TEST_F(MainLoop, no_wait_outside_menus_and_hosting)
{
    ScreenState s = makeState("Free", "");
    // Without pauses the draw is what moves the clock here; with no jumps no tick would come and
    // the loop would not end.
    script.draw = [&] { clock.jumps.push_back(10); };
    script.update = [&] { return script.draws > 5 ? 1 : 0; };
    state_RunLoop(&s);
    EXPECT_EQ(clock.sleeps, 0u);
}

TEST_F(MainLoop, update_runs_on_every_fourth_tick_and_flags_the_first_of_a_frame)
{
    ScreenState s = makeState("Rate", "");
    std::vector<int32_t> firstFlags;
    std::vector<int> tickAtUpdate;
    script.init = [&] { clock.jumps = {0, 100}; }; // 1600 units: 25 ticks in the first frame
    // The update runs before the tick it belongs to, so script.ticks holds that tick's number: 0,
    // 4, ..., 24. The seventh update falls on the last of the 25 ticks, so the full 100 ms are
    // played although it leaves.
    script.update = [&] {
        firstFlags.push_back(state_FirstUpdate);
        tickAtUpdate.push_back(script.ticks);
        return script.updates == 7 ? 1 : 0;
    };
    state_RunLoop(&s);
    ASSERT_EQ(tickAtUpdate.size(), 7u);
    for (size_t i = 0; i < tickAtUpdate.size(); ++i)
        EXPECT_EQ(tickAtUpdate[i], int(i) * 4);
    EXPECT_EQ(firstFlags[0], 1);
    EXPECT_EQ(firstFlags[1], 0);
    EXPECT_EQ(state_GameMs, 100); // 25 ticks of 4 ms
}

TEST_F(MainLoop, updates_this_frame_counts_the_multiples_of_4_among_the_coming_ticks)
{
    ScreenState s = makeState("Count", "");
    std::vector<int32_t> counted;
    std::vector<int> updatesRun;
    int lastUpdates = 0;
    script.init = [&] { clock.jumps = {0, 100}; }; // 1600 units: 25 ticks from tick 0
    // The forecast is made before the ticks run and the draw comes after them, so here it can be
    // held against the updates that really ran.
    script.draw = [&] {
        counted.push_back(state_UpdatesThisFrame);
        updatesRun.push_back(script.updates - lastUpdates);
        lastUpdates = script.updates;
        clock.jumps.push_back(counted.size() == 1 ? 40 : 0);
    };
    script.update = [&] { return counted.size() >= 3 ? 1 : 0; };
    state_RunLoop(&s);
    ASSERT_GE(counted.size(), 3u);
    // Ticks 0..24: 0, 4, ..., 24.
    EXPECT_EQ(counted[0], 7);
    // 640 new units smoothed with 1600: 1540 units, 24 ticks from tick 25: 28, ..., 48.
    EXPECT_EQ(counted[1], 6);
    // 4 units left, smoothed with 1540: 1444 units, 22 ticks from tick 49: 52, ..., 68.
    EXPECT_EQ(counted[2], 5);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(updatesRun[i], counted[i]) << "frame " << i;
}

TEST_F(MainLoop, near_draw_is_set_on_ticks_that_leave_less_than_16_ms)
{
    ScreenState s = makeState("Near", "");
    std::vector<int32_t> near;
    script.init = [&] { clock.jumps = {0, 40}; }; // 640 units: 10 ticks
    script.tick = [&] { near.push_back(state_NearDraw); };
    // The third update falls on tick 8 and leaves; that tick still runs but the tenth does not, so
    // 9 flags are seen. After the 6th tick exactly 256 units remain, which is not yet less than 16
    // ms.
    script.update = [&] { return script.updates == 3 ? 1 : 0; };
    state_RunLoop(&s);
    // Remaining after the ticks: 576, 512, ..., 0; below 256 from the 7th tick on.
    ASSERT_EQ(near.size(), 9u);
    for (size_t i = 0; i < near.size(); ++i)
        EXPECT_EQ(near[i], i >= 6 ? 1 : 0) << "tick " << i;
}

TEST_F(MainLoop, cinematic_skip_runs_ticks_back_to_back_without_drawing)
{
    ScreenState s = makeState("Skip", "");
    int drawsWhileSkipping = 0;
    int32_t nearWhileSkipping = 0;
    // 10 ms are only 2 ticks, but the 40th update falls on tick 156, so the skip has to run ticks
    // that the clock has not paid for.
    script.init = [&] {
        cine_SkipActive = 1;
        clock.jumps = {0, 10};
    };
    script.tick = [&] { nearWhileSkipping |= cine_SkipActive ? state_NearDraw : 0; };
    script.draw = [&] { drawsWhileSkipping += cine_SkipActive ? 1 : 0; };
    script.update = [&] {
        if (script.updates == 40)
            cine_SkipActive = 0;
        return script.draws >= 1 ? 1 : 0;
    };
    state_RunLoop(&s);
    EXPECT_EQ(drawsWhileSkipping, 0);
    EXPECT_EQ(nearWhileSkipping, 0);
    EXPECT_GE(script.updates, 40);
    EXPECT_EQ(clock.sleeps, 0u);
}

TEST_F(MainLoop, pending_state_suppresses_the_draw_until_the_state_is_left)
{
    ScreenState a = makeState("A", "menuA");
    // The functions of b are plain pointers, so their lambdas cannot capture; a static can be used
    // without that. It is cleared here in case the test runs more than once in a process.
    static Script second;
    second = Script{};
    ScreenState b{};
    std::strcpy(b.name, "B");
    b.init = [] { ++second.inits; };
    b.update = [] { return int32_t(1); };
    int drawsAfterSet = 0;
    // Draws stop once b is pending, so the clock moves by its reads instead of by jumps queued in
    // a draw.
    clock.perRead = 5;
    script.draw = [&] {
        if (state_GetPending())
            ++drawsAfterSet;
    };
    script.update = [&] {
        if (script.updates == 2)
            state_Set(&b);
        return script.updates >= 12 ? 1 : 0;
    };
    state_RunLoop(&a);
    EXPECT_EQ(drawsAfterSet, 0);
    EXPECT_EQ(script.exits, 1);
    EXPECT_EQ(second.inits, 1);
    EXPECT_EQ(state_GetCurrent(), nullptr);
}

TEST_F(MainLoop, pending_null_ends_the_loop_and_a_state_without_init_keeps_the_counters)
{
    ScreenState a = makeState("A", "");
    ScreenState b = makeState("B", "");
    b.init = nullptr;
    uint32_t counterSeenInB = 0;
    bool inB = false;
    script.init = [&] { clock.jumps = {0, 100}; };
    // A leaves on tick 4, which still runs, so the counter stands at 5. B's first update comes at
    // the next multiple of 4, which is 8; a reset would have shown 0.
    script.update = [&] {
        if (!inB && script.updates == 2) {
            state_Set(&b);
            return int32_t(1);
        }
        if (inB) {
            counterSeenInB = state_GetTickCounter();
            state_Set(nullptr);
            return int32_t(1);
        }
        return int32_t(0);
    };
    script.exit = [&] { inB = true; };
    state_RunLoop(&a);
    EXPECT_EQ(script.exits, 2);
    EXPECT_EQ(counterSeenInB, 8u); // not reset: B has no init
}

TEST_F(MainLoop, draw_restart_request_restarts_the_frame_clock)
{
    ScreenState s = makeState("Load", "");
    std::vector<int> ticksPerFrame;
    int last = 0;
    clock.perRead = 1;
    script.draw = [&] {
        ticksPerFrame.push_back(script.ticks - last);
        last = script.ticks;
        // If counted, the 3000 ms would be capped at 8000 units and still add 8000 / 16 = 500
        // after smoothing, which is 7 ticks. The request makes the measuring start anew after the
        // draw.
        if (script.draws == 1) {
            clock.jumps.push_back(3000); // a long load inside the first draw
            state_DrawRestart = 1;
        }
    };
    script.update = [&] { return ticksPerFrame.size() >= 2 ? 1 : 0; };
    state_RunLoop(&s);
    ASSERT_GE(ticksPerFrame.size(), 2u);
    EXPECT_EQ(ticksPerFrame[1], 0); // the load time is not counted
}

TEST_F(MainLoop, work_time_counts_the_frames_and_is_taken_once)
{
    ScreenState s = makeState("Work", "");
    script.draw = [&] { clock.jumps.push_back(7); }; // read at the end of the frame
    script.update = [&] { return script.draws >= 3 ? 1 : 0; };
    state_RunLoop(&s);
    ASSERT_GE(script.draws, 3);
    // The last frame leaves without a draw and the clock stands still in it, so the sum is 7 ms
    // per draw. The second call gives 0 because the first took the total.
    EXPECT_EQ(state_TakeElapsedMs(), 7u * uint32_t(script.draws));
    EXPECT_EQ(state_TakeElapsedMs(), 0u);
}

TEST(StateHistory, fifty_first_set_overwrites_entry_49)
{
    ScreenState states[52];
    for (int i = 0; i < 52; ++i) {
        states[i] = ScreenState{};
        std::snprintf(states[i].name, sizeof states[i].name, "S%d", i);
    }
    // The null start puts the index at 0, so S0 goes to entry 1 and S48 to entry 49. S49 and S50
    // then both overwrite entry 49, and entry 48 keeps S47.
    state_RunLoop(nullptr);
    for (int i = 0; i < 51; ++i)
        state_Set(&states[i]);
    EXPECT_EQ(state_GetHistoryIndex(), 49u);
    EXPECT_STREQ(state_GetHistoryEntry(49)->name, "S50");
    EXPECT_STREQ(state_GetHistoryEntry(48)->name, "S47");
    EXPECT_EQ(state_GetHistoryEntry(50), nullptr);
    state_Set(nullptr);
}

TEST(StateHistory, set_flushes_the_key_ring)
{
    kbd_Init();
    kbd_KeyDown('Q', 0);
    state_Set(nullptr);
    EXPECT_EQ(kbd_GetKeyEvent(), 0u);
}

struct BackCase {
    const char* name;
    std::vector<const char*> menus; // entries 0..n-1
    const char* arg;
    uint32_t expectIndex;
};

class StateBack : public ::testing::TestWithParam<BackCase> {};

// Entry 0 is written by starting the loop with a state that leaves at once.
void fillHistory(std::vector<ScreenState>& st)
{
    // Without an update the loop is left at once, which writes entry 0 and nothing more. The
    // change is made in a copy, so the caller's st[0] stays as it was.
    ScreenState first = st[0];
    first.update = nullptr;
    state_RunLoop(&first);
    for (size_t i = 1; i < st.size(); ++i)
        state_Set(&st[i]);
}

TEST_P(StateBack, steps_the_history_index)
{
    const BackCase& c = GetParam();
    std::vector<ScreenState> st(c.menus.size());
    for (size_t i = 0; i < st.size(); ++i) {
        st[i] = ScreenState{};
        std::strncpy(st[i].menu, c.menus[i], sizeof st[i].menu - 1);
    }
    fillHistory(st);
    state_Back(c.arg);
    EXPECT_EQ(state_GetHistoryIndex(), c.expectIndex);
    EXPECT_EQ(state_GetPending(), nullptr);
}

// A name found in the history moves the index to the entry before it: c is entry 2 of a, b, c, d,
// so the index goes from 3 to 1. Entry 0 has none before it and gives 0. Without a name, or with
// an unknown one, the index drops by one, here from 2 to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, StateBack,
    ::testing::Values(BackCase{"without_name_one_down", {"a", "b", "c"}, nullptr, 1},
                      BackCase{"name_found_goes_before_it", {"a", "b", "c", "d"}, "c", 1},
                      BackCase{"name_matches_without_case", {"a", "MultiPlayer", "c"}, "multiplayer", 0},
                      BackCase{"unknown_name_is_one_down", {"a", "b", "c"}, "zzz", 1},
                      BackCase{"name_of_entry_0_gives_0", {"a", "b", "c"}, "a", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StateHistory, back_without_name_at_index_0_changes_nothing)
{
    std::vector<ScreenState> st(1);
    st[0] = ScreenState{};
    std::strcpy(st[0].menu, "Startup");
    fillHistory(st);
    state_Back(nullptr);
    EXPECT_EQ(state_GetHistoryIndex(), 0u);
    EXPECT_STREQ(state_GetHistoryEntry(0)->menu, "Startup");
}

TEST(StateHistory, enter_and_leave_menu_change_only_the_history)
{
    std::vector<ScreenState> st(1);
    st[0] = ScreenState{};
    std::strcpy(st[0].name, "MainMenu");
    std::strcpy(st[0].menu, "Startup");
    fillHistory(st);
    state_EnterMenu("Options");
    EXPECT_EQ(state_GetHistoryIndex(), 1u);
    EXPECT_STREQ(state_GetHistoryEntry(1)->menu, "Options");
    EXPECT_EQ(state_GetPending(), nullptr);
    // Video goes to entry 2 above Options, so leaving it brings the index back to 1, and leaving
    // Options back to 0.
    state_EnterMenu("Video");
    state_LeaveMenu("Video");
    EXPECT_EQ(state_GetHistoryIndex(), 1u);
    EXPECT_STREQ(state_GetHistoryEntry(state_GetHistoryIndex())->menu, "Options");
    state_LeaveMenu("Options");
    EXPECT_EQ(state_GetHistoryIndex(), 0u);
}

TEST(StateFrameTime, scale_truncates_and_refuses_negatives)
{
    // Scaling by 0 gives a known start whatever time earlier tests left behind.
    state_ScaleFrameTime(0.0f);
    EXPECT_EQ(state_GetSmoothedFrameTime(), 0u);
    state_ScaleFrameTime(-2.0f);
    EXPECT_EQ(state_GetSmoothedFrameTime(), 0u);
}

} // namespace

// The road a new user takes, through the whole program on the sample data
// set: the main menu, the mission archive, the sample mission's briefing and
// its start into "Game Loop", by the mouse and by the keys, and quitting from
// the menu. Input is real SDL events; the main loop runs on a clock the test
// holds, and the steps are played from its pauses (the menus pause every frame).
#include "foundation/platform/state.h"
#include "foundation/platform/winmain.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "testsupport/program_road.h"
#include "testsupport/sdlinput.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/sample.h"
#include "ui/frontend/frontend.h"
#include "ui/menulib/mnu.h"
#include "world/objects/obj.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// One step every 150 ms of held time: about nine menu frames apart.
constexpr uint32_t kStepMs = 150;

struct Road {
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    uint32_t now = 1000, due = 1000 + kStepMs;
    std::string screens; // menu screens seen, each once when entered, "|"-separated
    std::string last;
    std::string game; // what "Game Loop" started with
    bool ended = false;
    int idle = 0;
    bool briefed = false; // the briefing showed before the game started
};
Road* g_road = nullptr;

const char* currentMenu()
{
    const StateHistoryEntry* e = state_GetHistoryEntry(state_GetHistoryIndex());
    return e ? e->menu : "";
}

uint32_t tickCount()
{
    Road& r = *g_road;
    // The game runs without pauses: its time goes on with every look at the clock.
    ++r.now;
    if (!r.ended && state_GetCurrent() == &game_LoopState && obj_Player) {
        r.game = game_StartSettings.missionFile;
        r.ended = true;
        game_EndCode = 2; // the window's close: the program ends
    }
    return r.now;
}

void sleepMs(uint32_t ms)
{
    Road& r = *g_road;
    r.now += ms;
    if (r.now < r.due)
        return;
    r.due = r.now + kStepMs;
    if (const MnuText* t = mnu_FindText("tARC_MisBrief"))
        if (t->buffer && std::strncmp(t->buffer, "OPERATION STONEWATCH.", 21) == 0)
            r.briefed = true;
    if (r.last != currentMenu()) {
        r.last = currentMenu();
        r.screens += r.last + "|";
    }
    if (r.next < r.steps.size()) {
        r.steps[r.next++]();
        return;
    }
    // A road that does not end where it should is stopped, not waited for.
    if (++r.idle > 40) {
        std::fprintf(stderr, "screens %s\nstuck\n", r.screens.c_str());
        std::exit(99);
    }
}

// Design units (800 x 600) to the 640 x 480 window's pixels.
int32_t px(int32_t v) { return v * 640 / 800; }
int32_t py(int32_t v) { return v * 480 / 600; }

void click(Road& r, int32_t x, int32_t y)
{
    r.steps.push_back([=] { sdlinput::mouseMove(px(x), py(y)); });
    r.steps.push_back([=] { sdlinput::leftButton(true, px(x), py(y)); });
    r.steps.push_back([=] { sdlinput::leftButton(false, px(x), py(y)); });
}

void key(Road& r, const char* name)
{
    r.steps.push_back([=] { sdlinput::key(name, true); });
    r.steps.push_back([=] { sdlinput::key(name, false); });
}

void typed(Road& r, const char* text)
{
    r.steps.push_back([=] { sdlinput::type(text); });
}

// Runs the program on the road; exits with its result, and says on stderr
// which screens it went through and which mission the game started.
void run(Road& road)
{
    g_road = &road;
    programroad::run(tickCount, sleepMs, [&] {
        return "screens " + road.screens + "\ngame [" + road.game + "]" + (road.briefed ? " after its briefing" : "") +
            "\n";
    });
}

using FrontEndRoad = programroad::SampleProgram;

TEST_F(FrontEndRoad, the_mouse_starts_the_sample_mission_from_the_main_menu)
{
    Road road;
    click(road, 400, 220); // New Game
    click(road, 200, 119); // the first mission row
    click(road, 540, 490); // Start Mission
    EXPECT_EXIT(run(road), ::testing::ExitedWithCode(0),
                "screens startup\\|SP_Archive\\|\ngame \\[sptmr_12.bms\\] after its briefing");
}

TEST_F(FrontEndRoad, the_keys_start_it_too)
{
    Road road;
    typed(road, "n");    // New Game
    key(road, "Return"); // the first mission
    typed(road, "s");    // Start Mission
    EXPECT_EXIT(run(road), ::testing::ExitedWithCode(0), "screens startup\\|SP_Archive\\|\ngame \\[sptmr_12.bms\\]");
}

TEST_F(FrontEndRoad, the_quit_screen_ends_the_program_and_its_no_goes_back)
{
    Road road;
    key(road, "Escape");   // the quit screen
    typed(road, "n");      // no: back to the main menu
    click(road, 400, 468); // Exit: the quit screen again
    click(road, 400, 300); // yes
    EXPECT_EXIT(run(road), ::testing::ExitedWithCode(0), "screens startup\\|Splash\\|startup\\|Splash\\|\ngame \\[\\]");
}

} // namespace

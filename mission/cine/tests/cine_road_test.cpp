// A new user starts the campaign mission through the whole program: its opening
// cinematic plays, and one quick tap of Escape (pressed and released before the
// game reads its keys) skips it to the game's own view; the next Escape opens the
// quit prompt as usual. Input is real SDL events; the clock is the test's.
#include "mission/cine/cine.h"
#include "mission/session/game_start.h"
#include "platform/window.h"
#include "foundation/platform/sysblock.h"
#include "testsupport/program_road.h"
#include "testsupport/sdlinput.h"
#include "ui/hud/overlay.h"
#include "world/objects/obj.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kStepMs = 150;

struct Road {
    std::vector<std::function<void()>> menuSteps, gameSteps;
    size_t nextMenu = 0, nextGame = 0;
    uint32_t now = 1000, due = 1000 + kStepMs;
    uint32_t readings = 0;
    std::string log;
    bool left = false;
    int idle = 0;
};
Road* g_road = nullptr;

void note(const std::string& s) { g_road->log += s + "|"; }

uint32_t tickCount()
{
    Road& r = *g_road;
    ++r.now;
    if (state_GetCurrent() == &game_LoopState && obj_Player) {
        if (++r.readings % 60 == 0 && r.nextGame < r.gameSteps.size())
            r.gameSteps[r.nextGame++]();
    } else if (r.nextGame > 0) {
        r.left = true;
    }
    if (r.readings > 400000) {
        std::fprintf(stderr, "log %s\nstuck in the game\n", r.log.c_str());
        std::exit(98);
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
    const bool menus = (r.left && r.nextGame >= r.gameSteps.size()) || (!r.left && r.nextGame == 0);
    if (menus && r.nextMenu < r.menuSteps.size()) {
        r.menuSteps[r.nextMenu++]();
        return;
    }
    if (++r.idle > 200) {
        std::fprintf(stderr, "log %s\nstuck in the menus\n", r.log.c_str());
        std::exit(99);
    }
}

using CineRoad = programroad::SampleProgram;

TEST_F(CineRoad, a_quick_tap_of_escape_skips_the_opening_cinematic)
{
    Road road;
    g_road = &road;
    road.menuSteps.push_back([] { sdlinput::type("n"); });
    road.menuSteps.push_back([] { sdlinput::key("Return", true); });
    road.menuSteps.push_back([] { sdlinput::key("Return", false); });
    road.menuSteps.push_back([] { sdlinput::type("s"); });
    auto& g = road.gameSteps;
    g.push_back([] { note(cine_IsCameraActive() ? "cinematic" : "no cinematic"); });
    // Escape down and up before the next pump; the skip then runs the cinematic's
    // remaining updates without drawing.
    programroad::addCinematicSkip(g, &road.nextGame);
    g.push_back([] {
        note(cine_IsPlaying() ? "still playing" : "skipped");
        note(cine_SkipActive ? "still skipping" : "skip over");
    });
    g.push_back([] { sdlinput::tap("Escape"); });
    g.push_back([] { note(overlay_Pages.quitPrompt ? "quit prompt" : "no quit prompt"); });
    g.push_back([] { sdlinput::type("y"); });
    road.menuSteps.push_back([] { plat_PostMessage(sys_Block.window, PLAT_WM_CLOSE, 0, 0); });
    EXPECT_EXIT(programroad::run(tickCount, sleepMs, [&] { return "log " + road.log + "\n"; }),
                ::testing::ExitedWithCode(0), "log cinematic\\|skipped\\|skip over\\|quit prompt\\|");
}

} // namespace

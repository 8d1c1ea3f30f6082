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

struct Road : programroad::Road {
};
Road* g_road = nullptr;

void note(const std::string& s) { g_road->log += s + "|"; }

uint32_t tickCount() { return g_road->tick(); }

void sleepMs(uint32_t ms) { g_road->sleep(ms); }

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

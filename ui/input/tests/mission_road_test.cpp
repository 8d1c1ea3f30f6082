// A new user in the sample mission, through the whole program: on the controls
// screen of the options a key is moved to another command and accepted; the keys
// start the mission; in it a bound key reaches its command in the next update, the
// moved key takes the command over, a typed command line runs its command, and
// Escape opens the quit prompt whose yes leaves for the menus. Input is real SDL
// events; the clock is the test's.
#include "foundation/input/kbd.h"
#include "foundation/platform/state.h"
#include "foundation/platform/sysblock.h"
#include "foundation/platform/winmain.h"
#include "foundation/text/profile.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "platform/window.h"
#include "testsupport/program_road.h"
#include "testsupport/sdlinput.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/sample.h"
#include "ui/frontend/help.h"
#include "ui/frontend/keyremap.h"
#include "ui/hud/overlay.h"
#include "ui/input/input.h"
#include "ui/input/keys.h"
#include "ui/input/msg.h"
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

struct Road : programroad::Road {};
Road* g_road = nullptr;

void note(const std::string& s) { g_road->log += s + "|"; }

uint32_t tickCount() { return g_road->tick(); }

void sleepMs(uint32_t ms) { g_road->sleep(ms); }

void key(std::vector<std::function<void()>>& s, const char* name)
{
    s.push_back([=] { sdlinput::key(name, true); });
    s.push_back([=] { sdlinput::key(name, false); });
}

void run(Road& road)
{
    g_road = &road;
    programroad::run(tickCount, sleepMs, [&] { return "log " + road.log + "\n"; });
}

using MissionRoad = programroad::SampleProgram;

TEST_F(MissionRoad, keys_reach_their_commands_and_the_quit_prompt_leaves_for_the_menus)
{
    Road road;
    // Options, Controls: the pilot's help binding moves from "/" to F7 on the remapping screen,
    // accepted into the profile; Escape goes back to the main menu.
    road.menuSteps.push_back([] { sdlinput::type("o"); });
    road.menuSteps.push_back([] { sdlinput::type("c"); });
    static int32_t shown = -1; // the help row's place among the ten buttons
    road.menuSteps.push_back([] {
        note(std::string("screen ") + state_GetHistoryEntry(state_GetHistoryIndex())->menu);
        int32_t r = -1;
        for (int32_t i = 0; i < remap_State.count; ++i)
            if (std::strcmp(remap_Rows[i].name, "help") == 0)
                r = i;
        // The list brought down as its arrow does, until the row is the last shown.
        const int32_t top = r > 9 ? r - 9 : 0;
        if (MnuButton* down = mnu_FindButton("bKeyDn"); down && top > 0)
            keyremap_ListStep(down, top);
        shown = r - remap_State.top;
    });
    for (bool down : {true, false})
        road.menuSteps.push_back([down] {
            const int32_t y = (115 + 36 * shown) * 480 / 600, x = 520 * 640 / 800;
            sdlinput::mouseMove(x, y);
            sdlinput::leftButton(down, x, y);
        });
    road.menuSteps.push_back([] { note(remap_State.waiting ? "waiting" : "not waiting"); });
    key(road.menuSteps, "F7");
    road.menuSteps.push_back([] { note(remap_State.waiting ? "still waiting" : "F7 taken"); });
    road.menuSteps.push_back([] { sdlinput::type("a"); });
    key(road.menuSteps, "Escape");
    road.menuSteps.push_back([] { sdlinput::type("n"); });
    key(road.menuSteps, "Return");
    road.menuSteps.push_back([] { sdlinput::type("s"); });
    auto& g = road.gameSteps;
    programroad::addCinematicSkip(g, &road.nextGame); // the campaign mission opens with one
    g.push_back([] { note(help_State.visible ? "help shown" : "no help"); });
    key(g, "F7");
    g.push_back([] { note(help_State.visible ? "F7 shows help" : "F7 did nothing"); });
    key(g, "/");
    g.push_back([] { note(help_State.visible ? "/ left it" : "/ hid it"); });
    key(g, "`");
    g.push_back([] { note(input_GetTextEntryMode() == 1 ? "command line" : "no command line"); });
    g.push_back([] { sdlinput::type("help"); });
    key(g, "Return");
    g.push_back([] { note(help_State.visible ? "typed help left it" : "typed help hid it"); });
    key(g, "Escape");
    g.push_back([] { note(overlay_Pages.quitPrompt ? "quit prompt" : "no quit prompt"); });
    key(g, "Escape"); // a second Escape closes the prompt
    g.push_back([] { note(help_State.visible || overlay_Pages.quitPrompt ? "still open" : "all closed"); });
    key(g, "Escape");
    g.push_back([] { note(overlay_Pages.quitPrompt ? "quit prompt" : "no quit prompt"); });
    g.push_back([] { sdlinput::type("y"); });
    // Back in the menus.
    road.menuSteps.push_back([] {
        const StateHistoryEntry* e = state_GetHistoryEntry(state_GetHistoryIndex());
        note(std::string("menu ") + (e ? e->menu : ""));
    });
    // The window's close ends the program from the menus.
    road.menuSteps.push_back([] { plat_PostMessage(sys_Block.window, PLAT_WM_CLOSE, 0, 0); });
    EXPECT_EXIT(run(road), ::testing::ExitedWithCode(0),
                "log screen KeyRemap\\|waiting\\|F7 taken\\|no help\\|F7 shows help\\|/ left it\\|command line\\|typed "
                "help hid it\\|quit prompt\\|"
                "all closed\\|quit prompt\\|menu [A-Za-z_]+\\|");
}

} // namespace

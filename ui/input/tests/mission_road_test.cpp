// A new user in the sample mission, through the whole program: the keys start
// the mission; in it a bound key reaches its command in the next update, a key
// moved on the pilot's bindings before the game takes the command over, a typed
// command line runs its command, and Escape opens the quit prompt whose yes
// leaves for the menus. Input is real SDL events; the clock is the test's.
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
#include "world/objects/obj.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    // In the main menu: the pilot's help binding moves from "/" to F7, as the remapping wait does it.
    road.menuSteps.push_back([] {
        remap_BuildRows();
        for (int32_t r = 0; r < remap_State.count; ++r)
            if (std::strcmp(remap_Rows[r].name, "help") == 0)
                remap_StartWait(r, 1);
        kbd_KeyDown(0x76, 0);
        kbd_KeyUp(0x76, 0);
        remap_Pump();
    });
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
                "log no help\\|F7 shows help\\|/ left it\\|command line\\|typed help hid it\\|quit prompt\\|"
                "all closed\\|quit prompt\\|menu [A-Za-z_]+\\|");
}

} // namespace

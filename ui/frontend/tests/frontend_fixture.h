#pragma once
// The front end's screens on the game's own window and device, on the sample
// data set (its archive mounted as the game mounts it), with the game's action
// table and the screen-state history of a front end that has just started.
#include "foundation/files/pff.h"
#include "foundation/platform/state.h"
#include "foundation/text/config.h"
#include "foundation/text/profile.h"
#include "mission/session/game.h"
#include "tools/datakit/sample.h"
#include "ui/frontend/frontend.h"
#include "ui/frontend/menulist.h"
#include "ui/menulib/tests/mnu_screen_fixture.h"

#include <cstring>

namespace fronttest {

class FrontScreens : public mnutest::MenuScreen {
protected:
    void SetUp() override
    {
        MenuScreen::SetUp();
        ASSERT_EQ(sample_Build(folder.path.string()), 0);
        ASSERT_EQ(pff_OpenArchives("demores.pff", nullptr, ""), 0);
        config_SetDefaults();
        pilot_LoadFile();
        game_StartSettings = GameStartSettings{};
        game_EndCode = 0;
        menus_FrontEnd = MenusFrontEnd{};
        // The history of a running "MainMenu": entry 1 names its menu.
        state_RunLoop(nullptr);
        state_Set(&menus_MainMenuState);
        state_Set(nullptr);
        ASSERT_EQ(mnu_LoadMenuFile("swademo.mnu"), 1);
        mnu_RegisterActions(MenuActionTable);
        mnu_EnterScreen("Startup", 0);
        render(); // buttons are laid out by their first drawing
    }
    void TearDown() override
    {
        menus_ReleaseListTables();
        menus_FrontEnd = MenusFrontEnd{};
        state_Set(nullptr);
        pff_CloseArchives();
        MenuScreen::TearDown();
    }
    static const char* menu() { return state_GetHistoryEntry(state_GetHistoryIndex())->menu; }
    // A click at a design point: over it, down, up, a frame between each and a draw after.
    void click(double x, double y)
    {
        pointAt(x, y);
        frames();
        left(true, x, y);
        frames();
        left(false, x, y);
        frames();
        render();
    }
    static MnuButton* button(const char* name) { return mnu_FindButton(name); }
};

} // namespace fronttest

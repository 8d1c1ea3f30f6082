#include "ui/frontend/mainact.h"

#include "foundation/platform/gfxstart.h"
#include "foundation/platform/standin.h"
#include "foundation/platform/state.h"
#include "foundation/text/config.h"
#include "foundation/text/profile.h"
#include "foundation/text/str.h"
#include "glib2/device/ghw.h"
#include "ui/frontend/display.h"
#include "ui/frontend/frontend.h"

#include <cstdio>
#include <cstring>

const char* const menus_WebPages[2] = {"https://www.example.com/stonewatch/news",
                                       "https://www.example.com/stonewatch/support"};

namespace {

const char* nameOrNull(const char* s) { return s && s[0] && !str_EqualNoCase(s, "NULL") ? s : nullptr; }

} // namespace

int32_t change_screen(MnuButton* b, int32_t arg)
{
    if (str_EqualNoCase(b->param1, "SP_Campaigns")) {
        b->state = MNU_STATE_DISABLED;
        return 0;
    }
    if (arg == 0)
        return 1;
    const char* menu = nameOrNull(arg == 1 ? b->param1 : b->param2);
    if (menu)
        state_EnterMenu(menu);
    return 1;
}

int32_t menus_Back(MnuButton* b, int32_t arg)
{
    if (arg == 0)
        return 0;
    // Changes that were not accepted are dropped with the file's settings.
    config_Load();
    DetailSettings preset{};
    detail_SetPreset(&preset);
    ghw_SetGamma(config_Block.gamma);
    pilot_LoadFile();
    state_LeaveMenu(nameOrNull(b->param1));
    return 0;
}

int32_t menus_BackNR(MnuButton* b, int32_t arg)
{
    if (arg != 0)
        state_LeaveMenu(nameOrNull(b->param1));
    return 0;
}

int32_t menus_BackAccept(MnuButton* b, int32_t arg)
{
    if (arg == 0)
        return 0;
    config_Write();
    pilot_SaveFile();
    if (menus_DisplayModeChanged())
        menus_ApplyDisplayMode();
    state_LeaveMenu(nameOrNull(b->param1));
    return 0;
}

int32_t menus_exit(MnuButton*, int32_t arg)
{
    if (arg != 0)
        state_EnterMenu("Splash");
    return 0;
}

int32_t game_exit(MnuButton* b, int32_t arg)
{
    if (arg == 0) {
        if (str_EqualNoCase(b->param1, "DISABLE"))
            b->state = MNU_STATE_DISABLED;
        return 0;
    }
    const int32_t page = str_EqualNoCase(b->param1, "GOTO_WEB1") ? 0 : str_EqualNoCase(b->param1, "GOTO_WEB2") ? 1 : -1;
    if (page >= 0) {
        std::snprintf(menus_QueuedWebPage.url, sizeof menus_QueuedWebPage.url, "%s", menus_WebPages[page]);
        menus_QueuedWebPage.queued = 1;
    }
    menus_FrontEnd.leave = 1;
    state_Set(nullptr);
    return 0;
}

// STANDIN(screens): the outside updater is not run; the button does nothing.
int32_t update_game(MnuButton*, int32_t) { return 0; }

int32_t textentry(MnuButton* b, int32_t arg)
{
    if (arg != 0) {
        b->input |= MNU_INPUT_CHECKED;
        b->state = MNU_STATE_PRESSED;
        mnu_BeginTextEntry(b->stringName);
        return 0;
    }
    const MnuText* active = mnu_GetTextEntry();
    if (active && str_EqualNoCase(active->name, b->stringName))
        return 0;
    if (b->state == MNU_STATE_PRESSED) {
        b->state = MNU_STATE_NORMAL;
        b->input &= ~MNU_INPUT_CHECKED;
    }
    return 0;
}

void initloadgame(MnuScreenEntry*)
{
    const char* label = menus_MenuString("MM_Curentpilot");
    if (!label)
        label = "CURRENT PILOT: "; // "!CURRENT PILOT: " shown as written
    // The line holds 15 characters: the name is cut where it runs out.
    char line[64];
    std::snprintf(line, sizeof line, "%.31s%.15s", label, pilot_Current ? pilot_Current->name : "");
    std::memcpy(menus_Texts.pilot, line, sizeof menus_Texts.pilot - 1);
    menus_Texts.pilot[sizeof menus_Texts.pilot - 1] = 0;
}

// STANDIN(events): no saved games are listed, deleted or resumed yet; the rows do nothing.
void loadgame_Least() { standin_Note("loadgame"); }

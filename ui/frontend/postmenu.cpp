// "Post Menu": the state after a game or mission.
#include "audio/music.h"
#include "foundation/platform/gamerun.h"
#include "foundation/platform/msgbox.h"
#include "foundation/text/text.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "net/server.h"
#include "ui/frontend/frontend.h"
#include "ui/frontend/mpmenu.h"
#include "ui/frontend/pregame.h"

namespace {

// Each branch names the state to follow and answers 1 to leave this one. The order of the tests
// matters: codes 2 and 6 set no following state, so they must be settled before the next game and
// the menus are considered.
int32_t postMenuUpdate()
{
    const int32_t code = game_EndCode;
    GameStartSettings& g = game_StartSettings;
    if (code == 2) {
        state_Set(nullptr);
        return 1;
    }
    if (code == 6) {
        const char* text = text_GetString(game_ErrorTextTable, "Generic Error Strings", "STRE_SYSTEM");
        sys_MessageBoxCaption("Error", text ? text : "NULL");
        state_Set(nullptr);
        return 1;
    }
    if (code != 1 && g.multiplayer && net_OwnsSimulation) {
        bool next = g.replay == 1;
        if (g.replay == 2) {
            char name[64] = {};
            server_RotationNext(name);
            next = true;
        }
        if (next) {
            // The pre-game phase is still 5 from hosting unless its progress was reset, so
            // PreMenu_Update goes straight on to the game loop instead of hosting a second time.
            pregame_SetNextStep(7);
            state_Set(&menus_PreMenuState);
            return 1;
        }
    }
    if (!menus_StartQuiet()) {
        sys_MessageBoxCaption("Menu init error", "MNU_POST: Unable to initialize menu system");
        state_Set(nullptr);
        return 1;
    }
    menus_StartMusic();
    if (!g.multiplayer)
        music_SetVar(2, code == 1 ? 2 : 1);
    // The next-game branch returned before this, so the session stays open between a host's games
    // and is ended here only on the way to the menus.
    mp_EndSession();
    pregame_SetNextStep(1);
    menus_FrontEnd.returnFlag = 1;
    state_Set(&menus_MainMenuState);
    return 1;
}

} // namespace

ScreenState menus_PostMenuState = {"Post Menu", nullptr, postMenuUpdate, nullptr, nullptr, nullptr, "no menu"};

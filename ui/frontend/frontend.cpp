#include "ui/frontend/frontend.h"

#include "audio/music.h"
#include "foundation/platform/sysblock.h"
#include "foundation/platform/window.h"
#include "foundation/text/config.h"

int32_t menus_Running = 0;
int32_t menus_MusicOpen = 0;
int32_t menus_ReentrySelection = 0;
MenusWebPage menus_QueuedWebPage = {};

namespace {

// STANDIN(frontend): an empty main menu that keeps the loop running and leaves when the window closes
// (16 ms frames).
void mainMenuInit()
{
    sys_Block.quitRequested = 0;
    menus_Running = 1;
    menus_StartMusic();
}

int32_t mainMenuUpdate()
{
    sys_PumpMessages();
    // A window closed before the menu started (its init clears the quit word)
    // also ends it: there is nothing left to show.
    return (sys_Block.quitRequested || !sys_Block.window) ? 1 : 0;
}

void mainMenuExit()
{
    menus_StopMusic();
    menus_Running = 0;
}

} // namespace

void menus_StartMusic()
{
    if (menus_MusicOpen || config_Block.music_volume <= 0)
        return;
    if (music_Open("mpdmmn.SBF", "mpdmmn.BIN", "swamusic")) {
        music_SetVolume(config_Block.music_volume);
        menus_MusicOpen = 1;
    }
}

void menus_StopMusic()
{
    music_Close();
    menus_MusicOpen = 0;
}

ScreenState menus_MainMenuState = {"MainMenu", mainMenuInit, mainMenuUpdate, nullptr, nullptr, mainMenuExit, "Startup"};

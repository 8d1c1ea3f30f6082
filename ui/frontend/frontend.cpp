#include "ui/frontend/frontend.h"

#include "audio/music.h"
#include "audio/sndtrig.h"
#include "foundation/platform/sysblock.h"
#include "foundation/platform/window.h"
#include "foundation/text/config.h"
#include "glib2/device/ghw.h"
#include "ui/menulib/mnu.h"

int32_t menus_Running = 0;
int32_t menus_MusicOpen = 0;
int32_t menus_ReentrySelection = 0;
MenusWebPage menus_QueuedWebPage = {};

namespace {

int32_t g_leave = 0;

// STANDIN(frontend): the least action table: the exit button ends the program, nothing else acts.
int32_t exitButton(MnuButton*, int32_t argument)
{
    if (argument)
        g_leave = 1;
    return 0;
}
const MenuAction kLeastActions[] = {{"menus_exit", exitButton, 1}, {"", {}, 0}};

// STANDIN(frontend): the least main menu runs the script's "Startup" screen and
// leaves when the window closes or the exit button is pressed (16 ms frames).
void mainMenuInit()
{
    sys_Block.quitRequested = 0;
    g_leave = 0;
    menus_Running = 1;
    mnu_Init(vid_ScreenWidth, vid_ScreenHeight);
    mnu_SetSoundHook(menus_PlaySound);
    mnu_LoadMenuFile("swademo.mnu");
    mnu_RegisterActions(kLeastActions);
    menus_StartMusic();
    mnu_EnterScreen("Startup", 0);
}

int32_t mainMenuUpdate()
{
    sys_PumpMessages();
    mnu_Pump();
    // A window closed before the menu started (its init clears the quit word)
    // also ends it: there is nothing left to show.
    return (g_leave || sys_Block.quitRequested || !sys_Block.window) ? 1 : 0;
}

void mainMenuDraw()
{
    if (!Ghw.RecoverDevice || Ghw.RecoverDevice() != 0)
        return;
    Ghw.SetClearDepth(0.999f);
    Ghw.SetClearColor(0xFF000000u);
    Ghw.Clear(nullptr, 3);
    if (Ghw.BeginScene() != 0)
        return;
    mnu_Render();
    Ghw.EndScene();
    Ghw.Present();
}

void mainMenuExit()
{
    mnu_LeaveScreen("Startup");
    mnu_Shutdown();
    menus_StopMusic();
    menus_Running = 0;
}

} // namespace

void menus_PlaySound(const char* sound, SndTrigFile* set)
{
    SoundRequest request{0x10000, 0, uint32_t(config_Block.SFXLevel < 0 ? 0 : config_Block.SFXLevel), 0};
    sndtrig_PlayByName(sound, &request, set);
}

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

ScreenState menus_MainMenuState = {"MainMenu",   mainMenuInit, mainMenuUpdate, nullptr,
                                   mainMenuDraw, mainMenuExit, "Startup"};

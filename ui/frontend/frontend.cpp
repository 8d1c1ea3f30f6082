/*
 * Runs the menu screens outside a game and the menu scripts opened over one. The main menu's init
 * starts the library through menus_Start when needed, binds the script's text fields to buffers in
 * config_Block and menus_Texts, and enters a screen; its update then pumps input until leave,
 * exitCode, a quit or game_EndCode ends the state. Both kinds of menu share one library and one
 * menus_FrontEnd, where started marks the front end's own run and inGameMenu a script opened over
 * a game. Closing reads these two flags to decide what to shut down.
 */
#include "ui/frontend/frontend.h"

#include "audio/mixer/audiomgr.h"
#include "audio/music.h"
#include "audio/sndtrig.h"
#include "foundation/files/file.h"
#include "foundation/input/cursor.h"
#include "foundation/input/kbd.h"
#include "foundation/input/mouse.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/gfxstart.h"
#include "foundation/platform/sysblock.h"
#include "foundation/platform/window.h"
#include "foundation/platform/winmain.h"
#include "foundation/text/config.h"
#include "foundation/text/profile.h"
#include "foundation/text/text.h"
#include "glib2/device/ghw.h"
#include "mission/session/game.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/gsys_light.h"
#include "render/gsys/light.h"
#include "ui/frontend/credits.h"
#include "ui/frontend/help.h"
#include "ui/frontend/pilots.h"
#include "ui/frontend/pregame.h"
#include "ui/frontend/video.h"
#include "ui/frontend/webpane.h"
#include "ui/input/keys.h"

#include <cstdio>
#include <cstring>

int32_t menus_Running = 0;
int32_t menus_MusicOpen = 0;
int32_t menus_ReentrySelection = 0;
MenusWebPage menus_QueuedWebPage = {};
MenusFrontEnd menus_FrontEnd = {};
MenusTexts menus_Texts = {};

namespace {

std::mutex g_panelMutex;
// The mutex itself lives as long as the program. This flag only decides whether
// menus_GetPanelMutex hands it out, so a caller has to check for null.
bool g_panelMutexOpen = false;
TextTable* g_gameTable = nullptr; // "game.bin"
// The same slot must be passed when the mouse handler is registered and when it is cleared, so it
// lives here and not on the stack.
uint32_t g_clickSlot = 0;
bool g_clickRegistered = false;
DetailSettings g_preset = {};

void enableInput() { mnu_DisableInput(0); }

// One text field bound to the game's buffer. The capacity is the smaller of
// the field's and the buffer's, so that typing never runs past the buffer.
void bind(const char* field, char* buffer, size_t size, int32_t capacity, bool callbacks)
{
    // The smaller size wins: a capacity of 32 over a 12-byte buffer binds 12, and a capacity of 12
    // over 32 bytes also binds 12.
    const int32_t room = static_cast<int32_t>(size) < capacity ? static_cast<int32_t>(size) : capacity;
    mnu_BindText(field, buffer, room, callbacks ? enableInput : nullptr, callbacks ? enableInput : nullptr);
}

void bindTexts()
{
    ConfigBlock& c = config_Block;
    MenusTexts& t = menus_Texts;
    bind("mpgamename", c.game_name, sizeof c.game_name, 64, true);
    bind("mppw", c.game_password, sizeof c.game_password, 32, true);
    bind("mplocation", c.location, sizeof c.location, 32, true);
    bind("blue_pwd", c.blue_password, sizeof c.blue_password, 12, true);
    bind("red_pwd", c.red_password, sizeof c.red_password, 12, true);
    bind("team_pwd", c.squad_password, sizeof c.squad_password, 12, true);
    bind("TXTCOMP_MVOL", t.mainVolume, sizeof t.mainVolume, 4, true);
    // Two fields show the main volume and share one buffer, so a text written to mainVolume serves
    // both.
    bind("TXTCOMP_MVOLA", t.mainVolume, sizeof t.mainVolume, 4, true);
    bind("tCOMPSoundFXVol", t.sfxVolume, sizeof t.sfxVolume, 4, true);
    bind("tCOMPMusicVol", t.musicVolume, sizeof t.musicVolume, 4, true);
    bind("tCOMPDialogVol", t.dialogVolume, sizeof t.dialogVolume, 4, true);
    bind("tCOMPRotorVol", t.rotorVolume, sizeof t.rotorVolume, 4, true);
    bind("tCOMPScopeSense", t.scopeSense, sizeof t.scopeSense, 4, true);
    bind("tCOMP_Pilot", t.pilot, sizeof t.pilot, 16, true);
    std::snprintf(t.version, sizeof t.version, "%s", sys_ShortVersion);
    bind("tCOMP_Version", t.version, sizeof t.version, 32, true);
    const char* const tabs[4] = {"tCP_Tab0", "tCP_Tab1", "tCP_Tab2", "tCP_Tab3"};
    for (int32_t i = 0; i < 4; ++i)
        bind(tabs[i], t.tabs[i], sizeof t.tabs[i], 16, true);
    bind("tGameStatusLbl", t.gameStatusLabel, sizeof t.gameStatusLabel, 128, true);
    bind("tGameStatus", t.gameStatus, sizeof t.gameStatus, 128, true);
    bind("TXTHOST_Status", t.hostStatus, sizeof t.hostStatus, 128, false);
    bind("TXTMP_PlayerLimit", t.playerLimit, sizeof t.playerLimit, 8, false);
    bind("TXTMP_TimeLimit", t.timeLimit, sizeof t.timeLimit, 32, false);
    bind("TXTMP_ScoreLimit", t.scoreLimit, sizeof t.scoreLimit, 8, false);
    pilots_BindStatFields();
    // These strings come from the loaded script, so the library must be running before the texts
    // are bound. If either is missing the status starts empty, which keeps a null pointer out of
    // the %s below.
    const char* searching = menus_MenuString("MP_STATUS_STRING");
    const char* nothing = menus_MenuString("MP_STATUS_NOTHING");
    if (searching && nothing)
        std::snprintf(t.searchStatus, sizeof t.searchStatus, "%s %s", searching, nothing);
    else
        t.searchStatus[0] = 0;
    bind("TXTMP_SearchStat", t.searchStatus, sizeof t.searchStatus, 128, false);
}

// The first-time part of the start: the library with the front-end script.
void startLibrary()
{
    if (menus_FrontEnd.started)
        return;
    g_panelMutexOpen = true;
    kbd_FlushEvents();
    // menus_Stop does not drop this table, so a later start finds it set and does not load it a
    // second time.
    if (!g_gameTable && file_Exists("game.bin"))
        g_gameTable = text_LoadTable("game.bin", TEXT_ID_MENUS);
    cursor_Hide();
    gsys_Init(1024);
    gsys_SetFogMode(0, 0, 1);
    gsys_SetFogColor(0xFFFFFF);
    gsys_SetFogPreset1();
    light_Init();
    mouse_RegisterHandler(modelview_OnMouse, &g_clickSlot);
    g_clickRegistered = true;
    mnu_Init(vid_ScreenWidth, vid_ScreenHeight);
    mnu_SetSoundHook(menus_PlaySound);
    // The script is loaded after mnu_Init, and the action table is registered after the script.
    // menus_OpenInGameMenu keeps the same order.
    mnu_LoadMenuFile("swademo.mnu");
    mnu_RegisterActions(MenuActionTable);
    menus_FrontEnd.started = 1;
    menus_Running = 1;
}

void mainMenuInit()
{
    MenusFrontEnd& f = menus_FrontEnd;
    f.exitCode = 0;
    f.leave = 0;
    // menus_Pump ends the state when this is set, so a request left from before would close the
    // menu on its first update.
    sys_Block.quitRequested = 0;
    f.updaterRunning = 0;
    if (!f.initialised)
        menus_Start();
    ghw_SetDeviceCallbacks(light_Release, light_CreateTextures);
    bindTexts();
    menus_StartMusic();
    // The entry is null when no return was asked for or the history has none at that index; both
    // cases open "Startup".
    const StateHistoryEntry* back = f.returnFlag ? state_GetHistoryEntry(f.returnIndex) : nullptr;
    if (back) {
        mnu_EnterScreen(back->menu, 0);
        state_SetHistoryIndex(f.returnIndex);
    } else {
        mnu_EnterScreen("Startup", 0);
    }
    // The return counts for one init only. Left set, it would reopen the old menu next time and
    // also keep menus_Start from playing the intro.
    f.returnFlag = 0;
}

int32_t mainMenuUpdate()
{
    // With end code 2 no next state is left pending, and the 1 ends this one before any input is
    // read.
    if (game_EndCode == 2) {
        state_Set(nullptr);
        return 1;
    }
    if (menus_Pump())
        return 1;
    return (menus_FrontEnd.leave || menus_FrontEnd.exitCode == 1) ? 1 : 0;
}

void mainMenuExit()
{
    // The screen is left first because menus_Stop shuts down the library that holds it.
    mnu_LeaveScreen("Startup");
    menus_Stop();
}

void preMenuInit()
{
    menus_StopMusic();
    menus_ApplyGameOptions();
    // A single-player game goes through at once.
    if (!game_StartSettings.multiplayer)
        pregame_SetNextStep(0);
}

} // namespace

void menus_Start()
{
    MenusFrontEnd& f = menus_FrontEnd;
    startLibrary();
    pilot_LoadFile();
    f.initialised = 1;
    detail_SetPreset(&g_preset);
    char intro[64];
    std::snprintf(intro, sizeof intro, "%s\\swaSETUP\\swaINTRO.BIK", sys_DataSetFolder);
    f.introPresent = file_RawExists(intro) ? 1 : 0;
    if (!f.introPresent)
        return;
    // The intro needs a current pilot with playIntro set, so the pilot file has to be read before
    // this test. Coming back from a game skips it.
    if (pilot_Current && pilot_Current->playIntro && !f.returnFlag)
        video_Play(intro);
}

// Leaves initialised as it was, so the pilot file, the preset and the intro are still due at the
// next menus_Start.
int32_t menus_StartQuiet()
{
    startLibrary();
    return 1;
}

void menus_Stop()
{
    MenusFrontEnd& f = menus_FrontEnd;
    // A second stop does nothing. menus_CloseInGameMenu relies on this to leave a running
    // mission's sounds and lights alone.
    if (!f.started)
        return;
    audio_StopAll();
    menus_StopMusic();
    // From here menus_GetPanelMutex gives null, before the library is taken down.
    g_panelMutexOpen = false;
    mnu_Shutdown();
    light_Shutdown();
    gsys_FreeEnvMaps();
    if (g_clickRegistered) {
        mouse_RegisterHandler(nullptr, &g_clickSlot);
        g_clickRegistered = false;
    }
    f.started = 0;
    menus_Running = 0;
}

int32_t menus_Pump()
{
    // The library reads the button word once a frame: a press and its release
    // taken in one frame would be no click at all.
    sys_PumpMessagesToClick();
    if (browser_TakeTitleChange())
        browser_PollTitleCommands();
    mnu_Pump();
    // A window closed before the menu started (its init clears the quit word)
    // also ends it: there is nothing left to show.
    if (sys_Block.quitRequested || !sys_Block.window) {
        state_Set(nullptr);
        return 1;
    }
    return 0;
}

void menus_Render()
{
    // The frame is skipped when the device function is not set or it reports anything but 0, so
    // nothing below touches a device that is not ready.
    if (!Ghw.RecoverDevice || Ghw.RecoverDevice() != 0)
        return;
    Ghw.SetClearDepth(0.999f);
    Ghw.SetClearColor(0xFF000000u);
    Ghw.Clear(nullptr, 3);
    // The web page is drawn before BeginScene, outside the menu's own scene.
    if (browser_PendingRenders() > 0)
        browser_Render();
    // When the scene does not begin, neither EndScene nor Present may follow.
    if (Ghw.BeginScene() != 0)
        return;
    mnu_Render();
    Ghw.EndScene();
    Ghw.Present();
}

void menus_RenderInGame()
{
    if (!Ghw.RecoverDevice || Ghw.RecoverDevice() != 0)
        return;
    Ghw.SetClearDepth(0.999f);
    // No clear colour is set and no scene is begun or presented here: the game's picture stays
    // behind the menu, and the game ends the frame itself.
    Ghw.Clear(nullptr, 2);
    if (browser_PendingRenders() > 0)
        browser_Render();
    mnu_Render();
}

int32_t menus_OpenInGameMenu(const char* script, void (*setup)())
{
    MenusFrontEnd& f = menus_FrontEnd;
    f.leave = 0;
    f.exitCode = 0;
    sys_Block.quitRequested = 0;
    f.updaterRunning = 0;
    mnu_Init(vid_ScreenWidth, vid_ScreenHeight);
    if (!mnu_LoadMenuFile(script))
        return 0;
    mnu_RegisterActions(MenuActionTable);
    // Runs once the script and its actions are in place, so setup can bind the script's fields
    // before "Startup" is shown.
    if (setup)
        setup();
    mnu_EnterScreen("Startup", 0);
    f.inGameMenu = 1;
    return 1;
}

void menus_CloseInGameMenu()
{
    mnu_LeaveScreen("Startup");
    // Only the library goes: the front end's stop would take the running
    // mission's sounds, lights and environment maps with it.
    if (menus_FrontEnd.inGameMenu && !menus_FrontEnd.started)
        mnu_Shutdown();
    // With started set, this call shuts the library down, which is why the branch above leaves it
    // alone then. With started 0 it returns at once.
    menus_Stop();
    menus_FrontEnd.inGameMenu = 0;
}

int32_t menus_IsInGameMenuOpen() { return menus_FrontEnd.inGameMenu; }

void menus_InGameMenuFrame()
{
    // When the game is ending, input is skipped but the menu is still drawn for this frame.
    if (game_EndCode == 2)
        state_Set(nullptr);
    else
        menus_Pump();
    menus_RenderInGame();
}

void menus_ToggleInGameMenu(const char* script, void (*setup)())
{
    if (menus_IsInGameMenuOpen())
        menus_CloseInGameMenu();
    else
        menus_OpenInGameMenu(script, setup);
}

void menus_PlaySound(const char* sound, SndTrigFile* set)
{
    // Full scale (1.0) times the effects volume: the request's volume is 0..255.
    const int32_t level = config_Block.SFXLevel < 0 ? 0 : (config_Block.SFXLevel > 255 ? 255 : config_Block.SFXLevel);
    // The level is clamped before the cast: 300 goes in as 255 and -5 as 0, where a negative value
    // cast to unsigned would become huge.
    SoundRequest request{0x10000, 0, static_cast<uint32_t>(level), 0};
    sndtrig_PlayByName(sound, &request, set);
}

void menus_StartMusic()
{
    // A failed open leaves menus_MusicOpen at 0, so the next call tries again. A volume of 0 or
    // less never opens the bank.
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

const char* menus_LookupText(const TextTable* table, const char* section, const char* key)
{
    if (const char* s = text_GetString(table, section, key))
        return s;
    // Shared by every miss: two missing texts used in one call would both show the later key. The
    // key is cut at 250 characters, so with the four question marks and the end mark it takes at
    // most 255 bytes.
    static char missing[256];
    std::snprintf(missing, sizeof missing, "??%.250s??", key ? key : "");
    return missing;
}

const char* menus_MenuString(const char* name)
{
    const MnuString* s = mnu_FindString(name);
    return s ? s->text : nullptr;
}

void menus_ApplyGameOptions()
{
    GameStartSettings& g = game_StartSettings;
    const ConfigBlock& c = config_Block;
    g.playerIndex = c.player_index;
    g.connectionType = c.mp_service;
    g.altLock = c.AltLock;
    g.altLockType = c.AltLockType;
    // This is 0 in one case only: a multiplayer game that this machine hosts as a dedicated
    // server. A joining player or a single-player game gets 1 whatever the dedicated setting says.
    g.hostPlays = (g.multiplayer && g.host) ? (c.dedicated ? 0 : 1) : 1;
    // The bindings go first because help_Init takes a copy of the command table; later changes to
    // that table do not reach the pages until it runs again.
    keys_ApplyBindings();
    help_Init();
}

std::mutex* menus_GetPanelMutex() { return g_panelMutexOpen ? &g_panelMutex : nullptr; }

ScreenState menus_MainMenuState = {"MainMenu",   mainMenuInit, mainMenuUpdate, nullptr,
                                   menus_Render, mainMenuExit, "startup"};
ScreenState menus_PreMenuState = {"PreMenu", preMenuInit, PreMenu_Update, nullptr, nullptr, nullptr, ""};

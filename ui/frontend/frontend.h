#pragma once
// The front end: the menu screens shown before and between games. It runs
// the menu library on "swademo.mnu" with the game's MenuActionTable, and owns
// the screen states "MainMenu", "Post Menu" and "PreMenu", the menus opened
// over a running game, the menu music and the menu sound hook. Main thread only.
#include <cstdint>
#include <mutex>

#include "foundation/platform/state.h"
#include "ui/menulib/mnu.h"

extern int32_t menus_Running;          // 1 from the front-end start to its stop
extern int32_t menus_MusicOpen;        // 1 while the menus' music bank is open
extern int32_t menus_ReentrySelection; // initial selection when a sub-menu is left

// A web page the exit screen asked for; game_Run opens it at the very end.
struct MenusWebPage {
    int32_t queued;
    char url[256];
};
extern MenusWebPage menus_QueuedWebPage;

// The front end's own state (one instance).
struct MenusFrontEnd {
    int32_t started;      // the library runs with the front-end script
    int32_t initialised;  // menus_Start read the pilot file; a display change clears it
    int32_t returnFlag;   // the next "MainMenu" init re-enters the menu of history entry returnIndex
    uint32_t returnIndex; // the history position saved when a game was started
    int32_t leave;        // "MainMenu" leaves on its next update
    int32_t exitCode;     // 1 also leaves
    int32_t inGameMenu;   // an in-game menu script is open
    int32_t updaterRunning;
    int32_t introPresent; // "swaINTRO.BIK" was found
};
extern MenusFrontEnd menus_FrontEnd;

// The game's buffers that the "MainMenu" init binds to the script's text fields.
struct MenusTexts {
    char mainVolume[4], sfxVolume[4], musicVolume[4], dialogVolume[4], scopeSense[4];
    char pilot[16];   // "tCOMP_Pilot"
    char version[32]; // "tCOMP_Version"
    char tabs[4][16]; // "tCP_Tab0".."tCP_Tab3"
    char gameStatusLabel[128], gameStatus[128], hostStatus[128];
    char playerLimit[8], timeLimit[32], scoreLimit[8], searchStatus[128];
    char rotorVolume[4];
};
extern MenusTexts menus_Texts;

// The game's 191 menu actions, ended by a row of empty name.
constexpr int32_t MENU_ACTION_ROWS = 191;
extern const MenuAction MenuActionTable[MENU_ACTION_ROWS + 1];

// The front end around the menu library. Start: the first time, the drawing
// layer, lights and the library with "swademo.mnu" and the action table; every
// time, the pilot file, the detail preset and the intro. StartQuiet: the
// first-time part only; 1. Stop: all channels, music, library and lights down.
void menus_Start();
int32_t menus_StartQuiet();
void menus_Stop();
// Window messages and the library's input step; 1 when the window is being
// destroyed (no state is then pending), else 0.
int32_t menus_Pump();
// The front end's whole frame; the in-game one draws inside the game's scene.
void menus_Render();
void menus_RenderInGame();

// A menu script over the running game ("swaovrly.mnu", "swadbgov.mnu"): 0 when
// the script does not load. setup runs before "Startup" is entered.
int32_t menus_OpenInGameMenu(const char* script, void (*setup)());
void menus_CloseInGameMenu();
// Non-zero while an in-game menu script is open.
int32_t menus_IsInGameMenuOpen();
// One frame of the open in-game menu: input (unless the game is quitting) and drawing.
void menus_InGameMenuFrame();
// The command's toggle: closes the open in-game menu, else opens this one.
void menus_ToggleInGameMenu(const char* script, void (*setup)());

// The menu music: "mpdmmn.SBF" with "mpdmmn.BIN" at "swamusic" when it is not
// playing and the music volume is above 0; stopping closes it.
void menus_StartMusic();
void menus_StopMusic();

// The menu library's sound hook: the named set of the menu's trigger file at
// full scale times the effects volume, no position.
struct SndTrigFile;
void menus_PlaySound(const char* sound, SndTrigFile* set);

// The text of key in section of a string table; when missing "??key??" in one
// reused 256-character buffer (valid until the next miss).
struct TextTable;
const char* menus_LookupText(const TextTable* table, const char* section, const char* key);
// The menu string of that name from the script's string resources, or null.
const char* menus_MenuString(const char* name);

// Configuration and pilot options into the game-start settings, then the
// pilot's key bindings and the help pages.
void menus_ApplyGameOptions();

// The web panel's page lock: made at the first start, closed at stop (null then).
std::mutex* menus_GetPanelMutex();

// "MainMenu": the state the main loop starts with.
extern ScreenState menus_MainMenuState;
// "Post Menu": the state a mission leaves for; it reads the game-end code.
extern ScreenState menus_PostMenuState;
// "PreMenu": the multiplayer pre-game screen.
extern ScreenState menus_PreMenuState;

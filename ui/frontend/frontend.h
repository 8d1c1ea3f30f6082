#pragma once
// The front end's words and screen states that the foundation reads.
#include <cstdint>

#include "foundation/platform/state.h"

extern int32_t menus_Running;          // 1 from the front-end start to its stop
extern int32_t menus_MusicOpen;        // 1 while the menus' music bank is open
extern int32_t menus_ReentrySelection; // initial selection when a sub-menu is left

// A web page the exit screen asked for; game_Run opens it at the very end.
struct MenusWebPage {
    int32_t queued;
    char url[256];
};
extern MenusWebPage menus_QueuedWebPage;

// The menu music: "mpdmmn.SBF" with "mpdmmn.BIN" at "swamusic" when it is not
// playing and the music volume is above 0; stopping closes it.
void menus_StartMusic();
void menus_StopMusic();

// The menu library's sound hook: the named set of the menu's trigger file at
// the effects volume, no position.
struct SndTrigFile;
void menus_PlaySound(const char* sound, SndTrigFile* set);

// "MainMenu": the state the main loop starts with.
extern ScreenState menus_MainMenuState;

// "Post Menu": the state a mission leaves for; it reads the game-end code.
extern ScreenState menus_PostMenuState;
// Non-zero while an in-game menu script is open.
int32_t menus_IsInGameMenuOpen();

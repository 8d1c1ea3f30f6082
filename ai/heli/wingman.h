#pragma once
// The wingman command menu: shown while the player flies the helicopter with an
// AI wingman; each of its seven lines plays a voice and queues the internal
// command (300 to 306) whose execution posts the order to the wingman's AI
// block. Its position comes from "wingpos.def". Main thread only; the state is
// reset by wingman_LoadMenu at every mission start.
#include <cstdint>

struct dcb;

enum : int32_t { WINGMAN_LINES = 7, WINGMAN_FIRST_KEY = 337, WINGMAN_OPEN_KEY = 207 };

struct WingmanMenu {
    int32_t shown;
    int32_t x, y; // centre x and top y on the 1024x768 virtual screen
    const char* name;
    const char* title;
    const char* line[WINGMAN_LINES];
    const char* bottom;
};
extern WingmanMenu wingman_Menu;

// Mission start: hides the menu, takes its texts (section "hud") and reads
// "wingpos.def"; the result of def_LoadFile (0 read, 1 no file).
int32_t wingman_LoadMenu();
// Only for the player's object: 1 when already shown; else input mode 8, the
// menu shown, "FARP_SELECT" played; 0.
int32_t wingman_OpenMenu(dcb* object);
// For the player's object while shown: hidden, input mode 0.
void wingman_CloseMenu(dcb* object);
// 0 while the mission withholds the wingman or there is none; else 1 while it lives.
int32_t wingman_IsAvailable();
// The wingman helicopter (the object whose AI block has wingman orders), or none.
dcb* wingman_Object();
// The menu's key handler, while a local player exists and the menu is shown:
// 21 hides it; 337 to 343 give an order; 1 when it took the command.
int32_t wingman_HandleKey(int32_t id, int32_t a, int32_t b, int32_t c, int32_t reverse);
// Every in-game frame; 1 when drawn.
int32_t wingman_DrawMenu();
// The queued command and voice of menu line 1..7 (0 / none outside).
int32_t wingman_LineCommand(int32_t line);
const char* wingman_LineVoice(int32_t line);

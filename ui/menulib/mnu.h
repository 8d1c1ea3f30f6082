#pragma once
// Menu-library screens that the main loop's sub-menu steps switch.
#include <cstdint>

// Activates every screen entry of that name; selection 0 = the screen's default.
void mnu_EnterScreen(const char* screen, int32_t selection);
// Runs the screen's leave callbacks, hides its windows, resets the cursor.
void mnu_LeaveScreen(const char* screen);
// Plays the new-screen sound of the menu sound set.
void mnu_PlayScreenSound();

#pragma once
// Game message boxes: the hidden game cursor is made visible while a box is up.
// Headless runs print the box to stderr and take its default button.
#include "platform/msgbox.h"
#include "platform/window.h"

// Shows text and caption with the PLAT_MB_* type over the owner (0 = none);
// result: a PLAT_ID_*.
int sys_MessageBox(PlatWindow owner, const char* text, const char* caption, int type);
// OK box over the game window; a null caption or text shows as "NULL".
void sys_MessageBoxCaption(const char* caption, const char* text);
// The same over the game window (the form the first callers were written for).
int sys_MessageBox(const char* text, const char* caption, int type);

#pragma once
// Game message boxes: the cursor is made visible while a box is up.

// Shows text and caption with the given PLAT_MB_* type; result is a PLAT_ID_*.
int sys_MessageBox(const char* text, const char* caption, int type);
// OK box over the game window; a null caption or text shows as "NULL".
void sys_MessageBoxCaption(const char* caption, const char* text);

#pragma once
// The weapon loadout screen, also opened over a running game ("swaovrly.mnu").
#include <cstdint>

// Rows wd_cancel .. render_wep.
void loadout_Least();
// The in-game menu's set-up.
void loadout_Setup();

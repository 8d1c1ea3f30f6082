#pragma once
// The environment colour tweak screen, opened over a running game ("swadbgov.mnu").
#include <cstdint>

// Rows tw_choice .. tw_cancel.
void tweak_Least();
// The in-game menu's set-up.
void tweak_Setup();

#pragma once
// The wingman command menu.
#include <cstdint>

// Loads the menu texts and its position from "wingpos.def".
void wingman_LoadMenu();
// The menu's key handler: non-zero when it took the command.
int32_t wingman_HandleKey(int32_t id, int32_t a, int32_t b, int32_t c, int32_t reverse);

#pragma once
// The mission dialog manager as the game update drives it.
#include <cstdint>

// Once per update while not paused, told whether a frame was drawn since the last one.
void dlgmgr_Update(int32_t frameDrawn);

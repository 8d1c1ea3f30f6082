#pragma once
// The cinematic player's words read by the main loop.
#include <cstdint>

// 1 while the player skips a cinematic or a dialog line: the main loop then
// runs ticks back to back and draws nothing.
extern int32_t cine_SkipActive;

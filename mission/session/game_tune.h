#pragma once
// The debug tuning values of the game state and the debug counters: commands 380 to 388
// step them while the tuning mode is on, command 61 steps the view counter. Main thread only.
#include <cstdint>

enum : int32_t { GAME_TUNE_VALUES = 16 };
struct GameTune {
    int32_t mode;                    // 1 while tuning: commands 410 to 415 then do nothing
    int32_t index;                   // the value being tuned, 0..GAME_TUNE_VALUES - 1
    int32_t value[GAME_TUNE_VALUES]; // whole numbers, or 16.16 for the +-1.0 steps
    uint32_t debugCounter[2];        // [0] the debug view counter
};
extern GameTune game_Tune;

// Command 380.
void game_ToggleTuning();
// Commands 381 to 388 while tuning: +1, -1, +15, -15, previous value, next value, -1.0, +1.0.
// Values saturate at the 32-bit bounds; the index wraps. Nothing outside 381..388 or while off.
void game_StepTuning(int32_t command);
// Command 61: the debug view counter +1.
void game_DebugCycle();
// Everything back to 0; the tuning otherwise lasts from one mission to the next.
void game_ResetTuning();

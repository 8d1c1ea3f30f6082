/*
 * Holds one global set of debug values and changes it by command number; the tuning mode gates
 * game_StepTuning.
 */
#include "mission/session/game_tune.h"

#include <algorithm>
#include <limits>

GameTune game_Tune;

void game_ToggleTuning() { game_Tune.mode = game_Tune.mode ? 0 : 1; }

void game_StepTuning(int32_t command)
{
    GameTune& t = game_Tune;
    if (!t.mode || command < 381 || command > 388)
        return;
    static const int64_t kStep[8] = {1, -1, 15, -15, 0, 0, -0x10000, 0x10000};
    const int32_t i = std::clamp(t.index, 0, GAME_TUNE_VALUES - 1);
    if (command == 385 || command == 386) {
        // Adding 15 instead of subtracting 1 keeps the remainder from going negative: from index
        // 0, command 385 gives 15.
        t.index = (i + (command == 385 ? GAME_TUNE_VALUES - 1 : 1)) % GAME_TUNE_VALUES;
        return;
    }
    // The sum is made in 64 bits so that a step past a 32-bit limit clamps instead of overflowing.
    const int64_t v = int64_t{t.value[i]} + kStep[command - 381];
    t.value[i] = static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void game_DebugCycle() { ++game_Tune.debugCounter[0]; }

void game_ResetTuning() { game_Tune = GameTune{}; }

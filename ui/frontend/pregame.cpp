#include "ui/frontend/pregame.h"

#include "foundation/platform/standin.h"

#include "mission/session/game_start.h"
#include "ui/frontend/frontend.h"

namespace {
int32_t g_nextStep = 0;
}

// STANDIN(transports): no pre-game screen yet; the rows do nothing, and the
// state starts the game at once, as it does for a single-player game.
void pregame_Least() {}
void pregame_SetNextStep(int32_t step) { g_nextStep = step; }
int32_t pregame_GetNextStep() { return g_nextStep; }
int32_t PreMenu_Update()
{
    standin_Note("PreMenu_Update", g_nextStep);
    state_Set(&game_LoopState);
    return 1;
}

#pragma once
// The multiplayer pre-game screen and its state machine.
#include <cstdint>

// Rows initPreGame, pumpPreGame, preAccept.
void pregame_Least();
// The pre-game machine's next step (1 steps back at once, 7 the host's next game).
void pregame_SetNextStep(int32_t step);
int32_t pregame_GetNextStep();
// The "PreMenu" update.
int32_t PreMenu_Update();

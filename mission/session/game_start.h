#pragma once
// The "Game Loop" screen state: its init builds a whole mission from the
// game-start settings in a fixed order behind the loading screen, its exit
// tears it down again; the same start with the restart flag rebuilds a running
// single-player mission in place, keeping its terrain, models, sounds and
// graphics resources. Main thread only.
#include <cstdint>

#include "foundation/platform/state.h"

// "Game Loop": init game_StateInit, update game_Update, tick game_Tick, draw
// game_Draw, exit Ruvive_Clear, menu "no menu".
extern ScreenState game_LoopState;

// The HUD colour palette that a full start sets, the HUD colour chosen from it
// by the HUD colour index, and the two colour words beside it.
extern uint32_t game_HudPalette[9];
extern uint32_t game_HudColour;
extern uint32_t game_HudTextGreen; // 0x0000FF00, overlay texts
extern uint32_t game_HudMetColour; // 0x41018101, met win conditions

// The material game_DrawShadeFrame shades with (made by a full start).
class GMaterial;
extern GMaterial* game_ShadeMaterial;

// Init of the state: a full start.
void game_StateInit();
// The 250 Hz tick of the state: the object tick alone.
void game_Tick();
// Builds the mission (restart 0: full start; non-zero: in place). A start that
// cannot go on leaves through a state change ("Post Menu" with end code 1, or
// "Game Loop" again) or, for a mission file that does not load, a fatal error.
void Ruvive_Start(int32_t restart);
// Exit of the state: tears the mission down.
void Ruvive_Clear();
// 1 when the last start stopped on queued errors.
int32_t game_StartFailed();
// The first drawn frame after a start asks the main loop to restart its frame
// clock, so that loading time is not simulated: taken (and cleared) by the draw.
int32_t game_TakeClockRestart();

#pragma once
// The 62.5 Hz game update of the "Game Loop" state: the frame's mouse motion
// shared over its updates, every subsystem's per-update step in a fixed order,
// then the game-end decision. Main thread only.
#include <cstdint>

// Non-zero when the state is to be left (a pending state has been set).
// End codes: 0 go on; 8 enter "Game Loop" again; 4 restart in place in single
// player, enter "Game Loop" again on a multiplayer client, "Post Menu" on a
// host; any other "Post Menu".
int32_t game_Update();
// The restart in place: end events, the mission's result, the world reset and
// Ruvive_Start with the restart flag (also run before a save is applied).
void game_ResetInPlace();
// At a mission's end: the display mode in use for the menus and, for a won
// single-player mission, its switch word as the campaign flags.
void game_NoteMissionEnd();

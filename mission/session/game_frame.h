#pragma once
// The in-game frame of the "Game Loop" state, once per drawn frame.

void game_Draw();

#pragma once
// The in-game frame of the "Game Loop" state, once per drawn frame.
#include <cstdint>

void game_Draw();
// One 3D frame: the off-screen passes, the scene (sky, terrain, world), the
// tints and the 2D layer, presented. Skipped while the device needs recovery
// or without a player object.
void game_RenderFrame();
// Presents through the graphics table (the server console's frame).
void game_Present();

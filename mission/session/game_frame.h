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
struct GpuMatrix;
// One face (0..5) of the environment cube, seen from the glue's capture point
// (worldgfx_CapturePoint) into a 256 x 256 target with a 90-degree view: sky,
// low-detail terrain, darkened, then the sun and its glare. Always 0.
int32_t game_RenderCubeFace(const GpuMatrix* context, int32_t face);

#include <vector>

// Screenshot files of 32-bit 0xAARRGGBB pixels, rows from the top (the alpha is
// not stored): ZSoft PCX, 24-bit in three planes, and Truevision TGA type 10.
// Lines of any width.
std::vector<uint8_t> game_EncodePcx(const uint32_t* pixels, int32_t width, int32_t height);
std::vector<uint8_t> game_EncodeTga(const uint32_t* pixels, int32_t width, int32_t height);
// The back buffer into the named file, written whole under a temporary name
// and renamed when complete: 0, or -1 when nothing was written.
int32_t game_WritePcxShot(const char* name);
int32_t game_WriteTgaShot(const char* name);
// The next free "SS%0.5d.pcx" (or ".tga" when tga is set) of the working folder.
void game_Screenshot(int32_t tga);

// The multiplayer screen of a dead player (nothing while the mission is over): the timers
// and, where the map has spawn points, the spawn map zooming out from the player to them.
void game_DrawDeathScreen();
// A shaded frame on the virtual rectangle: a 4-pixel ring fading from the alpha inside to
// transparent outside, with the shade material of the full start.
void game_DrawShadeFrame(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t alpha);

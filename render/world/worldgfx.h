#pragma once
// The world-graphics glue: the only road by which the game session starts,
// ticks, resets and stops the terrain, shadow, cloud, water and light modules.
// Main thread only.
#include <cstdint>

// A full start's terrain set-up from the definition read before; a water word
// with bit 31 set gives the water level in its other 31 bits.
void worldgfx_ApplyTerrainDef(int32_t waterWord, uint32_t nightFlag);
// A restart's set-up that keeps the loaded terrain.
void worldgfx_Restore();
// Set-up stages 0..4 of a full start; other numbers do nothing.
void worldgfx_InitStage(int32_t stage);
void worldgfx_CreateResources();
void worldgfx_ReleaseResources();
void worldgfx_CreateTargets();
void worldgfx_ReleaseTargets();
// The map with its scripts, and its release (the terrain's maps go with it).
void worldgfx_LoadMap();
void worldgfx_UnloadMap();
void worldgfx_Shutdown();
// Once per update while not paused: the mission-script tick every 64th update and the dynamic lights.
void worldgfx_Tick();

#include "foundation/types.h"

void worldgfx_SetCloudHeight(Fixed16 height);
// The values of the map check: CRC-32 of the terrain's height map file, and of its
// colour and character map files with the mission file (0 when none is found).
void worldgfx_GetMapCRCs(uint32_t* heightMap, uint32_t* colourMap);
// Face renders of the environment cube since the last map set-up or restore.
int32_t worldgfx_EnvCubeRenders();
// After a device restore: every face of the environment cube is rendered again.
void worldgfx_ResetEnvCubeRenders();
// The night flag kept for the terrain module.
uint32_t worldgfx_NightFlag();

// Per frame, around the main view (render_MainView).
// Off-screen passes before the scene: lights, shadow targets, the water
// reflection, the environment cube, terrain lighting.
void worldgfx_PreRender();
// The sky cube drawn from the player's position a unit up, six faces a frame
// while fewer than seven face renders were made since the last reset (so twice
// after a map set-up or a device restore); only with cube maps and hardware
// transform and lighting.
void worldgfx_UpdateEnvMap();
// Where the environment cube's faces are seen from: the player's position a unit up.
const GameVector& worldgfx_CapturePoint();
void worldgfx_BuildTerrainView();
// Reduced detail, for the environment-cube faces.
void worldgfx_BuildTerrainViewLow();
void worldgfx_DrawTerrainView();
void worldgfx_DrawTerrainNoShadow();
// Sky and clouds under the sky-fog colour (the argument is the view's full-detail flag).
void worldgfx_DrawSky(int32_t full);
void worldgfx_DrawWaterPass(int32_t pass);

// Services for game code, forwarded to the terrain.
void worldgfx_AddScorch(Fixed16 x, Fixed16 y, int32_t kind);
// A water wake at a point (z is dropped), strength 0..1.
void worldgfx_AddWake(Fixed16 x, Fixed16 y, Fixed16 z, float strength);
void worldgfx_AddScorchSized(Fixed16 x, Fixed16 y, int32_t kind, Fixed16 size);
void worldgfx_GetSlope(Fixed16 x, Fixed16 y, int32_t* dx, int32_t* dy);
// 1 when the segment is clear of the terrain.
int32_t worldgfx_IntersectLOS(const GameVector* from, const GameVector* to);
int32_t worldgfx_Intersect(const GameVector* from, const GameVector* to, GameVector* hit);
// 1 when the terrain does not hide the sphere from the main view's camera.
int32_t worldgfx_SphereVisible(const GameVector* centre, Fixed16 radius);
void worldgfx_InvalidateArea(const GameVector* min, const GameVector* max);

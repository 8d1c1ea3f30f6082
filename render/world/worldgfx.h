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
// The two check values of the loaded map (height map, character map).
void worldgfx_GetMapCRCs(uint32_t* first, uint32_t* second);

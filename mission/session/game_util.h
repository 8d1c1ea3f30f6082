#pragma once
// Small game-session utilities of the command executor and the mission
// actions. Main thread only.
#include <cstdint>

// The crosshair cycle command: the scope reticle 0..8 while the scope view is
// in use, else crosshair colours 0..8, then off, then on with colour 0.
void game_CycleCrosshair();
// Opens (mode 4 while the player has flag 0x1000000 or the multiplayer start
// delay runs, else 0) or closes the command map, with its sound; then drains
// the mouse so that motion made while switching does not turn the view.
void game_ToggleCommandMap();
// The mission action "Triggered Text": key "ID%03i" of section "Triggered
// Text" of the mission texts, shown as a white message line unless empty.
void game_ShowTriggeredText(int32_t number);
// The flag that "/NOSTAT" sets.
void game_SetStatFlag(int32_t flag);
int32_t game_GetStatFlag();

#pragma once
// The local player as the mission start, update and end use it.
#include <cstdint>

// Mission start, after the objects and the AI are set up: finds the local
// player's body and makes it the player object. 1, or 0 when there is none
// (the player object is then none).
int32_t player_initPlayer();
// Host, mission start: enables the body item types of the players' classes.
void player_EnableCharacterItems();
// Keeps the player's weapons and current weapon for the linked mission.
void player_SaveState();
// Once per update: moves the displayed gauges toward their targets.
void player_SmoothMeter();

// Whether this machine has a player at all (the player's object is obj_Player).
struct PlayerState {
    int32_t localPlayer; // 0 on a dedicated server: no sound starts there
};
// STANDIN(player): only the word the sound layer reads
extern PlayerState player_State;

struct dcb;
// The template of a dropped weapon: its item's update function, the empty event function,
// the first class word -1.
void player_InitDroppedItem(dcb* templ);
// Once per update, from the client's step: the local player's own state.
void player_Frame();

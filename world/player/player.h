#pragma once
// The local player: its object and whether this machine has a player at all.
#include <cstdint>

struct dcb;

struct PlayerState {
    dcb* object;         // the player's object; null while there is none
    int32_t localPlayer; // 0 on a dedicated server: no sound starts there
};
// STANDIN(player): only the words the sound layer reads; nothing fills the object yet
extern PlayerState player_State;

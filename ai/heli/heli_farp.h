#pragma once
// What the rearming point reads of the player's helicopter beside the station
// operations of heli.h: the station bytes, the wings, the pilot controls' input
// mode and the weapons the session allows.
#include "ai/heli/heli.h"

#include <cstdint>

struct dcb;

// The station byte (count << 4 | kind) of station 0..13; 0 outside.
uint32_t heli_StationByte(const dcb* helicopter, int32_t index);
int32_t heli_WingsFitted(const dcb* helicopter);
// The pilot controls' input mode: 8 while the rearming menu is open.
uint8_t& heli_InputMode();
// The weapons the session allows: cannon, Hydra, Stinger, Hellfire, wings.
struct HeliAllowances {
    int32_t cannon, hydra, stinger, hellfire, wings;
};
HeliAllowances heli_SessionAllowances();
// A helicopter object of the "tlvk" class (the player's own).
bool heli_IsHelicopter(const dcb* object);

#pragma once
// The attack helicopter as the mission start reaches it.
#include <cstdint>

// Reads the helicopter control file ("t4ctrl.cfg"), unscrambled with the key.
void heli_LoadConfig(uint32_t key);

struct dcb;
// The player helicopter's current target; none when it has none.
dcb* heli_TargetQuery();

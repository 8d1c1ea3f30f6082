#pragma once
// HUD switches the foundation sets.
#include <cstdint>

extern int32_t hud_Enabled; // the HUD switch; 1 unless "/NOHUD"
// Stores the HUD switch.
void hud_SetEnabled(int32_t on);

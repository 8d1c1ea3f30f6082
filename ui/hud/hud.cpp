/*
 * Holds the HUD switch; hud_SetEnabled stores any value unchanged.
 */
#include "ui/hud/hud.h"

int32_t hud_Enabled = 1;

void hud_SetEnabled(int32_t on) { hud_Enabled = on; }

#include "terrain_fx/marks/shadow.h"

uint16_t shadow_AddCaster(dcb*, int) { return 0; } // least: never a free caster
void shadow_RemoveCaster(dcb*) {}                  // least
void shadow_UpdateCaster(uint16_t, dcb*) {}        // least

#include "terrain_fx/marks/shadow.h"

uint16_t shadow_AddCaster(dcb*, int) { return 0; } // STANDIN(shadows): never a free caster
void shadow_RemoveCaster(dcb*) {}                  // STANDIN(shadows): nothing
void shadow_UpdateCaster(uint16_t, dcb*) {}        // STANDIN(shadows): nothing

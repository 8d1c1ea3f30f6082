#pragma once
// Shadow casters (at most 256; handle = index | 0x8000, 0 = none). Until the
// shadow module lands no caster is made.
#include <cstdint>

struct dcb;

// kind 0 object, 1 person; the handle, 0 when none is free.
uint16_t shadow_AddCaster(dcb* object, int kind);
// Frees the caster named by the object's shadow handle (0: nothing).
void shadow_RemoveCaster(dcb* object);
// Updates the caster of that handle from the object's placement.
void shadow_UpdateCaster(uint16_t handle, dcb* object);

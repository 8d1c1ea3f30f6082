#pragma once
// Blasts of the world: an air blast, a fan blast and a dirt burst, each with its
// effect, sound, impact event and damage zone; the death-animation choice for
// persons; the breaking of glass parts and the removal of an object's scars.
// Main thread only.
#include "foundation/types.h"

#include <cstdint>

struct dcb;

// An air blast at the point for the source (none: nobody's) with up to 8
// fragments (single player only).
void dcb_BlastAt(dcb* source, const GameVector* point, int32_t fragments);
// A fan blast at the point: 16 fragments in four rows about the heading.
void dcb_FanBlastAt(dcb* source, const GameVector* point);
// A dirt burst of up to 8 fragments (no impact event).
void dcb_BurstAt(dcb* source, const GameVector* point, int32_t fragments);

// The death animation for hit part 0..31 (others count as 0), side 0..3
// (others count as 0) and mode: 1 bullet, 2 grenade, 3 fire, 4 pungi, 5
// drowned, any other the first bullet death. The object is not used.
int32_t dcb_PickDeathAnim(dcb* object, int32_t part, int32_t side, int32_t mode);
// The sound of a glass part breaking at the hit position: nothing for a part
// outside 1..31 or already broken, an object without an item or without a
// model. The caller sets the part's bit in the broken-part mask.
void dcb_BreakGlassPart(dcb* building, int32_t part, const GameVector* direction, const GameVector* at);
// Removes the object's scars; their number.
int32_t dcb_ClearScars(dcb* object);

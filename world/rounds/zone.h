#pragma once
// The damage-zone tables of blasts, emptied at every mission start.

// Frees every timed damage zone (255 records).
void dcb_ClearTimedZones();
// Empties list A (zones added without the last-argument flag) and list B (with it).
void dcb_ResetBlastZones();
void dcb_ResetFlaggedZones();
// Once per server frame: the timed damage zones age.
void dcb_AgeTimedZones();

#include "foundation/types.h"
struct dcb;
// Adds a timed damage zone of radius around centre for the team, of kind, with its owner, for life updates.
void dcb_AddTimedDamageZone(const GameVector* centre, Fixed16 radius, int32_t team, int32_t kind, dcb* owner,
                            int32_t life);

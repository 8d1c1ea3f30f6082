#pragma once
// The damage-zone tables of blasts, emptied at every mission start.

// Frees every timed damage zone (255 records).
void dcb_ClearTimedZones();
// Empties list A (zones added without the last-argument flag) and list B (with it).
void dcb_ResetBlastZones();
void dcb_ResetFlaggedZones();
// Once per server frame: the timed damage zones age.
void dcb_AgeTimedZones();

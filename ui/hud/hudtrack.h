#pragma once
// What the HUD is told about missiles: the warning value and the tracked objects.
#include <cstdint>

#include "foundation/types.h"

struct dcb;

// Set to 31 each update while a missile homes on the local player; the HUD reads it.
extern int32_t hud_MissileWarning;
// Adds the object with its position to the HUD's 64-entry tracked-object list, or refreshes
// its position when it is listed; a full list takes no more. Every HUD frame empties it.
void hud_TrackObject(dcb* object);
// The objects in the list (oldest first) and their number; cleared with hud_ClearTracked.
int32_t hud_TrackedCount();
dcb* hud_Tracked(int32_t n);
// The position the object had when it was last tracked; false for n outside the list.
bool hud_TrackedPos(int32_t n, GameVector* out);
void hud_ClearTracked();

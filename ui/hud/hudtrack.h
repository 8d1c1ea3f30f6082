#pragma once
// What the HUD is told about missiles: the warning value and the tracked objects.
#include <cstdint>

struct dcb;

// Set to 31 each update while a missile homes on the local player; the HUD reads it.
extern int32_t hud_MissileWarning;
// Adds or updates the object in the HUD's 64-entry tracked-object list.
void hud_TrackObject(dcb* object);
// The objects in the list (oldest first) and their number; cleared with hud_ClearTracked.
int32_t hud_TrackedCount();
dcb* hud_Tracked(int32_t n);
void hud_ClearTracked();

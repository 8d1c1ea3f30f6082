#pragma once
// The per-update and per-tick object passes, the near-object lists and the
// flag-game touch rules. Items and vehicles are updated every update,
// buildings and decorations one eighth per update, markers one sixty-fourth;
// persons with a tick function are ticked at 250 Hz, those without updated at
// 62.5 Hz. Main thread only.
#include "world/objects/dcb.h"

#include <cstdint>

constexpr int32_t OBJ_NEAR_ENTRIES = 3000;
constexpr uint32_t OBJ_NEAR_REBUILD = 32;

// The player's object; no pass runs while it is none.
extern dcb* obj_Player;
// Counts updates of the world that were not frozen.
extern uint32_t obj_WorldUpdateCounter;
// Pass gates that the interface sets: paused, frozen.
extern int32_t obj_Paused;
extern int32_t obj_Frozen;
// Shadow level in effect: casters are updated only while it is above 0.
extern int32_t obj_ShadowLevel;

void obj_UpdateAll(uint32_t updateNumber);
void obj_TickAll();
void obj_BuildNearList(dcb* object);
void obj_RebuildNearLists();
// Empties the shared array and the rebuild counter (world reset).
void obj_ResetNearLists();
// Entries of the shared array in use.
int32_t obj_NearFill();
uint32_t obj_NearRebuildCounter();
void obj_HandleTouch(dcb* person, dcb* touched);

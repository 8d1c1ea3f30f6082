#pragma once
// The mission-start passes over the objects, each called by the mission start
// at its own step: item bindings, display names and map-marker kinds, building
// zones, settling onto the ground and snap points, train links, object lights
// and looping effects. Main thread only.
#include <cstdint>

struct dcb;

enum : int32_t { GAME_ZONE_FLAGS = 16384 };

// One flag byte per zone number, filled by game_RegisterBuildingZones (the
// shadow code reads bit 0x10); numbers start at 1 with every mission.
extern uint8_t game_ZoneFlags[GAME_ZONE_FLAGS];

// Enables the needed item types and binds every object to its item definition
// (a client kills the dead and wrecked objects it was sent).
void game_BindItemTypes();
// Display names and map-marker kinds of the objects of pools 1 to 3.
void game_NameObjects();
// Zone handles of buildings, the zone-flag table, building contacts of pool 1.
void game_RegisterBuildingZones();
// The owner of the simulation lifts persons, copies heights into the AI data,
// snaps "Snap" objects and links "Train" cars.
void game_SettleObjects();
// Moves the object to the nearest snap point within 16 units, if any.
void game_SnapToPoint(dcb* object);
// Model lights of the objects of pools 1 and 2.
void game_CreateObjectLights();
// Looping effects of the objects that name one.
void game_StartObjectEffects();
void game_StartObjectEffect(dcb* object);

#pragma once
// Mission actions: what a fired event does to groups, objects, switches,
// texts, dialogs, goals and the end of the game. Also the mission functions
// that the mission script shares. Groups 0..63, paths 0..127, events and goals
// are range-checked; a missing object or marker does nothing. Main thread only.
#include <cstdint>

struct MissionAction;
struct dcb;

enum : int32_t { MARKER_BOX = 6013, MARKER_PLACE = 6088 };

// Types outside 1..34 do nothing.
void action_Execute(const MissionAction* action);
void mission_DoGroupAction(const MissionAction* action);
void mission_DoObjectAction(const MissionAction* action, dcb* object);
void mission_DoBoxAction(const MissionAction* action);
void mission_DoNamedObjectAction(const MissionAction* action);

void mission_MoveGroupToMarker(int32_t group, int32_t box);
void mission_MoveObjectToMarker(int32_t id, int32_t box);
void mission_RemoveGroup(int32_t group);
void mission_RemoveObject(int32_t id);
void mission_KillObject(int32_t id);
void mission_SetObjectGroup(int32_t id, int32_t group);
void mission_SetObjectTeam(int32_t id, int32_t team);
void mission_SetObjectPath(int32_t id, int32_t path);
void mission_SetObjectSpeed(int32_t id, int32_t kmh);
void mission_SpawnMarkerEffects(int32_t box);
// The first place marker (item 6088) of that box number, or none.
dcb* mission_FindPlaceMarker(int32_t box);
// The speed field of a vehicle going kmh km/h (16.16 units per second).
int32_t mission_SpeedFromKmh(int32_t kmh);

// Box actions (types 12, 13) take the rectangle of their markers' box.
void event_LinkBoxActions();
// Places the sound listener: the cinematic camera, the view camera or the player.
void mission_UpdateSoundListener();

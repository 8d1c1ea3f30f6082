#pragma once
// Mission triggers and the mission facts they read: bit tables of which group
// or object spotted, engaged or hit which, and which unit reached which
// waypoint of which path. Groups 0..63, mission ids 0..127, paths 0..127,
// waypoints 0..31; a note outside those ranges is ignored. Main thread only.
#include <cstdint>

struct MissionTrigger;
struct dcb;

enum : int32_t { FACT_GROUPS = 64, FACT_OBJECTS = 128, FACT_PATHS = 128, FACT_WAYPOINTS = 32 };

// The fourteen tables, in the order of the save file, as 32-bit words row after row.
enum FactTable : int32_t {
    FACT_GROUP_SPOTTED_GROUP,
    FACT_GROUP_ENGAGED_GROUP,
    FACT_GROUP_HIT_GROUP,
    FACT_GROUP_SPOTTED_OBJECT,
    FACT_GROUP_ENGAGED_OBJECT,
    FACT_GROUP_HIT_OBJECT,
    FACT_OBJECT_SPOTTED_GROUP,
    FACT_OBJECT_ENGAGED_GROUP,
    FACT_OBJECT_HIT_GROUP,
    FACT_OBJECT_SPOTTED_OBJECT,
    FACT_OBJECT_ENGAGED_OBJECT,
    FACT_OBJECT_HIT_OBJECT,
    FACT_GROUP_WAYPOINTS,
    FACT_OBJECT_WAYPOINTS,
    FACT_TABLES
};
// The table's words and its stored size in bytes.
uint32_t* trigger_FactWords(int32_t table);
uint32_t trigger_FactBytes(int32_t table);
void trigger_ClearFacts();
// Clears a group's (0..63) or an object's (0..127) waypoint row.
void trigger_ClearGroupWaypoints(int32_t group);
void trigger_ClearObjectWaypoints(int32_t object);

// The mission switch word: 32 switches, cleared at mission start.
uint32_t& mission_Switches();

// A unit of a group / with a mission id reached a waypoint of a mission path.
void event_SetGroupFlag(int32_t group, int32_t path, int32_t waypoint);
void event_SetObjectFlag(int32_t object, int32_t path, int32_t waypoint);
// Sightings, attacks and hits, by the spotter's (shooter's) and the other's group or mission id.
void event_NoteGroupSpottedGroup(int32_t a, int32_t b);
void event_NoteObjectSpottedGroup(uint32_t object, int32_t group);
void event_NoteGroupSpottedObject(int32_t group, uint32_t object);
void event_NoteObjectSpottedObject(uint32_t a, uint32_t b);
void event_NoteGroupEngagedGroup(int32_t a, int32_t b);
void event_NoteObjectEngagedGroup(uint32_t object, int32_t group);
void event_NoteGroupEngagedObject(int32_t group, uint32_t object);
void event_NoteObjectEngagedObject(uint32_t a, uint32_t b);
void event_NoteGroupHitGroup(int32_t shooterGroup, int32_t targetGroup);
void event_NoteObjectHitGroup(uint32_t shooterId, int32_t targetGroup);
void event_NoteGroupHitObject(int32_t shooterGroup, uint32_t targetId);
void event_NoteObjectHitObject(uint32_t shooterId, uint32_t targetId);

// 0 or 1.
int32_t trigger_Evaluate(const MissionTrigger* trigger);

// The first object in use with the mission id in the pools given (0 persons,
// 1 items and vehicles, 2 buildings), in that order; none for id 0.
dcb* mission_FindInPools(uint32_t id, int32_t pools);
int32_t mission_ObjectAlive(int32_t id);
int32_t mission_ObjectAlertIs(int32_t id, int32_t level);
int32_t mission_ObjectDamagedBy(int32_t id, int32_t amount);
int32_t mission_ObjectUndamaged(int32_t id);
int32_t mission_ObjectCarriesGroup(int32_t id, int32_t group);
int32_t mission_ObjectHitPointsAtLeast(int32_t id, int32_t hp);
int32_t mission_ObjectInBox(const MissionTrigger* trigger);

// Box triggers take the pool-3 indices of their markers (item 6013, box number B).
void event_LinkBoxTriggers();

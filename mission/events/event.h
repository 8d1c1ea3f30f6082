#pragma once
// The mission events as the mission start and end run them (only where this
// machine owns the simulation).
#include <cstdint>

// The events that fire at mission start.
void mission_RunStartEvents();
// The events that fire at mission end.
void mission_RunEndEvents();
// A quarter of the mission events, their triggers tested and their actions run;
// the server frame calls it where this machine owns the simulation.
void event_UpdateQuarter();

// Hits for the mission events' triggers: a shooter of a group or mission id
// hit an object of a group or mission id.
void event_NoteGroupHitGroup(int32_t shooterGroup, int32_t targetGroup);
void event_NoteObjectHitGroup(uint32_t shooterId, int32_t targetGroup);
void event_NoteGroupHitObject(int32_t shooterGroup, uint32_t targetId);
void event_NoteObjectHitObject(uint32_t shooterId, uint32_t targetId);

// Path points reached, for the mission conditions: an object of the group, or the
// object of that mission id, reached point n of the path.
void event_SetGroupFlag(int32_t group, int32_t path, int32_t point);
void event_SetObjectFlag(uint32_t missionId, int32_t path, int32_t point);

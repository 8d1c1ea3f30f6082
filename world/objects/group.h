#pragma once
// The 64 object groups: counts, alert levels, train speeds, and the mission's
// operations on whole groups. Group 0 means no group; numbers outside 0..63
// are ignored everywhere. Main thread only.
#include "world/objects/dcb.h"

#include <cstdint>

constexpr int32_t GROUP_COUNT = 64;

enum : uint32_t { GROUP_GREEN = 0, GROUP_YELLOW = 1, GROUP_RED = 2 };

struct ObjGroup {
    uint32_t fileWord; // bytes 0-3 of the file record
    uint32_t unused[8];
    uint32_t alert;
    int32_t members;
    int32_t living;
    uint32_t fileWords[2]; // bytes 8-11 and 12-15 of the file record
    uint32_t passes;       // grows at every living count
    Fixed16 targetSpeed;   // world units per 64 updates
};
static_assert(sizeof(ObjGroup) == 64);

extern ObjGroup group_Table[GROUP_COUNT];

// Clears the table (world reset).
void group_ResetAll();
// The group, none outside 0..63.
ObjGroup* group_Get(int32_t group);
// "GREEN", "YELLOW", "RED"; "" for another level.
const char* group_AlertName(uint32_t level);
void group_CountMembers();
void group_CountLiving();
void group_SetAlertGreen(int32_t group);
void group_SetAlertYellow(int32_t group);
void group_SetAlertRed(int32_t group);
// Target speed := value / 3.6 as Fixed16, rounding toward zero twice.
void group_SetSpeed(int32_t group, int32_t value);
inline void group_SetTimer(int32_t group, int32_t value) { group_SetSpeed(group, value); }
void dcb_ChangeGroup(uint16_t from, uint16_t to);
void dcb_SetGroupTeam(int32_t group, uint8_t team);
void dcb_KillGroup(int32_t group);
// Groups below 3 are left alone.
void dcb_SetGroupPath(int32_t group, int32_t path);
// Index of the path point nearest the object; 0 without Aidata or points.
int32_t objclass_NearestPathPoint(const dcb* object, int32_t path);
// The fields of the mission trigger: flags (0x8 = test z), group, and the pool-3
// indices of the two box markers. 1 when a person or item of the group stands
// in the box.
int32_t dcb_GroupInBox(uint32_t flags, int32_t group, int32_t markerA, int32_t markerB);
int32_t dcb_GroupCarriesGroup(int32_t a, int32_t b);

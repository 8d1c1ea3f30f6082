#pragma once
// The damage zones that blasts record for the mission: list A and list B
// (255 boxes each) and the timed table (255 boxes, a box in use while its
// lifetime is above 0). Only the hosting machine (or single player) records
// them; nothing in the game reads them back. Main thread only.
#include "foundation/types.h"

#include <cstdint>

struct dcb;

struct DamageZone {
    uint32_t flags, kind;
    Fixed16 minX, maxX, minY, maxY, minZ, maxZ;
    uint32_t value;
    uint32_t lifetime; // updates, timed table only; 0 = free
};

enum : int32_t { ZONE_TABLE_SIZE = 255 };
enum : int32_t { ZONE_LIST_A = 0, ZONE_LIST_B = 1, ZONE_TIMED = 2 };
enum : uint32_t { ZONE_FLAG_TIMED = 0x4 };

// A box of half size h about (x, y, z): flags 0x4 sends it to the timed table
// with lifetime 31, else list B for a non-zero list flag, else list A; a full
// table drops it.
void dcb_AddDamageZone(Fixed16 x, Fixed16 y, Fixed16 z, Fixed16 h, int32_t kind, uint32_t flags, int32_t list,
                       uint32_t value);
// A timed box of half size h about the centre in the first free zone of the
// timed table: kind, flags (here the team), value (the cause's object index
// plus 1, 0 for none) and lifetime in updates; a full table drops it.
void dcb_AddTimedDamageZone(const GameVector* centre, Fixed16 h, int32_t team, int32_t kind, dcb* cause, int32_t life);

// Frees every timed zone (mission start).
void dcb_ClearTimedZones();
// Empties list A, list B (mission start; the server frame may empty list A again).
void dcb_ResetBlastZones();
void dcb_ResetFlaggedZones();
// Once per server frame: every timed zone in use counts down by 1.
void dcb_AgeTimedZones();

// The zones of a table: its count (timed: zones in use) and zone i of its 255 records.
int32_t dcb_ZoneCount(int32_t table);
const DamageZone* dcb_ZoneAt(int32_t table, int32_t i);

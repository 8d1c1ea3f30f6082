#pragma once
// The decoy ring of guided ordnance: the rounds (flares) that seekers may take
// for targets, with their size, position and remaining updates. 128 entries
// written round in a circle, the oldest overwritten first. A round keeps its
// entry as ring position + 1 in its class-number field (0 = none). Main thread only.
#include "foundation/types.h"

#include <cstdint>

struct dcb;

struct DecoyEntry {
    dcb* owner; // none = free
    Fixed16 size;
    Fixed16 x, y, z;
    int32_t remaining; // updates
};

enum : int32_t { DECOY_ENTRIES = 128 };

// With an entry and an owner: another owner's entry gives none; value 0 frees
// the entry; any other value renews it (remaining = value, the owner's position,
// size 2.0). Otherwise the next ring entry is taken for the owner (remaining =
// value, its position and bound radius) and returned. Value 0 without an entry
// records nothing (none).
DecoyEntry* decoy_Record(dcb* owner, DecoyEntry* entry, int32_t value);
inline DecoyEntry* impact_Record(dcb* owner, DecoyEntry* entry, int32_t value)
{
    return decoy_Record(owner, entry, value);
}
// The entry a round keeps (none when it has none); and storing one.
DecoyEntry* decoy_EntryOf(const dcb* round);
void decoy_SetEntry(dcb* round, DecoyEntry* entry);
// Releases the round's entry, if it has one, and clears its reference.
void decoy_Release(dcb* round);
// Empties the ring: fill count and write position 0, every entry free (mission start).
void decoy_Reset();
// Once per round pass: every entry with an owner counts down and loses
// its owner when it runs out.
void decoy_Age();
// Entry n of the ring (0..127), none outside; the number of entries ever
// written (at most 128); the write position.
DecoyEntry* decoy_Entry(int32_t n);
int32_t decoy_FillCount();
int32_t decoy_WritePos();

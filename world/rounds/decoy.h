#pragma once
// The decoy ring of guided ordnance: the rounds that seekers may take for
// targets, with their remaining updates. Main thread only.
#include <cstdint>

struct dcb;

// Records the round with the value (0 releases its entry).
void decoy_Record(dcb* round, int32_t value);
inline void impact_Record(dcb* round, int32_t value) { decoy_Record(round, value); }
// Empties the ring: fill count and write position 0 (mission start).
void decoy_Reset();
// Once per round pass: every filled entry's owner counts down and is cleared at 0.
void decoy_Age();

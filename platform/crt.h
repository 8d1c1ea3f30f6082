#pragma once
// The C runtime's rand() of the original platform: a 15-bit result (0..32767)
// from one linear congruential state, the same sequence on every machine.
// Seeded per game; main thread only.
#include <cstdint>

constexpr int32_t PLAT_RAND_MAX = 0x7FFF;

// Sets the state; the runtime's own start is seed 1.
void plat_SRand(uint32_t seed);
// Next value 0..PLAT_RAND_MAX.
int32_t plat_Rand();

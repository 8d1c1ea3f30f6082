/*
 * A linear congruential generator with one shared state; seed 1 yields 41 first.
 */
#include "platform/crt.h"

namespace {
uint32_t g_state = 1;
}

void plat_SRand(uint32_t seed) { g_state = seed; }

int32_t plat_Rand()
{
    g_state = g_state * 214013u + 2531011u;
    return int32_t((g_state >> 16) & 0x7FFF);
}

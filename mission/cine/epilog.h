#pragma once
// The mission epilog beside the cinematic player (epilog_Start and
// epilog_Update are declared in cine.h). Main thread only.
#include <cstdint>

// Ticks between a score row and the next: max(60, (|target| / 100) x 5 + 32).
int32_t epilog_RowGap(int32_t target);
// Clears the epilog's own state (program start and tests).
void epilog_Init();

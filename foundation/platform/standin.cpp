/*
 * Keeps the latest notes in a fixed ring; g_next gives both the next slot and the number held.
 */
#include "foundation/platform/standin.h"

namespace {

StandinCall g_ring[STANDIN_RING_SIZE];
uint32_t g_next = 0; // total notes since the last clear

} // namespace

void standin_Note(const char* name, int32_t value) { g_ring[g_next++ % STANDIN_RING_SIZE] = StandinCall{name, value}; }

void standin_Clear() { g_next = 0; }

uint32_t standin_Count() { return g_next < STANDIN_RING_SIZE ? g_next : STANDIN_RING_SIZE; }

StandinCall standin_Get(uint32_t index)
{
    uint32_t n = standin_Count();
    if (index >= n)
        return StandinCall{nullptr, 0};
    // After 4100 notes, index 0 reads slot 4, the oldest kept.
    return g_ring[(g_next - n + index) % STANDIN_RING_SIZE];
}

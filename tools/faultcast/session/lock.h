#pragma once
// Mutual exclusion between exactly two threads (Peterson's algorithm): side 0 is the
// application thread, side 1 the worker thread that serves the object.
#include <atomic>
#include <cstdint>

struct TwoPartyLock {
    std::atomic<uint8_t> turn{0};
    std::atomic<uint8_t> interest[2] = {0, 0};
};

// Returns once the side (0 or 1) holds the lock, yielding the processor meanwhile.
void lock_Enter(TwoPartyLock* lock, int32_t side);
// Releases the side's hold.
void lock_Leave(TwoPartyLock* lock, int32_t side);

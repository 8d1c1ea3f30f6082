#include "tools/faultcast/session/lock.h"

#include <thread>

// Every store and load is sequentially consistent: raising the interest must be seen by
// the other side before this side reads the other's interest, or both could enter.
void lock_Enter(TwoPartyLock* lock, int32_t side)
{
    const int32_t me = side ? 1 : 0;
    lock->interest[me].store(1);
    lock->turn.store((uint8_t)me);
    while (lock->interest[1 - me].load() && lock->turn.load() == me)
        std::this_thread::yield();
}

void lock_Leave(TwoPartyLock* lock, int32_t side) { lock->interest[side ? 1 : 0].store(0); }

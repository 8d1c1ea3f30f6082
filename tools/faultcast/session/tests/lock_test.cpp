/*
 * Checks that the two-party lock keeps its sides apart under load, and which fields it sets when
 * one side enters alone.
 */
#include "tools/faultcast/session/lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(TwoPartyLock, two_threads_never_hold_it_together)
{
    constexpr int kRounds = 1000000;
    TwoPartyLock lock;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    // Read and written in two steps: an overlap would lose increments.
    std::atomic<long> total{0};
    auto work = [&](int side) {
        for (int i = 0; i < kRounds; ++i) {
            lock_Enter(&lock, side);
            // A count other than zero before the add means the other side is inside as well.
            if (inside.fetch_add(1) != 0)
                overlaps.fetch_add(1);
            total.store(total.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            inside.fetch_sub(1);
            lock_Leave(&lock, side);
        }
    };
    // Side 1 runs on the worker and side 0 on this thread, one thread to a side. With 1000000
    // rounds each, the total must reach 2000000.
    std::thread worker(work, 1);
    work(0);
    worker.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(total.load(), 2L * kRounds);
}

TEST(TwoPartyLock, a_side_alone_enters_at_once_and_leaves_no_interest)
{
    TwoPartyLock lock;
    lock_Enter(&lock, 0);
    EXPECT_EQ(lock.interest[0].load(), 1);
    lock_Leave(&lock, 0);
    EXPECT_EQ(lock.interest[0].load(), 0);
    lock_Enter(&lock, 1);
    EXPECT_EQ(lock.turn.load(), 1);
    lock_Leave(&lock, 1);
    EXPECT_EQ(lock.interest[1].load(), 0);
}

} // namespace

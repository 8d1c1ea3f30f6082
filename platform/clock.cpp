/*
 * Serves a millisecond clock that can be frozen, and periodic timers that each run on a thread of
 * their own. A negative g_held selects the monotonic clock; other values are returned in its
 * place. Timers occupy fixed slots whose id is 0 while free: plat_TimeSetEvent claims one under
 * g_timersLock and starts run, and plat_TimeKillEvent sets stop, wakes the thread and clears the
 * id. Holding the clock affects neither the timers nor plat_Sleep.
 */
#include "platform/clock.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr int kMaxTimers = 8;

struct Timer {
    std::thread thread;
    std::mutex lock;
    std::condition_variable cv;
    std::atomic<bool> stop{false};
    uint32_t id = 0;
};

// Slots are made once and never freed, so a thread still ending at exit never
// meets a destroyed record.
Timer* g_timers[kMaxTimers];
std::mutex g_timersLock;
uint32_t g_nextId = 1;

// The held clock value, or -1 while the real clock runs.
std::atomic<int64_t> g_held{-1};

void run(Timer* t, uint32_t period, PlatTimerProc proc, uintptr_t user)
{
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        // Counts from the previous deadline, not from the end of the callback, so callback time
        // adds no drift.
        next += std::chrono::milliseconds(period);
        {
            std::unique_lock<std::mutex> g(t->lock);
            if (t->cv.wait_until(g, next, [t] { return t->stop.load(); }))
                return;
        }
        proc(t->id, user);
        // After a long stall, do not fire a burst to catch up.
        auto now = std::chrono::steady_clock::now();
        // With period 10, a callback due at 100 that ends at 135 is 35 late, so the next is due at
        // 145; one ending at 108 keeps the deadline 110.
        if (now - next > std::chrono::milliseconds(period))
            next = now;
    }
}

} // namespace

uint32_t plat_GetTickCount()
{
    int64_t held = g_held.load();
    if (held >= 0)
        return uint32_t(held);
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

void plat_HoldTickCount(uint32_t ms) { g_held.store(ms); }

void plat_AdvanceTickCount(uint32_t ms)
{
    int64_t held = g_held.load();
    // The cast wraps like the real clock: 0xFFFFFFF0 advanced by 0x20 gives 0x10.
    if (held >= 0)
        g_held.store(int64_t(uint32_t(held + ms)));
}

void plat_ReleaseTickCount() { g_held.store(-1); }

uint32_t plat_TimeGetTime() { return plat_GetTickCount(); }

void plat_Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void plat_TimerGetCaps(uint32_t* minPeriod, uint32_t* maxPeriod)
{
    *minPeriod = 1;
    *maxPeriod = 1000000;
}

int plat_TimeBeginPeriod(uint32_t resolution) { return resolution >= 1 ? 0 : -1; }
int plat_TimeEndPeriod(uint32_t resolution) { return resolution >= 1 ? 0 : -1; }

uint32_t plat_TimeSetEvent(uint32_t periodMs, PlatTimerProc proc, uintptr_t user)
{
    if (!proc || periodMs == 0)
        return 0;
    std::lock_guard<std::mutex> g(g_timersLock);
    for (int i = 0; i < kMaxTimers; ++i) {
        if (!g_timers[i])
            g_timers[i] = new Timer;
        Timer* t = g_timers[i];
        if (t->id != 0)
            continue;
        if (t->thread.joinable())
            t->thread.join();
        t->stop.store(false);
        // Set before the thread starts, because run passes the id to the callback.
        t->id = g_nextId++;
        // Zero marks a free slot, so the counter skips it when it wraps.
        if (g_nextId == 0)
            g_nextId = 1;
        t->thread = std::thread(run, t, periodMs, proc, user);
        return t->id;
    }
    return 0;
}

int plat_TimeKillEvent(uint32_t id)
{
    if (!id)
        return -1;
    std::lock_guard<std::mutex> g(g_timersLock);
    for (Timer* t : g_timers) {
        if (!t || t->id != id)
            continue;
        {
            // Taking the lock keeps the notification from falling between run's check of stop and
            // its wait, where it would be lost.
            std::lock_guard<std::mutex> tg(t->lock);
            t->stop.store(true);
        }
        t->cv.notify_all();
        if (t->thread.get_id() == std::this_thread::get_id())
            t->thread.detach();
        else if (t->thread.joinable())
            t->thread.join();
        t->id = 0;
        return 0;
    }
    return -1;
}

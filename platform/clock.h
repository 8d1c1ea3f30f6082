#pragma once
// Millisecond clock, sleeping and the periodic timer. The timer is a thread that
// calls its callback every period until it is killed.
#include <cstdint>

// Milliseconds since an arbitrary start (wraps after 49 days).
uint32_t plat_GetTickCount();
// Tests hold the clock at a value so that timing rules play out the same on a
// loaded machine; a held clock only moves by plat_AdvanceTickCount.
void plat_HoldTickCount(uint32_t ms);
void plat_AdvanceTickCount(uint32_t ms);
void plat_ReleaseTickCount();
// The multimedia time: the same clock.
uint32_t plat_TimeGetTime();
void plat_Sleep(uint32_t ms);

// Periods the timer offers, in ms.
void plat_TimerGetCaps(uint32_t* minPeriod, uint32_t* maxPeriod);
// The system's timer resolution is not ours to change: both only check the value
// (0 for one inside the caps, -1 otherwise).
int plat_TimeBeginPeriod(uint32_t resolution);
int plat_TimeEndPeriod(uint32_t resolution);

// Callback(timer id, user value), on the timer's own thread.
using PlatTimerProc = void (*)(uint32_t id, uintptr_t user);
// Starts a periodic timer; its id (non-zero), or 0 when none can be made.
// At most 8 run at a time.
uint32_t plat_TimeSetEvent(uint32_t periodMs, PlatTimerProc proc, uintptr_t user);
// Stops the timer and waits for a running callback to end (not from inside the
// callback, where it only stops the next ones). 0, or -1 for an unknown id.
int plat_TimeKillEvent(uint32_t id);

#pragma once
// Worker threads that run periodic tasks: each pass takes side 1 of the thread's lock,
// calls every task in list order and sleeps the interval. The application thread
// changes the task list under side 0, so a removal waits for a running pass to end.
#include <atomic>
#include <cstdint>
#include <thread>

#include "tools/faultcast/session/lock.h"
#include "tools/faultcast/session/qjlist.h"

struct VxThread;
using ThreadTaskFn = void (*)(void* argument);

// A tagged block "_QJTHREAD_TASK".
struct QJTHREAD_TASK {
    VxThread* thread;
    QJTHREAD_TASK* prev;
    QJTHREAD_TASK* next;
    ThreadTaskFn function;
    void* argument;
};

// A tagged block "VxThread" on the library's list of threads.
struct VxThread {
    VxThread* prev = nullptr;
    VxThread* next = nullptr;
    uint32_t interval = 0; // ms between passes
    std::atomic<uint8_t> running{0};
    std::atomic<uint8_t> stop{0};
    TwoPartyLock lock;
    QjList<QJTHREAD_TASK> tasks;
    std::thread runner;
};

// A new thread record (not running) at the end of the library's list, or none.
[[nodiscard]] VxThread* thread_Create(uint32_t intervalMs);
// On (non-zero): clears the stop flag and starts the runner unless it runs (-1 when
// the system refuses a thread). Off: sets the stop flag and waits, sleeping half the
// interval at a time, until the runner has ended. 0.
int32_t thread_Run(VxThread* thread, int32_t on);
// Stops the thread, frees its tasks, unlinks and frees it.
void thread_Destroy(VxThread* thread);
// A new task at the tail of the list (under side 0), or none for no thread or function.
QJTHREAD_TASK* thread_AddTask(VxThread* thread, ThreadTaskFn function, void* argument);
// Unlinks the task under side 0 and frees it.
void thread_RemoveTask(QJTHREAD_TASK* task);
// The first task with that argument, or none.
QJTHREAD_TASK* thread_FindTask(VxThread* thread, void* argument);
// Destroys every thread of the library's list.
void thread_DestroyAll();
// The number of threads on the library's list.
int32_t thread_Count();

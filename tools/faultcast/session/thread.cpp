/*
 * Runs each thread record's tasks on a std::thread and keeps the records on one library list. Two
 * atomic flags link the application to the runner: stop asks it to end, and running stays set
 * until it is about to return. The runner tests stop only between passes, so stopping can take the
 * rest of a pass plus one interval.
 */
#include "tools/faultcast/session/thread.h"

#include <chrono>
#include <new>
#include <system_error>

#include "tools/faultcast/session/qjmem.h"

namespace {

QjList<VxThread> s_threads;

void sleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void runnerMain(VxThread* t)
{
    while (!t->stop.load()) {
        lock_Enter(&t->lock, 1);
        for (QJTHREAD_TASK* k = t->tasks.head; k; k = k->next)
            k->function(k->argument);
        // Released before the sleep, so the application can change the task list between passes.
        lock_Leave(&t->lock, 1);
        sleepMs(t->interval);
    }
    t->running.store(0);
}

} // namespace

VxThread* thread_Create(uint32_t intervalMs)
{
    void* mem = qjmem_Alloc((int32_t)sizeof(VxThread), QJMEM_ZERO, "VxThread");
    if (!mem)
        return nullptr;
    // Placement new constructs the members in the raw block, so thread_Destroy calls the
    // destructor by hand before freeing it.
    VxThread* t = new (mem) VxThread{};
    t->interval = intervalMs;
    qjlist_Append(&s_threads, t);
    return t;
}

int32_t thread_Run(VxThread* t, int32_t on)
{
    if (!t)
        return -1;
    if (on) {
        t->stop.store(0);
        if (t->running.load())
            return 0;
        if (t->runner.joinable())
            t->runner.join(); // an earlier runner that has ended
        // Set before the thread starts, so a stop that follows at once already sees a runner to
        // wait for.
        t->running.store(1);
        try {
            t->runner = std::thread(runnerMain, t);
        } catch (const std::system_error&) {
            t->running.store(0);
            return -1;
        }
        return 0;
    }
    t->stop.store(1);
    // Kept at 1 or more: an interval of 5 naps 2 ms, while 1 or 0 naps 1 ms.
    const uint32_t nap = t->interval / 2 ? t->interval / 2 : 1;
    while (t->running.load())
        sleepMs(nap);
    // The running flag drops just before the runner returns; the join waits out the rest, and
    // destroying a std::thread that is still joinable would terminate the program.
    if (t->runner.joinable())
        t->runner.join();
    return 0;
}

void thread_Destroy(VxThread* t)
{
    if (!t)
        return;
    thread_Run(t, 0);
    while (t->tasks.head)
        thread_RemoveTask(t->tasks.head);
    qjlist_Unlink(&s_threads, t);
    t->~VxThread();
    qjmem_Free(t);
}

QJTHREAD_TASK* thread_AddTask(VxThread* t, ThreadTaskFn function, void* argument)
{
    if (!t || !function)
        return nullptr;
    QJTHREAD_TASK* k = (QJTHREAD_TASK*)qjmem_Alloc((int32_t)sizeof(QJTHREAD_TASK), QJMEM_ZERO, "_QJTHREAD_TASK");
    if (!k)
        return nullptr;
    k->thread = t;
    k->function = function;
    k->argument = argument;
    lock_Enter(&t->lock, 0);
    qjlist_Append(&t->tasks, k);
    lock_Leave(&t->lock, 0);
    return k;
}

void thread_RemoveTask(QJTHREAD_TASK* k)
{
    if (!k)
        return;
    VxThread* t = k->thread;
    lock_Enter(&t->lock, 0);
    qjlist_Unlink(&t->tasks, k);
    lock_Leave(&t->lock, 0);
    qjmem_Free(k);
}

QJTHREAD_TASK* thread_FindTask(VxThread* t, void* argument)
{
    if (!t)
        return nullptr;
    for (QJTHREAD_TASK* k = t->tasks.head; k; k = k->next)
        if (k->argument == argument)
            return k;
    return nullptr;
}

void thread_DestroyAll()
{
    // Each destroy unlinks the head, so the loop ends with an empty list.
    while (s_threads.head)
        thread_Destroy(s_threads.head);
}

int32_t thread_Count() { return s_threads.count; }

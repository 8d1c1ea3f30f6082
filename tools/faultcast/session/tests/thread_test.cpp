/*
 * Drives worker threads through start, stop, restart, task removal and destruction, using two
 * tasks that log their calls in a shared record. The tasks are plain functions, so they reach the
 * record through a global pointer, which the fixture sets before each test and clears after the
 * threads are destroyed. Tests wait by polling atomic counters rather than assuming how long a
 * pass takes, then check the counts or the order of calls.
 */
#include "tools/faultcast/session/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/faultcast/session/qjmem.h"

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// What the tasks saw: calls in order, across passes.
struct Calls {
    // Guards order, a plain vector; the counters are atomic so that a test can poll them without
    // the lock.
    std::mutex m;
    std::vector<int> order;
    std::atomic<int> a{0}, b{0};
};
Calls* s_calls = nullptr;
void taskA(void*)
{
    s_calls->a++;
    std::lock_guard<std::mutex> g(s_calls->m);
    s_calls->order.push_back(1);
}
void taskB(void*)
{
    s_calls->b++;
    std::lock_guard<std::mutex> g(s_calls->m);
    s_calls->order.push_back(2);
}

class Thread : public ::testing::Test {
protected:
    void SetUp() override
    {
        live = qjmem_Library()->blocks.count;
        s_calls = &calls;
    }
    void TearDown() override
    {
        // Comes first because a running task still uses s_calls, and because threads and tasks
        // count as live blocks until freed.
        thread_DestroyAll();
        EXPECT_EQ(qjmem_Library()->blocks.count, live);
        s_calls = nullptr;
    }
    Calls calls;
    int32_t live = 0;
    int argA = 0, argB = 0;
};

TEST_F(Thread, each_pass_calls_every_task_in_list_order)
{
    VxThread* t = thread_Create(5);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(qjmem_Tag(t), "VxThread");
    QJTHREAD_TASK* ka = thread_AddTask(t, taskA, &argA);
    thread_AddTask(t, taskB, &argB);
    EXPECT_STREQ(qjmem_Tag(ka), "_QJTHREAD_TASK");
    EXPECT_EQ(t->tasks.count, 2);
    ASSERT_EQ(thread_Run(t, 1), 0);
    // taskB is last in the list, so its third call belongs to a third pass; the stop lets that
    // pass finish, giving at least 3 x 2 = 6 entries, with 1 at even indexes and 2 at odd ones.
    while (calls.b.load() < 3)
        sleepMs(1);
    ASSERT_EQ(thread_Run(t, 0), 0);
    std::lock_guard<std::mutex> g(calls.m);
    ASSERT_GE(calls.order.size(), 6u);
    for (size_t i = 0; i < calls.order.size(); ++i)
        EXPECT_EQ(calls.order[i], i % 2 ? 2 : 1) << i;
}

TEST_F(Thread, a_stopped_thread_calls_nothing_more)
{
    VxThread* t = thread_Create(20);
    thread_AddTask(t, taskA, &argA);
    thread_Run(t, 1);
    while (calls.a.load() < 1)
        sleepMs(1);
    thread_Run(t, 0);
    EXPECT_EQ(t->running.load(), 0);
    const int after = calls.a.load();
    // Five intervals of 20 ms, time enough for a runner that was still alive to call again.
    sleepMs(100);
    EXPECT_EQ(calls.a.load(), after);
}

TEST_F(Thread, a_slow_thread_stops_after_its_pass)
{
    VxThread* t = thread_Create(1000);
    thread_AddTask(t, taskA, &argA);
    thread_Run(t, 1);
    while (calls.a.load() < 1)
        sleepMs(1);
    // The stop lands during the 1000 ms sleep; the runner wakes, sees the flag and leaves without
    // a second pass.
    EXPECT_EQ(thread_Run(t, 0), 0);
    EXPECT_EQ(t->running.load(), 0);
    EXPECT_EQ(calls.a.load(), 1);
}

TEST_F(Thread, running_twice_keeps_one_runner_and_a_stopped_thread_starts_again)
{
    VxThread* t = thread_Create(2);
    thread_AddTask(t, taskA, &argA);
    ASSERT_EQ(thread_Run(t, 1), 0);
    ASSERT_EQ(thread_Run(t, 1), 0);
    thread_Run(t, 0);
    // May be 0, since the stop can be set before the runner first tests the flag; the wait below
    // is therefore relative to this count.
    const int first = calls.a.load();
    ASSERT_EQ(thread_Run(t, 1), 0);
    while (calls.a.load() <= first)
        sleepMs(1);
    thread_Run(t, 0);
    EXPECT_EQ(t->running.load(), 0);
}

TEST_F(Thread, a_removed_task_is_not_called_again)
{
    VxThread* t = thread_Create(2);
    QJTHREAD_TASK* ka = thread_AddTask(t, taskA, &argA);
    thread_AddTask(t, taskB, &argB);
    thread_Run(t, 1);
    while (calls.a.load() < 2)
        sleepMs(1);
    thread_RemoveTask(ka); // waits for a running pass
    const int a = calls.a.load();
    const int b = calls.b.load();
    // Three more calls of taskB show that passes went on while taskA's count stood still.
    while (calls.b.load() < b + 3)
        sleepMs(1);
    EXPECT_EQ(calls.a.load(), a);
    EXPECT_EQ(t->tasks.count, 1);
    thread_Run(t, 0);
}

TEST_F(Thread, tasks_are_found_by_argument_and_need_a_function)
{
    VxThread* t = thread_Create(10);
    EXPECT_EQ(thread_AddTask(t, nullptr, &argA), nullptr);
    EXPECT_EQ(thread_AddTask(nullptr, taskA, &argA), nullptr);
    QJTHREAD_TASK* ka = thread_AddTask(t, taskA, &argA);
    QJTHREAD_TASK* kb = thread_AddTask(t, taskB, &argB);
    EXPECT_EQ(thread_FindTask(t, &argB), kb);
    EXPECT_EQ(thread_FindTask(t, &argA), ka);
    EXPECT_EQ(thread_FindTask(t, nullptr), nullptr);
}

TEST_F(Thread, destroying_a_running_thread_stops_it_and_frees_its_tasks)
{
    const int32_t before = thread_Count();
    VxThread* t = thread_Create(2);
    thread_AddTask(t, taskA, &argA);
    thread_AddTask(t, taskB, &argB);
    thread_Run(t, 1);
    EXPECT_EQ(thread_Count(), before + 1);
    thread_Destroy(t);
    EXPECT_EQ(thread_Count(), before);
    const int a = calls.a.load();
    sleepMs(20);
    EXPECT_EQ(calls.a.load(), a);
}

} // namespace

/*
 * Checks starting and stopping the library as a whole, then its registry, serial numbers and time
 * stamp. The shutdown tests create one of each resource and look for what is left, by the modules'
 * own counts and by the library's block count.
 */
#include "tools/faultcast/session/netlib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <regex>
#include <string>

#include "tools/faultcast/session/qjmem.h"
#include "tools/faultcast/session/qjnet.h"
#include "tools/faultcast/session/queue.h"
#include "tools/faultcast/session/thread.h"

namespace {

void noTask(void*) {}

TEST(NetLib, shutdown_without_a_start_does_nothing)
{
    ASSERT_EQ(netlib_Started(), 0);
    // Made without a start, so the shutdown must leave it on the list; the test frees it itself.
    QJQUEUE* q = queue_Create();
    netlib_Shutdown();
    EXPECT_EQ(queue_Count(), 1);
    EXPECT_EQ(queue_First(), q);
    queue_Destroy(q);
}

TEST(NetLib, shutdown_releases_threads_queues_registry_and_sockets)
{
    const int32_t live = qjmem_Library()->blocks.count;
    ASSERT_EQ(netlib_Init(), 0);
    // A second start succeeds without being counted: the single shutdown below ends both.
    EXPECT_EQ(netlib_Init(), 0); // once is enough
    EXPECT_EQ(netlib_Started(), 1);
    VxThread* t = thread_Create(5);
    thread_AddTask(t, noTask, nullptr);
    thread_Run(t, 1);
    QJQUEUE* q = queue_Create();
    // The queue still holds an entry and is also registered, so the shutdown must release the
    // entry, the queue and the registry's own record of it.
    queue_Add(q, 1, 2, "abc", 3);
    netlib_RegAdd(q);
    QJSOCKET* s = qjnet_SocketOpen(0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_GT(pnet_LocalPort(s->socket), 0);
    netlib_Shutdown();
    EXPECT_EQ(netlib_Started(), 0);
    EXPECT_EQ(thread_Count(), 0);
    EXPECT_EQ(queue_Count(), 0);
    EXPECT_EQ(netlib_RegCount(), 0);
    EXPECT_EQ(qjnet_SocketCount(), 0);
    EXPECT_EQ(qjmem_Library()->blocks.count, live);
    // Sockets were stopped with the library, and start again with it.
    EXPECT_EQ(qjnet_SocketOpen(0, 0), nullptr);
    ASSERT_EQ(netlib_Init(), 0);
    QJSOCKET* again = qjnet_SocketOpen(0, 0);
    EXPECT_NE(again, nullptr);
    netlib_Shutdown();
}

TEST(NetLib, registry_positions_follow_removals)
{
    int a, b, c;
    NetRegEntry* ea = netlib_RegAdd(&a);
    NetRegEntry* eb = netlib_RegAdd(&b);
    NetRegEntry* ec = netlib_RegAdd(&c);
    EXPECT_EQ(ea->position, 0);
    EXPECT_EQ(ec->position, 2);
    // Removing the middle entry moves those behind it up by one: c goes from position 2 to 1, and
    // to 0 once a is gone.
    netlib_RegRemove(eb);
    EXPECT_EQ(netlib_RegCount(), 2);
    EXPECT_EQ(netlib_RegFirst(), ea);
    EXPECT_EQ(ea->next, ec);
    EXPECT_EQ(ec->position, 1);
    EXPECT_EQ(ec->value, &c);
    netlib_RegRemove(ea);
    EXPECT_EQ(ec->position, 0);
    netlib_RegClear();
    EXPECT_EQ(netlib_RegFirst(), nullptr);
}

TEST(NetLib, serials_count_up_and_are_never_zero)
{
    const uint32_t s1 = netlib_NextSessionSerial();
    const uint32_t s2 = netlib_NextSessionSerial();
    const uint32_t c1 = netlib_NextConnectionSerial();
    EXPECT_NE(s1, 0u);
    EXPECT_EQ(s2, s1 + 1);
    EXPECT_NE(c1, 0u);
    EXPECT_EQ(netlib_NextConnectionSerial(), c1 + 1);
}

TEST(NetLib, the_time_stamp_is_weekday_month_day_time_year)
{
    char stamp[64];
    std::string expected;
    // The expected text and the stamp read the clock separately and can fall on either side of a
    // second, hence up to three attempts.
    for (int attempt = 0; attempt < 3; ++attempt) {
        char want[64];
        const std::time_t before = std::time(nullptr);
        netlib_TimeStamp(stamp, sizeof stamp);
        std::strftime(want, sizeof want, "%a %b %e %H:%M:%S %Y", std::localtime(&before));
        expected = want;
        if (expected == stamp)
            break; // else the second turned over between the two
    }
    EXPECT_EQ(std::string(stamp), expected);
    // The day is padded with a space below 10, so its first place may be a space or 1 to 3.
    EXPECT_TRUE(std::regex_match(std::string(stamp),
                                 std::regex("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                                            "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                            "[ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}")));
    // Four bytes leave room for the weekday's three letters and the terminator.
    char tiny[4];
    netlib_TimeStamp(tiny, sizeof tiny);
    EXPECT_EQ(std::string(tiny), expected.substr(0, 3));
}

} // namespace

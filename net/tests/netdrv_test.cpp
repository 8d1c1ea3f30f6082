/*
 * Checks the network driver layer through the process-wide `net_State` and the two driver tables
 * that `net_SelectDriver` switches between. The tests select a table, initialise it or leave it
 * uninitialised on purpose, then look at return values and at the state left behind. Sessions form
 * one list that both tables work on, so a session added by a `net_` function can be removed
 * through the table. Because the state outlives a test, the fixture shuts the driver down and
 * clears the sessions after each of its tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/memory/mem.h"
#include "net/netdrv.h"

namespace {

// The heap may hold blocks from elsewhere, so callers compare this count with an earlier reading
// instead of expecting a fixed number.
uint32_t aux2Blocks()
{
    uint32_t count = 0, used = 0, gaps = 0;
    mem_GetStatsHeap(mem_Aux2Heap(), &count, &used, &gaps);
    return count;
}

// The session test expects a count of exactly 3 after three additions, so a session left behind by
// an earlier test would break it.
class NetDriverTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        net_Shutdown();
        net_ClearSessions();
    }
};

TEST_F(NetDriverTest, selecting_the_same_table_keeps_it_and_the_other_shuts_it_down)
{
    net_SelectDriver(1);
    EXPECT_EQ(net_CurrentDriver(), &net_TcpDriver);
    ASSERT_EQ(net_Init(), 0);
    // Selecting kind 1 again must not reach the shutdown path: the driver initialised above stays
    // initialised.
    net_SelectDriver(1);
    EXPECT_EQ(net_State.initialised, 1u);
    // Moving to the other table drops `initialised` to 0 although the test makes no shutdown call,
    // so a caller has to run `net_Init` again after a switch.
    net_SelectDriver(3);
    EXPECT_EQ(net_CurrentDriver(), &net_DplayDriver);
    EXPECT_EQ(net_State.initialised, 0u);
    // Any kind but 1 is DirectPlay.
    net_SelectDriver(0);
    EXPECT_EQ(net_CurrentDriver(), &net_DplayDriver);
}

TEST_F(NetDriverTest, init_twice_takes_one_receive_buffer)
{
    net_SelectDriver(1);
    // Taken before `net_Init`, so the one block counted on top of it is the receive buffer.
    const uint32_t before = aux2Blocks();
    ASSERT_EQ(net_Init(), 0);
    EXPECT_EQ(aux2Blocks(), before + 1);
    // A repeated init still reports success but takes no second block. There is no nesting either:
    // the single shutdown below brings the count back to `before`.
    ASSERT_EQ(net_Init(), 0);
    EXPECT_EQ(aux2Blocks(), before + 1);
    net_Shutdown();
    EXPECT_EQ(aux2Blocks(), before);
    EXPECT_EQ(net_State.initialised, 0u);
}

TEST_F(NetDriverTest, both_tables_share_the_session_list_and_the_link_slots)
{
    for (const NetDriver* d : {&net_TcpDriver, &net_DplayDriver}) {
        EXPECT_EQ(d->AddSession, &netsess_Add);
        EXPECT_EQ(d->RemoveSession, &netsess_Remove);
        EXPECT_EQ(d->ClearSessions, &netsess_Clear);
        EXPECT_EQ(d->GetSessionByIndex, &netsess_GetByIndex);
        EXPECT_EQ(d->NumberSessions, &netsess_Number);
    }
    // The link slots are compared between the tables rather than with a named function; equal
    // pointers are enough to prove that they are shared.
    EXPECT_EQ(net_TcpDriver.OpenModem, net_DplayDriver.OpenModem);
    EXPECT_EQ(net_TcpDriver.OpenSerial, net_DplayDriver.OpenSerial);
    EXPECT_EQ(net_TcpDriver.OpenIPX, net_DplayDriver.OpenIPX);
    // Every slot is filled.
    for (const NetDriver* d : {&net_TcpDriver, &net_DplayDriver}) {
        // Views the table as a flat array of 46 pointers. The copy reads `sizeof slots` bytes from
        // it, so this number has to follow the table when slots are added or removed, or a new
        // slot goes unchecked.
        void* slots[46];
        std::memcpy(slots, d, sizeof slots);
        for (int i = 0; i < 46; ++i)
            EXPECT_NE(slots[i], nullptr) << "slot " << i;
    }
}

// The parameter is the kind passed to `net_SelectDriver`, so the same expectations run against
// both tables.
class UninitialisedDriver : public ::testing::TestWithParam<int> {};

TEST_P(UninitialisedDriver, operations_change_nothing_and_fail)
{
    net_SelectDriver(GetParam());
    // Forces the uninitialised state whatever ran before, as selecting the table already in use
    // would keep it initialised.
    net_Shutdown();
    const NetAddressRecord addr = {"127.0.0.1"};
    const NetSerialSettings serial = {1, 9600, 1, 0, 0};
    // Failure has no single value in this interface. Opening and closing give 1, enumerating,
    // joining and the server id give -1, lookups give null, and hosting, creating a player and
    // sending give 0, although 0 from `net_Init` means success.
    EXPECT_EQ(net_OpenTCPIP(&addr), 1);
    EXPECT_EQ(net_OpenModem(&addr), 1);
    EXPECT_EQ(net_OpenSerial(&serial), 1);
    EXPECT_EQ(net_OpenIPX(), 1);
    EXPECT_EQ(net_CloseConnection(), 1);
    EXPECT_EQ(net_EnumSessions(), -1);
    EXPECT_EQ(net_JoinSession(nullptr, nullptr), -1);
    EXPECT_EQ(net_GetServerId(), -1);
    EXPECT_EQ(net_GetMessage(), nullptr);
    EXPECT_EQ(net_GetPlayerName(1), nullptr);
    EXPECT_EQ(net_HostSession("s", "p", 8, nullptr, 0, 0, 0, 0), 0);
    EXPECT_EQ(net_CreatePlayer("p", 0, nullptr, 0), 0);
    EXPECT_EQ(net_SendToServer("x", 1), 0);
    EXPECT_EQ(net_SendToClient("x", 1, 2), 0);
    // The refused opens above must not leave a connection kind behind.
    EXPECT_EQ(net_State.connKind, 0u);
    net_SendSystemNotice(2); // nothing while uninitialised
}

INSTANTIATE_TEST_SUITE_P(Tables, UninitialisedDriver, ::testing::Values(1, 3));

TEST_F(NetDriverTest, session_list_renumbers_after_removal)
{
    // The ids differ in their first byte alone (1, 2, 3), so a lookup has to compare that byte to
    // tell them apart.
    uint8_t ids[3][16] = {};
    for (int i = 0; i < 3; ++i)
        ids[i][0] = (uint8_t)(i + 1);
    NetSession* s[3];
    for (int i = 0; i < 3; ++i) {
        const std::string name = "game" + std::to_string(i);
        // `name` dies at the end of each round, yet `s[1]->name` is compared after the loop, so
        // the session must hold its own copy of the text. The last four arguments land in `user`,
        // which is why `user[3]` is 4.
        s[i] = net_AddSession(name.c_str(), ids[i], net_AppId, 0, (uint32_t)i, 16, 1, 2, 3, 4);
        ASSERT_NE(s[i], nullptr);
    }
    EXPECT_EQ(net_State.sessionCount, 3);
    EXPECT_EQ(s[2]->index, 2);
    EXPECT_STREQ(s[1]->name, "game1");
    EXPECT_EQ(std::memcmp(s[1]->appId, net_AppId, 16), 0);
    EXPECT_EQ(s[1]->user[3], 4u);
    EXPECT_EQ(net_FindSession(ids[1]), s[1]);
    // A null id finds nothing, even with sessions in the list.
    EXPECT_EQ(net_FindSession(nullptr), nullptr);
    // Takes out the middle one of three. Indices stay dense: `s[2]` moves from 2 to 1, so an index
    // kept across a removal can mean another session or none.
    net_CurrentDriver()->RemoveSession(s[1]);
    EXPECT_EQ(net_State.sessionCount, 2);
    EXPECT_EQ(s[0]->index, 0);
    EXPECT_EQ(s[2]->index, 1);
    EXPECT_EQ(net_CurrentDriver()->GetSessionByIndex(1), s[2]);
    EXPECT_EQ(net_CurrentDriver()->GetSessionByIndex(2), nullptr);
    // Searches by the test's own id bytes, as `s[1]` must not be read once it has been removed.
    EXPECT_EQ(net_FindSession(ids[1]), nullptr);
    net_ClearSessions();
    EXPECT_EQ(net_State.sessionCount, 0);
    EXPECT_EQ(net_State.first, nullptr);
    EXPECT_EQ(net_State.last, nullptr);
}

TEST_F(NetDriverTest, session_without_name_or_ids_is_zeroed)
{
    // Null is allowed for the name and both ids and leaves them empty or zero instead of failing
    // the call. The 1 in fourth place comes back as `passwordRequired`.
    NetSession* s = net_AddSession(nullptr, nullptr, nullptr, 1, 2, 3, 0, 0, 0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "");
    const uint8_t zero[16] = {};
    EXPECT_EQ(std::memcmp(s->sessionId, zero, 16), 0);
    EXPECT_EQ(s->passwordRequired, 1u);
}

int s_attempts;
// Answers 2, the busy code, until the call whose number is in `ctx`. With 3 there the answers are
// 2, 2, 0.
int32_t busyUntil(void* ctx)
{
    ++s_attempts;
    return s_attempts < *(int*)ctx ? 2 : 0;
}

struct BusyCase {
    int answerAt;
    int32_t result;
    int attempts;
};

class BusyRetry : public ::testing::TestWithParam<BusyCase> {};

TEST_P(BusyRetry, retries_a_busy_send_at_most_2049_times)
{
    const BusyCase c = GetParam();
    // The counter is shared by the cases, so each one starts it again.
    s_attempts = 0;
    int at = c.answerAt;
    EXPECT_EQ(net_RetryBusy(busyUntil, &at), c.result);
    EXPECT_EQ(s_attempts, c.attempts);
}

// An answer on call 2049 still counts as success. With 2050 the helper stops after 2049 calls and
// hands back the last busy code, 2, so a caller can see that the send never went through.
INSTANTIATE_TEST_SUITE_P(Cases, BusyRetry,
                         ::testing::Values(BusyCase{1, 0, 1}, BusyCase{2049, 0, 2049}, BusyCase{2050, 2, 2049}));

TEST_F(NetDriverTest, callbacks_are_stored_in_the_state)
{
    // A lambda without captures converts to a plain function pointer, which is what the setters
    // take.
    void (*fn)() = [] {};
    net_SetPlayerAddedCB(fn);
    net_SetPlayerRemovedCB(fn);
    net_SetSessionLostCB(fn);
    net_SetServerLeftCB(fn);
    EXPECT_EQ(net_State.playerAdded, fn);
    EXPECT_EQ(net_State.playerRemoved, fn);
    EXPECT_EQ(net_State.sessionLost, fn);
    EXPECT_EQ(net_State.serverLeft, fn);
    // The state is global, so the callbacks are taken out again before other tests run.
    net_SetPlayerAddedCB(nullptr);
    net_SetPlayerRemovedCB(nullptr);
    net_SetSessionLostCB(nullptr);
    net_SetServerLeftCB(nullptr);
}

} // namespace

// Messages a second through server_SendMsg for the host's own slot and 16 clients in
// game on two teams, one filter per run: all, all in game but the host's own, a team,
// a team without the senders' muted, the medics. A queue is emptied as it nears its
// 256 messages, so it never fills; that reset is part of the time.
#include <benchmark/benchmark.h>

#include <cstring>

#include "net/netmsg.h"
#include "net/server.h"

namespace {

void setUp()
{
    for (int32_t i = 0; i < SERVER_MAX_CLIENTS; ++i) {
        ClientSlot& s = server_Slots[i];
        std::memset(&s, 0, sizeof s);
        s.index = i;
        netmsg_ResetQueue(&s.queue, i == 0 ? 5u : 1u);
        s.inUse = 1;
        s.local = i == 0;
        s.state = SLOT_IN_GAME;
        s.team = 1 + (i & 1);
        s.filter[3] = i % 3 == 0 ? 1 : 0;
    }
}

void BM_SendMsg(benchmark::State& state)
{
    setUp();
    static const uint8_t kFlags[] = {0, SEND_IN_GAME | SEND_NOT_LOCAL, SEND_IN_GAME | SEND_TEAM,
                                     SEND_IN_GAME | SEND_TEAM | SEND_UNFILTERED,
                                     SEND_IN_GAME | SEND_TEAM | SEND_MEDICS};
    const uint8_t flags = kFlags[state.range(0)];
    uint8_t payload[40] = {1, 2, 3};
    int64_t queued = 0;
    for (auto _ : state) {
        server_SetFilter(flags, nullptr, 1, 3, 1);
        server_SendMsg(18, 0, 0, payload, sizeof payload);
        for (ClientSlot& s : server_Slots)
            if (s.queue.sendList.count >= 250) {
                queued += s.queue.sendList.count;
                netmsg_ResetQueue(&s.queue, 1);
            }
    }
    for (ClientSlot& s : server_Slots)
        queued += s.queue.sendList.count;
    benchmark::DoNotOptimize(queued);
    state.SetItemsProcessed(state.iterations());
    state.counters["queued_per_message"] =
        benchmark::Counter(static_cast<double>(queued) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SendMsg)->DenseRange(0, 4)->Unit(benchmark::kNanosecond);

} // namespace

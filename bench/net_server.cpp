// One server frame of a LAN game (packet interval 6) with the host's own slot and 16
// clients in game through the in-process transport: every 6 updates each client sends
// its player's object data (message 10, 40 bytes of class state), with the answers to the
// server's challenges as the game's client gives them, and the server reads, dispatches
// and applies it, runs its timers and flushes every slot. The clients' own work is not
// timed; clients_in_game must stay 16. Counter core_share: the frame's time as a share of
// one core at 62.5 updates a second (the goal is under 0.1; printed with an SI prefix,
// 30u = 0.00003).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/bench_server.h"
#include "testsupport/testnet.h"

namespace {

using namespace benchserver;

void BM_ServerFrame(benchmark::State& state)
{
    TempDir dir("bench_server", false);
    if (!start(dir)) {
        state.SkipWithError("no items or no pools");
        return;
    }
    server_Init();
    testnet::install();
    server_SetupHostSlot("Host", 0, 0, 3);

    std::vector<std::unique_ptr<testnet::TestClient>> clients;
    std::vector<std::vector<uint8_t>> data;
    for (int i = 0; i < kClients; ++i) {
        const uint32_t id = testnet::addClient("Player" + std::to_string(i));
        server_Frame();
        data.push_back(placePlayer(server_FindClientById(id)));
        clients.push_back(std::make_unique<testnet::TestClient>(id));
    }
    uint32_t frame = 0;
    for (auto _ : state) {
        if (++frame % kInterval == 0)
            for (int i = 0; i < kClients; ++i) {
                clients[i]->pump();
                for (const testnet::Received& r : clients[i]->got) {
                    uint8_t out[64];
                    int32_t type = 0, length = 0;
                    if (answerChallenge(r.type, r.payload.data(), static_cast<int32_t>(r.payload.size()), out,
                                        sizeof out, &type, &length))
                        clients[i]->send(type, 1, -1, out, length);
                }
                clients[i]->send(10, 0, 0, data[i].data(), static_cast<int32_t>(data[i].size()));
                clients[i]->flush();
                clients[i]->got.clear();
            }
        const auto t0 = std::chrono::steady_clock::now();
        server_Frame();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    int inGame = 0;
    for (const auto& c : clients) {
        const ClientSlot* s = server_FindClientById(c->id());
        inGame += s && s->state == SLOT_IN_GAME;
    }
    benchmark::DoNotOptimize(sink());
    // Every client must still be in the game at the end: one sent away would lower the load.
    state.counters["clients_in_game"] = inGame;
    state.counters["core_share"] =
        benchmark::Counter(1.0 / 62.5, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

    testnet::uninstall();
    stop();
}
BENCHMARK(BM_ServerFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

// One server frame of a LAN game (packet interval 6) with the host's own slot and 16
// clients in game through the in-process transport: every 6 updates each client sends
// its player's object data (message 10, 40 bytes of class state) and the server reads,
// dispatches and applies it, runs its timers and flushes every slot. The clients' own
// work is not timed. Counter core_share: the frame's time as a share of one core at
// 62.5 updates a second (the goal is under 0.1; printed with an SI prefix, 30u = 0.00003).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "net/objdata.h"
#include "net/server.h"
#include "testsupport/tempdir.h"
#include "testsupport/testnet.h"
#include "tools/datakit/items_writer.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

namespace {

constexpr int kClients = 16;
constexpr int kInterval = 6;
constexpr int kStateBytes = 40;

uint32_t s_sink;

// A class state of 40 bytes, read field by field as the classes read theirs.
int32_t readState(ObjNetContext* c)
{
    for (int i = 0; i < kStateBytes / 4; ++i) {
        s_sink += static_cast<uint32_t>(c->cursor[0] | (c->cursor[1] << 8) | (c->cursor[2] << 16) |
                                        (static_cast<uint32_t>(c->cursor[3]) << 24));
        c->cursor += 4;
    }
    return 0;
}

void BM_ServerFrame(benchmark::State& state)
{
    TempDir dir("bench_server", false);
    mem_Init();
    mem_InitAux2();
    file_Init();
    dir.write("items.def",
              dkitems_Build({{"DUMMY", {"id 101000"}}, {"BODY", {"id 103001", "type person", "attrib: Aidata"}}}, 0));
    if (items_Load((dir.path / "items.def").c_str(), 0) != 1 || dcb_AllocPools() != 0) {
        state.SkipWithError("no items or no pools");
        return;
    }
    world_Reset();
    items_Get(items_FindById(3001))->netState = readState;

    net_MultiplayerGame = 1;
    net_OwnsSimulation = 1;
    net_ConnectionType = 2;
    net_UpdateInterval = kInterval;
    game_StartSettings.multiplayer = 1;
    game_StartSettings.gameType = 1;
    game_StartSettings.playerLimit = 17;
    server_Init();
    testnet::install();
    server_SetupHostSlot("Host", 0, 0, 3);

    std::vector<std::unique_ptr<testnet::TestClient>> clients;
    std::vector<std::vector<uint8_t>> data;
    for (int i = 0; i < kClients; ++i) {
        const uint32_t id = testnet::addClient("Player" + std::to_string(i));
        server_Frame();
        ClientSlot* s = server_FindClientById(id);
        dcb body{};
        body.item = static_cast<uint32_t>(items_FindById(3001));
        body.itemDef = items_Get(static_cast<int32_t>(body.item));
        body.playerSlot = static_cast<int8_t>(s->index);
        s->player = dcb_Alloc(&body);
        server_SetClientState(s, SLOT_IN_GAME);
        clients.push_back(std::make_unique<testnet::TestClient>(id));
        const int32_t index = dcb_Index(s->player);
        std::vector<uint8_t> d = {static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8), 3001 & 0xFF, 3001 >> 8,
                                  0};
        d.resize(OBJDATA_HEADER + kStateBytes, 0x5A);
        data.push_back(d);
    }

    uint32_t frame = 0;
    for (auto _ : state) {
        if (++frame % kInterval == 0)
            for (int i = 0; i < kClients; ++i) {
                clients[i]->pump();
                clients[i]->send(10, 0, 0, data[i].data(), static_cast<int32_t>(data[i].size()));
                clients[i]->flush();
                clients[i]->got.clear();
            }
        const auto t0 = std::chrono::steady_clock::now();
        server_Frame();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    benchmark::DoNotOptimize(s_sink);
    state.counters["core_share"] =
        benchmark::Counter(1.0 / 62.5, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

    testnet::uninstall();
    server_Shutdown();
    items_Free();
    dcb_FreePools();
}
BENCHMARK(BM_ServerFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

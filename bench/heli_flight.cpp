// Sixteen helicopters through one game update each: the flight model with its
// four quarter-steps, the systems, and the weapons' sight, launch choice and
// launch pose. Reported as a share of the 16 ms update budget of one core.
#include "ai/heli/heli.h"
#include "ai/heli/heli_state.h"
#include "bench/bench_world.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "terrain_fx/sky/sky.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/items_writer.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/objclass.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

// The setup builds a small world from a generated item file and puts sixteen helicopters on a grid
// with their rotors at full speed, keeping the pointers in one array. Each iteration moves a
// helicopter first and then runs its weapon steps, so these work on the state just updated.
// Nothing is reset between iterations, so the flight goes on through the whole run.
constexpr int32_t U = 65536;
constexpr int32_t kHelis = 16;
dcb* g_helis[kHelis];

void setUp()
{
    // A repeated run returns here and flies the same helicopters on.
    if (!bench_StartWorld())
        return;
    {
        // The directory object lives only to the end of this block, so the items must be loaded
        // inside it.
        TempDir dir("bench_heli", false);
        dir.write("items.def", dkitems_Build(dkitems_Sample(), 0));
        items_Load((dir.path / "items.def").c_str(), 0);
    }
    // Has to come before the loop below, which copies update and event out of the item definition.
    items_BindClassFunctions();
    world_Reset();
    heli_ResetAll();
    net_OwnsSimulation = 1;
    net_LocalPlayerExists = 1;
    sky_Env.waterLevel = -100 * U;
    for (int32_t& a : game_StartSettings.allow)
        a = 1;
    for (int32_t i = 0; i < kHelis; ++i) {
        dcb t{};
        t.item = static_cast<uint32_t>(items_FindById(2900));
        t.itemDef = items_Get(static_cast<int32_t>(t.item));
        // Four by four, 40 units apart, each one unit higher than the last: i = 5 stands at 40, 40
        // and height 25.
        t.pos.pos = {(i % 4) * 40 * U, (i / 4) * 40 * U, (20 + i) * U};
        // Sixteen steps of 1 << 28 spread the angles evenly over the 32-bit range; i = 15 gives
        // 0xF0000000.
        t.pos.ang[0] = static_cast<uint32_t>(i) << 28;
        t.update = t.itemDef->update;
        t.event = t.itemDef->event;
        t.hp = t.itemDef->hp;
        g_helis[i] = dcb_Alloc(&t);
        bms_SetupDcb(g_helis[i]);
        heli_Init(g_helis[i]);
        // Set after heli_Init, so that its starting values cannot replace these.
        heli_State(g_helis[i])->rotorSpeed = HELI_ROTOR_FULL;
        heli_State(g_helis[i])->collective = 500 + 10 * i;
    }
    obj_Player = nullptr;
}

void BM_SixteenHelicopters(benchmark::State& state)
{
    setUp();
    double seconds = 0, worst = 0;
    static const int32_t kKinds[5] = {6, 3, 1, 5, 9};
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < kHelis; ++i) {
            dcb* h = g_helis[i];
            heli_Move(h);
            GameMatrix m;
            Placement p;
            heli_GetSightPoint(h, 0, 0);
            // The kind shifts by one per helicopter and per update, so each helicopter asks for
            // all five in five updates.
            const int32_t station = heli_FindStation(h, kKinds[(obj_WorldUpdateCounter + i) % 5]);
            heli_GetLaunchPose(h, station, &m, &p, 0, nullptr);
            benchmark::DoNotOptimize(p);
        }
        ++obj_WorldUpdateCounter;
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        seconds += spent;
        worst = worst > spent ? worst : spent;
    }
    const double mean = seconds / static_cast<double>(state.iterations());
    // A share of 0.01 means 160 us for all sixteen together.
    state.counters["budget_share"] = mean / 0.016;
    state.counters["worst_share"] = worst / 0.016;
    std::printf("16 helicopters, flight model and weapons, one update: mean %.1f us (%.2f%% of the 16 ms budget), "
                "worst %.1f us (%.2f%%)\n",
                mean * 1e6, 100.0 * mean / 0.016, worst * 1e6, 100.0 * worst / 0.016);
}
BENCHMARK(BM_SixteenHelicopters)->Iterations(2000);

} // namespace

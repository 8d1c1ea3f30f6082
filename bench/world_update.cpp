// One world update and four ticks over full pools (256 persons, 1200 items,
// 1200 buildings, 512 markers), near lists rebuilt every 33rd update as in the
// game. Reported as a share of the 16 ms update budget of one core: the mean
// and the worst update (goal: the worst under 5%).
#include "bench/bench_world.h"
#include "foundation/platform/null.h"
#include "net/netgame.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/items_writer.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/objclass.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// The state runs on from one setUp to the next, so the second benchmark of a run gets other
// positions than the first, while a rerun of the same benchmarks repeats both layouts.
uint32_t g_seed = 12345;
int32_t spot() // 0..1023 units, as Fixed16
{
    // The low bits of a generator modulo a power of two repeat after short cycles, so the shift
    // drops the lowest eight.
    g_seed = g_seed * 1103515245u + 12345u;
    return static_cast<int32_t>((g_seed >> 8) % (1024u << 16));
}

// Like move below, this does next to nothing, so little of the measured time is the callbacks'
// own.
void think(dcb* o, int32_t, int32_t) { o->thinkDelay = 30; }
// Even five calls a round over 3300 rounds add only 16500/65536, about a quarter of a unit, so the
// objects stay close to where they were laid out.
void move(dcb* o) { o->pos.pos.x += 1; }

void fill(int32_t pool, uint32_t item, int32_t n, bool ticks)
{
    for (int32_t i = 0; i < n; ++i) {
        dcb* o = &dcb_Pools.pool[pool][i];
        o->item = item;
        o->itemDef = items_Get(static_cast<int32_t>(item));
        o->pos.pos = {spot(), spot(), 0};
        o->radius = 65536;
        o->event = think;
        o->update = move;
        o->tick = ticks ? move : nullptr;
        // Spreads the first delays over 0 to 59 (object 61 starts at 1), so that the objects do
        // not all begin with the same delay.
        o->thinkDelay = i % 60;
    }
    dcb_Pools.count[pool] = n;
}

void setUp()
{
    if (!bench_StartWorld())
        return;
    {
        // The items are loaded inside this block because the directory object ends with it.
        TempDir dir("bench_world", false);
        dir.write("items.def", dkitems_Build(dkitems_Sample(), 0));
        items_Load((dir.path / "items.def").c_str(), 0);
    }
    world_Reset();
    fill(0, static_cast<uint32_t>(items_FindById(4200)), 256, true);
    fill(1, static_cast<uint32_t>(items_FindById(2000)), 1200, false);
    fill(2, static_cast<uint32_t>(items_FindById(3000)), 1200, false);
    fill(3, static_cast<uint32_t>(items_FindById(6013)), 512, false);
    obj_Player = dcb_Pools.pool[0];
    net_LocalPlayerExists = 1;
    // Built once here, outside the timed loops, so that the lists exist before the first measured
    // round.
    obj_RebuildNearLists();
}

void BM_WorldUpdate(benchmark::State& state)
{
    setUp();
    uint32_t n = 0;
    double seconds = 0, worst = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        obj_UpdateAll(n++);
        for (int t = 0; t < 4; ++t)
            obj_TickAll();
        double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        seconds += spent;
        // The worst round has to be tracked by hand, since a mean would hide the rounds that
        // rebuild the lists.
        worst = std::max(worst, spent);
    }
    const double mean = seconds / static_cast<double>(state.iterations());
    // Both times are in seconds: 0.0008 s gives 0.05, which is 5% of the budget.
    state.counters["budget_share"] = mean / 0.016;
    state.counters["worst_share"] = worst / 0.016;
    state.counters["near_entries"] = obj_NearFill();
    std::printf("world update: 256 persons, 1200 items, 1200 buildings, 512 markers, one update and four ticks, near\n"
                "lists rebuilt every 33rd update (%d entries): mean %.1f us (%.2f%% of the 16 ms budget), worst of %d\n"
                "%.1f us (%.2f%%, goal under 5%%)\n",
                obj_NearFill(), mean * 1e6, 100.0 * mean / 0.016, int(state.iterations()), worst * 1e6,
                100.0 * worst / 0.016);
}
// 3300 rounds are 100 full cycles of 33 updates, so the mean carries the rebuilds in their regular
// proportion.
BENCHMARK(BM_WorldUpdate)->Iterations(3300);

void BM_NearListRebuild(benchmark::State& state)
{
    setUp();
    double seconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        obj_RebuildNearLists();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double mean = seconds / static_cast<double>(state.iterations());
    state.counters["budget_share"] = mean / 0.016;
    state.counters["near_entries"] = obj_NearFill();
    std::printf("near-list rebuild of the full world: %.1f us (%.2f%% of the 16 ms budget, mean of %d)\n", mean * 1e6,
                100.0 * mean / 0.016, int(state.iterations()));
}
BENCHMARK(BM_NearListRebuild)->Iterations(500);

} // namespace

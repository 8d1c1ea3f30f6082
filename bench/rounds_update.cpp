// One round pass with all 512 rounds live over the sample mission on its
// terrain: each steps 14.8 units and is tested against the water level, the
// terrain, the buildings, the items and the persons (the soldiers posed by
// their skeletons). Reported as a share of the 16 ms update budget.
#include "bench/bench_world.h"
#include "net/netgame.h"
#include "render/models/model.h"
#include "terrain_fx/terrain/polytrn.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/bms_writer.h"
#include "tools/datakit/sample.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/objclass.h"
#include "world/rounds/round.h"
#include "world/weapons/ammodef.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

// Builds a small world once, then times round_UpdateAll alone on a freshly filled set of rounds.
// setUp writes the sample files to a temporary folder, loads items, terrain, mission and
// ammunition from it, and gives the placed objects their models and heights. BM_RoundPass calls
// fillRounds before each pass, since a pass can end rounds and move the rest. Positions and
// heights are fixed-point numbers with 65536 to the unit.
constexpr int32_t U = 65536;
// These live at file scope because the mission's objects keep pointers to them after setUp
// returns.
ModelRecord g_soldier{}, g_bunker{};
int32_t g_ammo = 0;
uint32_t g_seed = 777;

// A linear congruential generator with a fixed start, so runs get the same sequence. Its low bits
// repeat soonest, and the shift drops eight of them. What is left is below 16,777,216, enough for
// the 7,864,320 of 120 * U. span must be above zero.
int32_t rnd(int32_t span)
{
    g_seed = g_seed * 1103515245u + 12345u;
    return static_cast<int32_t>((g_seed >> 8) % uint32_t(span));
}

void setUp()
{
    if (!bench_StartWorld())
        return;
    // Static, so the folder outlasts setUp: it becomes the working directory below.
    static TempDir dir("bench_rounds", false);
    SampleSet set;
    sample_World(set);
    sample_Terrain(set);
    sample_Session(set);
    sample_Models(set);
    for (const SampleFile& f : set) {
        dir.write(f.name, f.bytes);
        if (f.name == "soldier1.3di")
            model_ReadMemory(&g_soldier, f.bytes.data(), uint32_t(f.bytes.size()));
        if (f.name == "bunker1.3di")
            model_ReadMemory(&g_bunker, f.bytes.data(), uint32_t(f.bytes.size()));
    }
    // The loaders that follow are given bare file names, which resolve against this directory.
    std::filesystem::current_path(dir.path);
    items_Load("items.def", SWA_DEF_SEED);
    items_BindClassFunctions();
    world_Reset();
    const DkBmsMission mission = dkbms_Sample();
    // The terrain has to be loaded before the object loop, which asks it for heights.
    polytrn_ReadDef(mission.terrain.c_str(), "", mission.mapImage.c_str());
    polytrn_LoadMaps(&polytrn_Def, 1);
    bms_Load("sample.bms", 0);
    ammodef_Load("ammo.def");
    g_ammo = ammodef_FindByName("556NATO");
    net_OwnsSimulation = 1;
    // Pools 0 and 2 hold the persons and the buildings; the items in pool 1 stay as the mission
    // load left them.
    for (int pool : {0, 2})
        for (int32_t i = 0; i < dcb_Pools.count[pool]; i++) {
            dcb* o = dcb_Pools.pool[pool] + i;
            if (!o->item || !o->itemDef)
                continue;
            if (o->itemDef->id == 4200) {
                o->model = &g_soldier;
                // The radius must follow the model, or it would describe a different shape from
                // the one now attached.
                o->radius = g_soldier.header.radius;
            } else if (o->itemDef->id == 3000) {
                o->model = &g_bunker;
                o->radius = g_bunker.header.radius;
            }
            o->pos.pos.z = polytrn_GetHeight(o->pos.pos.x, o->pos.pos.y);
            o->hp = 30000; // the rounds never end the objects under test
        }
}

// 512 rounds about the mission's objects, flying level in every direction.
void fillRounds()
{
    round_ResetAll();
    // The first building is the middle of the cloud, or the first person when the mission has no
    // buildings.
    const dcb* centre = dcb_Pools.count[2] > 0 ? dcb_Pools.pool[2] : dcb_Pools.pool[0];
    for (int i = 0; i < ROUND_SLOTS; i++) {
        Placement at{};
        // Each axis falls from 60 units below the centre to just under 60 above it.
        at.pos = {centre->pos.pos.x + rnd(120 * U) - 60 * U, centre->pos.pos.y + rnd(120 * U) - 60 * U, 0};
        // Between 1 and 3 units above the ground at that very spot, so no round starts beneath a
        // hill.
        at.pos.z = polytrn_GetHeight(at.pos.x, at.pos.y) + U + rnd(2 * U);
        at.ang[0] = static_cast<BinAngle>(rnd(1 << 30)) << 2;
        round_Fire(&at, nullptr, g_ammo, nullptr, 0);
    }
}

void BM_RoundPass(benchmark::State& state)
{
    setUp();
    double seconds = 0, worst = 0;
    int64_t live = 0;
    for (auto _ : state) {
        // Refilling is kept out of the benchmark's clock, and the separate stopwatch below spans
        // the update alone.
        state.PauseTiming();
        fillRounds();
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        round_UpdateAll();
        double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        seconds += spent;
        worst = std::max(worst, spent);
        for (int i = 0; i < ROUND_SLOTS; i++)
            live += round_IsLive(i);
    }
    // Shares are fractions of the budget: a mean of 160 us gives 0.01, printed as 1%.
    const double mean = seconds / static_cast<double>(state.iterations());
    state.counters["budget_share"] = mean / 0.016;
    state.counters["worst_share"] = worst / 0.016;
    std::printf(
        "round pass: 512 live rounds over the sample mission (%d persons, %d items, %d buildings): mean %.1f us "
        "(%.2f%% of the 16 ms budget), worst %.1f us; %.0f still live after their step\n",
        dcb_Pools.count[0], dcb_Pools.count[1], dcb_Pools.count[2], mean * 1e6, 100.0 * mean / 0.016, worst * 1e6,
        double(live) / double(state.iterations()));
}
BENCHMARK(BM_RoundPass)->Iterations(200);

} // namespace

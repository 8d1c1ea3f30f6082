// 32 AI vehicles (16 ground vehicles on a route, 16 helicopters on patrol)
// thinking and moving in the object pass, one update at a time. Reported as a
// share of the 16 ms update budget of one core: the mean and the worst update.
#include "ai/core/ai.h"
#include "bench/bench_world.h"
#include "mission/session/game.h"
#include "net/netgame.h"
#include "terrain_fx/sky/sky.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/deffile.h"
#include "tools/datakit/dkaiveh.h"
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

// Builds a small world of two vehicle classes from generated definition files, then times the
// object pass over it. Setup loads the item table, binds its class functions and only then creates
// the vehicles, because each copies its update and event functions from its definition. Every
// measured update first turns the goal headings outside the timed span, then runs the whole pass
// once, so the result is the cost of all objects together and not of one vehicle.
constexpr int32_t U = 65536;

void setUp(TempDir& dir)
{
    bench_StartWorld();
    dir.write("items.def",
              dkitems_Build({{"DUMMY", {"id 100000"}},
                             {"GUNSHIP",
                              {"id 102100", "type vehicle", "hp 300", "attrib: Aidata", "default_aip gunship",
                               "ai_function CHel", "move_function CHel"}},
                             {"JEEP",
                              {"id 102101", "type vehicle", "hp 200", "attrib: Aidata", "default_aip jeep",
                               "ai_function cveh", "move_function cveh"}},
                             {"PERSON", {"id 101000", "type person", "hp 100"}}},
                            0));
    // The profile files carry the names given by default_aip in the item table above, and are in
    // place before any vehicle is initialised.
    dir.write("gunship.aip", dkdef_Build(dkdef_Lines(dkaiveh_HeloProfile()), def_GetSeed()));
    dir.write("jeep.aip", dkdef_Build(dkdef_Lines({"type GROUND", "default_state GROUND_FOLLOWWP", "patrol_speed 40",
                                                   "combat_speed 60", "turn_rate 90", "view_fov 120",
                                                   "view_dist 150", "priority_ground 3"}),
                                      def_GetSeed()));
    items_Load((dir.path / "items.def").c_str(), 0);
    items_BindClassFunctions();
    world_Reset();
    ai_Init();
    net_OwnsSimulation = 1;
    net_LocalPlayerExists = 1;
    // The water lies far below the vehicles, which start at height 0.
    sky_WaterLevel = -1000 * U;
    dcb t{};
    // Lookups leave out the leading 100000 of the written ids: 101000 is found as 1000, and 102101
    // as 2101.
    t.item = static_cast<uint32_t>(items_FindById(1000));
    t.itemDef = items_Get(static_cast<int32_t>(t.item));
    // The player stands thousands of units from the vehicles, whose grid spans 100 to 380 in x and
    // 100 to 220 in y.
    t.pos.pos = {-4000 * U, -4000 * U, 0};
    obj_Player = dcb_Alloc(&t);
    for (int32_t i = 0; i < 32; ++i) {
        dcb v{};
        // Odd indices become gunships on team 2 and even ones jeeps on team 1, sixteen of each.
        v.item = static_cast<uint32_t>(items_FindById(i % 2 ? 2100 : 2101));
        v.itemDef = items_Get(static_cast<int32_t>(v.item));
        v.pos.pos = {(100 + 40 * (i % 8)) * U, (100 + 40 * (i / 8)) * U, 0};
        // 32 steps of 0x8000000 make exactly 2^32, a full circle, so the headings are 11.25
        // degrees apart and the last, 0xF8000000, still fits.
        v.pos.ang[0] = static_cast<uint32_t>(i) * 0x8000000u;
        v.update = v.itemDef->update;
        v.event = v.itemDef->event;
        v.team = static_cast<uint8_t>(1 + i % 2);
        dcb* o = dcb_Alloc(&v);
        // A vehicle that gets no object is left out, and the count reported at the end is lower
        // for it.
        if (!o)
            continue;
        o->hp = 100;
        bms_SetupDcb(o);
        o->itemDef->init(o);
        // Each drives or flies a circle of its own.
        if (AiBlock* b = o->aiBlock) {
            // A profile without a patrol speed leaves zero here, so an eighth of a unit stands in
            // to keep the vehicle moving.
            b->veh.goalSpeed = b->patrolSpeed ? b->patrolSpeed : U / 8;
            b->veh.goalZ = 40 * U;
            b->veh.climbRate = U / 8;
        }
    }
}

void BM_AiVehicles(benchmark::State& state)
{
    // The directory belongs to the benchmark and not to setUp, so the definition files exist for
    // the whole run.
    TempDir dir("bench_aiveh");
    setUp(dir);
    double seconds = 0, worst = 0;
    for (auto _ : state) {
        ++game_StartSettings.updateNumber;
        for (int32_t i = 0; i < dcb_Pools.count[1]; ++i)
            if (AiBlock* b = dcb_Pools.pool[1][i].aiBlock)
                b->veh.goalHeading += 0x400000u;
        auto t0 = std::chrono::steady_clock::now();
        obj_UpdateAll(game_StartSettings.updateNumber);
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        seconds += spent;
        worst = std::max(worst, spent);
    }
    int32_t moving = 0;
    // Counted after the run from the pool itself, so it shows the vehicles that really have an AI
    // block.
    for (int32_t i = 0; i < dcb_Pools.count[1]; ++i)
        if (dcb_Pools.pool[1][i].aiBlock)
            ++moving;
    const double mean = seconds / static_cast<double>(state.iterations());
    state.counters["vehicles"] = moving;
    // A mean of 0.0008 s gives 0.05 here, and is printed as 800.0 us and 5.000%.
    state.counters["budget_share"] = mean / 0.016;
    state.counters["worst_share"] = worst / 0.016;
    std::printf("AI vehicles: %d thinking and moving, one update: mean %.1f us (%.3f%% of the 16 ms budget), worst of %d "
                "%.1f us (%.3f%%)\n",
                moving, mean * 1e6, 100.0 * mean / 0.016, int(state.iterations()), worst * 1e6, 100.0 * worst / 0.016);
    // The AI state and the water level are globals that a later benchmark in the same process
    // would see.
    ai_Init();
    sky_WaterLevel = 0;
}
BENCHMARK(BM_AiVehicles)->Iterations(3000);

} // namespace

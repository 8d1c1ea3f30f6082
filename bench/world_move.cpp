// The movement and collision step of a full world: 256 persons collide with
// their near lists and stand on the ground, 120 of the 1200 items fall and
// bounce through the pools, and every person tests a line of fire, over 1200
// buildings with hull, solid, room and floor pieces and their mesh polygons.
// Reported as a share of the 16 ms update budget (mean and worst update).
#include "bench/bench_world.h"
#include "net/netgame.h"
#include "render/models/model.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/dk3di.h"
#include "tools/datakit/dkmodel.h"
#include "tools/datakit/items_writer.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int32_t U = 65536;
uint32_t g_seed = 777;
int32_t spot(int32_t span) // 0..span units, as Fixed16
{
    g_seed = g_seed * 1103515245u + 12345u;
    return static_cast<int32_t>((g_seed >> 8) % (uint32_t(span) << 16));
}

ModelRecord g_house{};

void setUp()
{
    if (!bench_StartWorld())
        return;
    {
        TempDir dir("bench_move", false);
        dir.write("items.def", dkitems_Build(dkitems_Sample(), 0));
        items_Load((dir.path / "items.def").c_str(), 0);
    }
    Dk3diModel m;
    std::string error;
    dkmodel_Parse("model house kind M radius 5\nlod 0\n material m colour 9 9 9\n node n\n"
                  " box m centre 0 1.5 0 size 6 3 6\n"
                  "collision 1 box centre 0 0.1 0 size 6 0.2 6\n"
                  "collision 2 box centre 0 1.5 -2.9 size 6 3 0.2\n"
                  "collision 2 box centre -2.9 1.5 0 size 0.2 3 6\n"
                  "collision 8 value 4 box centre 0 1.5 0 size 5.6 2.8 5.6\n",
                  &m, nullptr, &error);
    std::vector<uint8_t> bytes = dk3di_Build(m);
    model_ReadMemory(&g_house, bytes.data(), uint32_t(bytes.size()));
    world_Reset();
    // The buildings on a 1024-unit square, the others among them.
    auto fill = [](int32_t pool, int32_t id, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            dcb* o = &dcb_Pools.pool[pool][i];
            o->item = static_cast<uint32_t>(items_FindById(id));
            o->itemDef = items_Get(static_cast<int32_t>(o->item));
            o->pos.pos = {spot(1024), spot(1024), 0};
            o->radius = pool == 2 ? 6 * U : U / 2;
        }
        dcb_Pools.count[pool] = n;
    };
    fill(0, 4200, 256);
    fill(1, 4091, 1200);
    fill(2, 3000, 1200);
    for (int32_t i = 0; i < 1200; ++i)
        dcb_Pools.pool[2][i].model = &g_house;
    // Persons and items next to a building each, so that every near list holds one.
    for (int32_t i = 0; i < 256; ++i) {
        dcb* p = &dcb_Pools.pool[0][i];
        p->pos.pos = dcb_Pools.pool[2][i].pos.pos;
        p->pos.pos.x += (i % 7 - 3) * U;
    }
    for (int32_t i = 0; i < 120; ++i) {
        dcb* o = &dcb_Pools.pool[1][i * 10];
        o->pos.pos = dcb_Pools.pool[2][300 + i].pos.pos;
        o->pos.pos.z = 6 * U;
        o->velocity = {U / 3, U / 5, U};
        obj_BounceCounter(o) = 16;
    }
    obj_Player = dcb_Pools.pool[0];
    net_OwnsSimulation = 1;
    obj_RebuildNearLists();
}

void step()
{
    for (int32_t i = 0; i < 256; ++i) {
        dcb* p = &dcb_Pools.pool[0][i];
        obj_Collide(p, U / 4, 2 * U);
        dcb* q = &dcb_Pools.pool[0][(i + 1) & 255];
        GameVector from{p->pos.pos.x, p->pos.pos.y, p->pos.pos.z + U}, to{q->pos.pos.x, q->pos.pos.y, q->pos.pos.z + U};
        obj_LineOfFire(p, &from, q, &to);
    }
    for (int32_t i = 0; i < 120; ++i) {
        dcb* o = &dcb_Pools.pool[1][i * 10];
        if (!o->velocity.x && !o->velocity.y && !o->velocity.z) {
            o->pos.pos.z = 6 * U;
            o->velocity = {U / 3, U / 5, U};
            obj_BounceCounter(o) = 16;
        }
        obj_FallUpdate(o);
    }
}

void BM_MoveAndCollide(benchmark::State& state)
{
    setUp();
    double seconds = 0, worst = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        step();
        double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        seconds += spent;
        worst = std::max(worst, spent);
    }
    const double mean = seconds / static_cast<double>(state.iterations());
    state.counters["budget_share"] = mean / 0.016;
    state.counters["worst_share"] = worst / 0.016;
    std::printf("movement and collision: 256 persons colliding and firing a line each, 120 falling items, 1200\n"
                "buildings with pieces and polygons: mean %.1f us (%.2f%% of the 16 ms budget), worst of %d %.1f us "
                "(%.2f%%)\n",
                mean * 1e6, 100.0 * mean / 0.016, int(state.iterations()), worst * 1e6, 100.0 * worst / 0.016);
}
BENCHMARK(BM_MoveAndCollide)->Iterations(1000);

} // namespace

// Path searches across the sample mission's navigation graph (from one side
// of the bunker to the other and across the grid), and 64 persons following
// routes over it, reported as a share of the 16 ms update budget.
#include "ai/nav/ainav.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/dknav.h"
#include "world/objects/dcb.h"
#include "world/route/route.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t U = 65536;

// Both benchmarks call this first, but the graph is built, written and loaded just once per
// process.
void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    mem_Init();
    file_Init();
    // Static, so that the directory lasts as long as the process and not just for this call.
    static TempDir dir("bench-ainav");
    dir.write("sample.ain", dknav_Build(dknav_SampleGraph()));
    ainav_ResetPathLists();
    ainav_Load("sample.ain");
}

void BM_FindPath(benchmark::State& state)
{
    setUp();
    const int32_t n = ainav_GetNodeCount();
    dcb person{};
    Aidata data{};
    person.aidata = &data;
    DList list;
    int32_t i = 0;
    for (auto _ : state) {
        NavNode* from = ainav_GetNode(i % n);
        // The factor 37 spreads the goals over the graph, so successive searches differ in length;
        // the first goes from node 0 to node n / 2.
        NavNode* to = ainav_GetNode((i * 37 + n / 2) % n);
        benchmark::DoNotOptimize(ainav_FindPath(&list, from, to, &person));
        // Empties the list for the next search, so the measured time includes freeing the path.
        ainav_FreePath(&list);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindPath);

void BM_Followers64(benchmark::State& state)
{
    setUp();
    static dcb persons[64];
    static Aidata data[64];
    const int32_t n = ainav_GetNodeCount();
    for (int32_t p = 0; p < 64; ++p) {
        // The arrays are static and keep their contents between calls, so each run has to clear
        // them.
        std::memset(&persons[p], 0, sizeof(dcb));
        std::memset(&data[p], 0, sizeof(Aidata));
        persons[p].aidata = &data[p];
        data[p].owner = &persons[p];
        persons[p].pos.pos = ainav_GetNode(p * 7 % n)->pos;
        persons[p].moveState = ROUTE_ANIM_WALK;
    }
    double total = 0.0, worst = 0.0;
    int32_t update = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int32_t p = 0; p < 64; ++p) {
            dcb& o = persons[p];
            // Each goal moves on by one node every 500 updates, which forces new searches: person
            // 1 heads for node 13 % n, then 14 % n.
            NavNode* goal = ainav_GetNode((p * 13 + update / 500) % n);
            int32_t gait = ROUTE_ANIM_JOG;
            person_FollowNavRoute(&o, &goal->pos, 1, &gait, 0, goal);
            o.pos.ang[0] = o.desiredHeading;
            // Binary angle to radians: 2147483648 is half a turn.
            const double a = o.desiredHeading * (M_PI / 2147483648.0);
            // Everyone moves 0.1 units per update, whatever the gait.
            o.pos.pos.x += static_cast<int32_t>(std::cos(a) * 0.1 * U);
            o.pos.pos.y += static_cast<int32_t>(std::sin(a) * 0.1 * U);
            o.moveState = gait;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        total += s;
        worst = std::max(worst, s);
        ++update;
    }
    state.counters["budget_share"] = total / update / 0.016;
    state.counters["worst_share"] = worst / 0.016;
}
// The fixed count takes the run through four goals per person.
BENCHMARK(BM_Followers64)->Iterations(2000);

} // namespace

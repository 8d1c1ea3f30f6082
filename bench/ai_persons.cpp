// 64 AI persons thinking per update on the sample mission's graph: 32 stand-alone
// persons ("org1") chasing and attacking a target that walks about, and 32 squad
// soldiers ("org0") in eight squads of four following their leaders, reported as a
// share of the 16 ms update budget.
#include "ai/nav/ainav.h"
#include "ai/persons/aictl.h"
#include "ai/persons/aiperson.h"
#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "net/netgame.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/dknav.h"
#include "tools/datakit/sample.h"
#include "world/anim/animmap.h"
#include "world/objects/dcb.h"
#include "world/objects/person.h"
#include "world/route/route.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

namespace {

// Runs the same 64 static persons through one thinking step per update and times each update as a
// whole. The one-time setup supplies the node graph; the benchmark then zeroes and places the
// persons, and gives half of them a shared target and the other half squads. The loop does by hand
// what the program around the AI would do, moving the target, stepping the bodies and taking over
// requested move states, since each think works from the positions and states the update before it
// left.
constexpr int32_t U = 65536;

void setUp()
{
    static bool done = false;
    // The benchmark library may enter the function more than once, while the heaps, files and
    // graph are to be set up once per process. The directory is static for the same reason and
    // lasts until exit.
    if (done)
        return;
    done = true;
    mem_Init();
    file_Init();
    math_InitSinTable();
    static TempDir dir("bench-aipersons");
    dir.write("sample.ain", dknav_Build(sample_AiPersonsGraph()));
    ainav_ResetPathLists();
    ainav_Load("sample.ain");
    net_OwnsSimulation = 1;
}

void BM_AiPersons64(benchmark::State& state)
{
    setUp();
    static dcb persons[64], foe;
    static Aidata data[64], foeData;
    static AnimState anim;
    static std::array<AnimClip, 2> clips{};
    static std::array<AnimClip*, ANIM_SLOTS> slots{};
    // Slots without a clip stay null; slot 0 and the five named animations get one. The table and
    // clips are static because anim, which all persons share, keeps a pointer to them.
    slots.fill(nullptr);
    slots[0] = &clips[0];
    for (const char* name : {"anim_idle", "anim_idle_2", "anim_attack", "anim_walk_forward", "anim_run_forward"})
        slots[static_cast<size_t>(animmap_NameToId(name))] = &clips[1];
    anim.slots = slots.data();
    // The persons are static, so controllers and squads from an earlier run go before the objects
    // they refer to are zeroed.
    aictl_DestroyAll();
    aictl_ResetSquads();
    const int32_t n = ainav_GetNodeCount();
    std::memset(&foe, 0, sizeof foe);
    std::memset(&foeData, 0, sizeof foeData);
    foe.aidata = &foeData;
    foeData.owner = &foe;
    for (int32_t p = 0; p < 64; ++p) {
        dcb& o = persons[p];
        std::memset(&o, 0, sizeof(dcb));
        std::memset(&data[p], 0, sizeof(Aidata));
        o.aidata = &data[p];
        data[p].owner = &o;
        o.anim = &anim;
        o.missionId = static_cast<uint32_t>(p);
        o.radius = U / 2;
        // Steps of seven spread the persons over the graph: with 10 nodes, persons 0, 1 and 2
        // stand on nodes 0, 7 and 4. The graph needs at least one node, or the remainder divides
        // by zero.
        o.pos.pos = ainav_GetNode(p * 7 % n)->pos;
        o.moveState = 1;
        if (p < 32) {
            o.update = person_UpdateOrg1;
            data[p].baseRange = 30 * U;
            data[p].range1 = 6 * U;
            data[p].range2 = 3 * U;
            data[p].time[0] = 124;
            data[p].target = &foe;
        } else {
            o.update = person_UpdateOrg0;
            // The first of each four leads: its node is where it stands.
            data[p].route.current = ainav_GetNode(p * 7 % n);
            // Persons 32 to 35 give squad 10, and 60 to 63 give squad 17. Members join in index
            // order, so the leader is added first.
            aictl_AddMember(aictl_GetSquad(10 + (p - 32) / 4), aictl_Create(&o));
        }
    }
    double total = 0.0, worst = 0.0;
    uint32_t update = 0;
    for (auto _ : state) {
        // The target stays 200 updates on a node, then jumps to the next; 2000 iterations make ten
        // such stops.
        foe.pos.pos = ainav_GetNode(static_cast<int32_t>(update / 200) % n)->pos;
        const auto t0 = std::chrono::steady_clock::now();
        for (int32_t p = 0; p < 64; ++p) {
            dcb& o = persons[p];
            // Adding p gives each person its own update number, so work done on every so many
            // updates is not due for all of them at once.
            aiperson_Think(&o, p < 32, update + static_cast<uint32_t>(p));
            // The animation's step: a tenth of a unit along the body yaw while moving.
            if (o.moveState != 1 && o.moveState != 2) {
                Fixed22 s, c;
                math_SinCos(o.prevPos.ang[0], &s, &c);
                // The sine and cosine carry 22 fraction bits, so a cosine of 1.0 gives 4194304 *
                // 6553 >> 22 = 6553, a tenth of 65536. The product passes 32 bits, hence the
                // 64-bit operand.
                o.pos.pos.x += static_cast<int32_t>((int64_t{c} * (U / 10)) >> 22);
                o.pos.pos.y += static_cast<int32_t>((int64_t{s} * (U / 10)) >> 22);
            }
            // A nonzero classNumber is a requested move state. It is taken after the step, so this
            // update still moved by the old state, and cleared so that it applies once.
            if (o.classNumber) {
                o.moveState = o.classNumber;
                o.classNumber = 0;
            }
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        total += s;
        worst = std::max(worst, s);
        ++update;
    }
    state.counters["budget_share"] = update ? total / update / 0.016 : 0.0;
    state.counters["worst_share"] = worst / 0.016;
    // Routes are released while the persons still hold them; the next run's memset would wipe
    // those fields.
    for (dcb& o : persons)
        person_ClearRoute(&o);
    aictl_DestroyAll();
    aictl_ResetSquads();
}
BENCHMARK(BM_AiPersons64)->Iterations(2000);

} // namespace

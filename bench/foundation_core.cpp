// Memory-manager pairs against malloc/free, and the table sine against libm,
// each timed side by side in one run; the counters carry the ratio.
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Two benchmarks, each timing two rivals in alternate batches within one iteration. They add up
// nanoseconds by hand, because the library's own time covers both sides together. The first takes
// and frees blocks of these eight sizes in a heap made patchy beforehand; the second runs over one
// fixed list of angles. Totals are divided by the operations done, and the ratio is reported as 0
// if the baseline took no time.
constexpr uint32_t SIZES[8] = {16, 40, 100, 256, 600, 1024, 3000, 8192};
constexpr int BACKGROUND = 200; // live blocks the first-fit walk passes over

void BM_MemPairsVsMalloc(benchmark::State& state)
{
    mem_Init();
    std::vector<void*> live;
    for (int i = 0; i < BACKGROUND; ++i)
        live.push_back(mem_GetMemEx(SIZES[i % 8], 1, 0, "bench"));
    // Holes every other block, so requests search as in a long-running game.
    for (int i = 0; i < BACKGROUND; i += 2)
        mem_FreeMem(live[i]);
    // Half the number, to match the 100 blocks that stay live on the other side once every even
    // one is freed.
    std::vector<void*> heapLive;
    for (int i = 0; i < BACKGROUND / 2; ++i)
        heapLive.push_back(std::malloc(SIZES[i % 8]));

    double memNs = 0, mallocNs = 0;
    constexpr int PAIRS = 1000;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // A pair frees its block before the next is taken, so each request meets the same set of
        // live blocks. 1000 pairs give each size 125 turns.
        for (int i = 0; i < PAIRS; ++i) {
            void* p = mem_GetMemEx(SIZES[i & 7], 1, 0, "pair");
            benchmark::DoNotOptimize(p);
            mem_FreeMem(p);
        }
        auto t1 = Clock::now();
        for (int i = 0; i < PAIRS; ++i) {
            void* p = std::malloc(SIZES[i & 7]);
            // Keeps the compiler from dropping a malloc and free whose result is unused.
            benchmark::DoNotOptimize(p);
            std::free(p);
        }
        auto t2 = Clock::now();
        memNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        mallocNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    for (void* p : heapLive)
        std::free(p);
    double pairs = static_cast<double>(state.iterations()) * PAIRS;
    state.counters["mem_ns_per_pair"] = memNs / pairs;
    state.counters["malloc_ns_per_pair"] = mallocNs / pairs;
    state.counters["mem_over_malloc"] = mallocNs > 0 ? memNs / mallocNs : 0;
}
BENCHMARK(BM_MemPairsVsMalloc);

void BM_SinCosVsLibm(benchmark::State& state)
{
    math_InitSinTable();
    constexpr int N = 4096;
    std::vector<BinAngle> angles(N);
    // The multiplier is odd, so all 4096 angles differ, and they jump about the turn: i = 1 lands
    // at about 0.618 of it.
    for (int i = 0; i < N; ++i)
        angles[i] = static_cast<BinAngle>(i) * 2654435761u;
    double tableNs = 0, libmNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (BinAngle a : angles) {
            Fixed22 s, c;
            math_SinCos(a, &s, &c);
            benchmark::DoNotOptimize(s);
            benchmark::DoNotOptimize(c);
        }
        auto t1 = Clock::now();
        for (BinAngle a : angles) {
            // A full turn is 2^32 steps, so 0x40000000 becomes pi/2. This conversion counts
            // towards libm's time.
            double r = a * (6.283185307179586 / 4294967296.0);
            double s = std::sin(r), c = std::cos(r);
            benchmark::DoNotOptimize(s);
            benchmark::DoNotOptimize(c);
        }
        auto t2 = Clock::now();
        tableNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        libmNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    double n = static_cast<double>(state.iterations()) * N;
    state.counters["table_ns"] = tableNs / n;
    state.counters["libm_ns"] = libmNs / n;
    state.counters["table_over_libm"] = libmNs > 0 ? tableNs / libmNs : 0;
}
BENCHMARK(BM_SinCosVsLibm);

} // namespace

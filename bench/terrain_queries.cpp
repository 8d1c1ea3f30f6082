// Terrain queries on one core: a million heights and ten thousand 500-unit
// lines of sight at random points of the sample's hilly terrain.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/terrain/polytrn_data.h"
#include "tools/datakit/dkterrain.h"

namespace {

constexpr int32_t U = 65536;

// The hilly depth map, scaled as the loader does (smoothing left out: it does
// not change the cost of a query).
void setUpTerrain()
{
    static std::vector<uint16_t> depth;
    if (!depth.empty())
        return;
    DkBytes bytes = dkterrain_HillyDepth();
    depth.resize(bytes.size());
    for (size_t k = 0; k < bytes.size(); ++k)
        depth[k] = (uint16_t)(bytes[k] * 128);
    PolytrnData& T = polytrn_data;
    T.depth = depth.data();
    T.maskX = T.maskY = 0;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            T.sectors[r][c] = 1 + (r & 1) + 2 * (c & 1);
}

// Fixed-seed points spread over 4096 x 4096 units.
struct Points {
    uint32_t s = 12345;
    int32_t next()
    {
        s = s * 1664525u + 1013904223u;
        return (int32_t)((s >> 8) & 0xFFFFFF) * 16 - 0x8000000;
    }
};

void BM_GetHeight_million(benchmark::State& state)
{
    setUpTerrain();
    Points p;
    std::vector<int32_t> xs(2000000);
    for (int32_t& v : xs)
        v = p.next();
    for (auto _ : state) {
        int64_t sum = 0;
        for (int k = 0; k < 1000000; ++k)
            sum += polytrn_GetHeight(xs[2 * k], xs[2 * k + 1]);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["heights_per_s"] =
        benchmark::Counter(1000000.0 * (double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetHeight_million)->Unit(benchmark::kMillisecond);

void BM_LineOfSight_500_units(benchmark::State& state)
{
    setUpTerrain();
    Points p;
    std::vector<GameVector> from(10000), to(10000);
    for (int k = 0; k < 10000; ++k) {
        from[k] = {p.next(), p.next(), (90 + (p.next() & 63)) * U};
        // 500 units along a direction of the unit square's edge, with a random spread.
        int32_t dx = 500 * U, dy = (p.next() % 500) * U;
        if (k & 1)
            std::swap(dx, dy);
        to[k] = {from[k].x + dx, from[k].y - dy, (60 + (p.next() & 63)) * U};
    }
    for (auto _ : state) {
        int clear = 0;
        for (int k = 0; k < 10000; ++k)
            clear += polytrn_LineOfSight(&from[k], &to[k], nullptr);
        benchmark::DoNotOptimize(clear);
    }
    state.counters["lines_per_s"] =
        benchmark::Counter(10000.0 * (double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LineOfSight_500_units)->Unit(benchmark::kMillisecond);

} // namespace

#pragma once
// CPU time of a benchmark's work (the process clock, so that a shared machine's
// waits do not count), and two sides of a comparison timed alike.
#include <benchmark/benchmark.h>

#include <ctime>

inline double bench_CpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// One run of each side per iteration, in turns (the side that goes first
// alternates), each side's CPU time added to its own sum.
template <class A, class B>
void bench_InTurns(benchmark::State& state, A&& a, B&& b, double* aSeconds, double* bSeconds)
{
    bool aFirst = true;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const bool runA = (side == 0) == aFirst;
            double t0 = bench_CpuSeconds();
            if (runA)
                a();
            else
                b();
            *(runA ? aSeconds : bSeconds) += bench_CpuSeconds() - t0;
        }
        aFirst = !aFirst;
    }
}

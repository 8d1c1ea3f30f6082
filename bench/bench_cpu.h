#pragma once
// CPU time of a benchmark's work (the process clock, so that a shared machine's
// waits do not count), and the best of three runs of a reference to divide by.
#include <ctime>

inline double bench_CpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

template <class Work> double bench_BestOfThree(Work&& work)
{
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        double t0 = bench_CpuSeconds();
        work();
        double t = bench_CpuSeconds() - t0;
        if (best == 0 || t < best)
            best = t;
    }
    return best;
}

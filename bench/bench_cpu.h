#pragma once
// CPU time of a benchmark's work (the process clock, so that a shared machine's
// waits do not count).
#include <ctime>

inline double bench_CpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

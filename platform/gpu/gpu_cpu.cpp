/*
 * Reads the system clocks and the time-stamp counter, and raises the process priority; the old
 * priority lives only in the token the caller hands back.
 */
#include "platform/gpu/gpu_cpu.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

uint64_t gpu_PerfCounter()
{
    timespec ts;
    // The raw clock is not slewed by time adjustment.
    clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

// Must match the nanoseconds gpu_PerfCounter counts in.
uint64_t gpu_PerfFrequency() { return 1000000000ull; }

double gpu_ThreadCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

uint64_t gpu_ReadTimeStamp()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    __cpuid(0, a, b, c, d); // serialise before reading
    return __rdtsc();
#else
    return 0;
#endif
}

uint64_t gpu_RaisePriority()
{
    // Read before the raise, or the restore would keep the raised value.
    int old = getpriority(PRIO_PROCESS, 0);
    setpriority(PRIO_PROCESS, 0, -20); // only works with the right to; harmless otherwise
    // Nice values can be negative; the offset keeps the token positive: -5 becomes 95, and the
    // restore subtracts 100 again.
    return uint64_t(uint32_t(old + 100));
}

void gpu_RestorePriority(uint64_t token) { setpriority(PRIO_PROCESS, 0, int(uint32_t(token)) - 100); }

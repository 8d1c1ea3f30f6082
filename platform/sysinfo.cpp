/*
 * Answers questions about the host by asking the processor, sysconf, /proc/meminfo and uname
 * afresh on each call, keeping nothing in between. The functions with an out pointer return at
 * once when it is null, and clear the struct before asking, so a source that fails leaves zeros
 * instead of old data.
 */
#include "platform/sysinfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

bool plat_CpuId(uint32_t leaf, PlatCpuId* out)
{
    if (!out)
        return false;
    *out = PlatCpuId{};
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    __cpuid_count(leaf, 0, a, b, c, d);
    *out = PlatCpuId{a, b, c, d};
    return true;
#else
    return false;
#endif
}

uint32_t plat_CpuCount()
{
    long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on error, which the cast would turn into a huge count.
    return n > 0 ? static_cast<uint32_t>(n) : 1u;
}

void plat_GetMemoryStatus(PlatMemoryStatus* out)
{
    if (!out)
        return;
    *out = PlatMemoryStatus{};
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f)
        return;
    uint64_t memTotal = 0, memFree = 0, memAvail = 0, swapTotal = 0, swapFree = 0;
    bool haveAvail = false;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        char key[64];
        unsigned long long kb = 0;
        // A line without a number after its colon converts fewer than two fields and is skipped.
        if (std::sscanf(line, "%63[^:]: %llu", key, &kb) != 2)
            continue;
        uint64_t bytes = static_cast<uint64_t>(kb) * 1024u;
        if (!std::strcmp(key, "MemTotal"))
            memTotal = bytes;
        else if (!std::strcmp(key, "MemFree"))
            memFree = bytes;
        else if (!std::strcmp(key, "MemAvailable")) {
            memAvail = bytes;
            haveAvail = true;
        } else if (!std::strcmp(key, "SwapTotal"))
            swapTotal = bytes;
        else if (!std::strcmp(key, "SwapFree"))
            swapFree = bytes;
    }
    std::fclose(f);
    // Without a MemAvailable line MemFree stands in; the flag keeps a reported 0 apart from a
    // missing line.
    uint64_t avail = haveAvail ? memAvail : memFree;
    out->totalPhys = memTotal;
    out->availPhys = avail;
    out->totalPageFile = memTotal + swapTotal;
    out->availPageFile = avail + swapFree;
}

void plat_GetOsVersion(PlatOsVersion* out)
{
    if (!out)
        return;
    *out = PlatOsVersion{};
    out->platform = 2;
    struct utsname u;
    if (::uname(&u) != 0)
        return;
    unsigned maj = 0, min = 0, patch = 0;
    std::sscanf(u.release, "%u.%u.%u", &maj, &min, &patch);
    out->major = maj;
    out->minor = min;
    out->build = patch;
    // At most 40 + 1 + 80 characters and the terminator, 122 bytes, so the text fits servicePack.
    std::snprintf(out->servicePack, sizeof out->servicePack, "%.40s %.80s", u.sysname, u.release);
}

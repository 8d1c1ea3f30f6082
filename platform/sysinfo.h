#pragma once
// Processor, memory and operating-system figures of the host.
#include <cstdint>

struct PlatCpuId {
    uint32_t eax, ebx, ecx, edx;
};
// Runs the processor's identification instruction for a leaf (sub-leaf 0).
// false, with out cleared, where the processor has none (not x86).
bool plat_CpuId(uint32_t leaf, PlatCpuId* out);

// Processors the system offers (at least 1).
uint32_t plat_CpuCount();

// Bytes. The page file is the commit space: physical memory plus swap, so a
// machine without swap still reports its free memory as free page file.
struct PlatMemoryStatus {
    uint64_t totalPhys, availPhys, totalPageFile, availPageFile;
};
void plat_GetMemoryStatus(PlatMemoryStatus* out);

// The kernel's version: platform 2 (the NT family's number, so version texts
// take the NT form), major, minor and patch numbers as major, minor and build,
// and "<system> <release>" (such as "Linux 6.1.0-9") as the service text.
struct PlatOsVersion {
    uint32_t platform, major, minor, build;
    char servicePack[128];
};
void plat_GetOsVersion(PlatOsVersion* out);

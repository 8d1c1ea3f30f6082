#pragma once
// System information: processor (CPUID), memory and operating system.
#include <cstdint>

struct PlatCpuId;

// Every field 0 unless set. Memory figures are bytes; they are 64-bit here
// because today's machines pass 4 GB.
struct SystemInfo {
    char vendor[13];                        // CPUID leaf 0, terminated
    uint32_t type, family, model, stepping; // leaf 1 EAX bits 12-13, 8-11, 4-7, 0-3
    uint32_t mmx, threeDNow, simd, serialNumber;
    uint32_t cacheInfo;          // 1 when the cache sizes were looked up
    uint32_t l1Data, l1Code, l2; // KB
    uint32_t cpuCount;
    uint64_t totalPhys, availPhys, totalPageFile, availPageFile;
    uint32_t osPlatform, osMajor, osMinor, osBuild; // platform 2 = NT family
    char servicePack[128];
};

// Clears and fills the record.
void sys_GetSystemInfo(SystemInfo* info);
// The processor fields only, from the given identification source (the host's
// is plat_CpuId); a source that answers false leaves them 0.
using SysCpuIdProc = bool (*)(uint32_t leaf, PlatCpuId* out);
void sys_ReadCpuInfo(SystemInfo* info, SysCpuIdProc cpuid);

// One sample of free physical memory and free page file; keeps the highest and
// lowest seen.
void sys_SampleMemoryStatus();
// Highest minus lowest free page file sampled, in bytes; 0 before two samples
// differ (or with no sample at all).
uint64_t sys_GetMemoryUsed();

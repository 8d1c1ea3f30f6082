/*
 * Fills a system record and tracks the extremes of free memory. sys_GetSystemInfo clears the
 * record, has sys_ReadCpuInfo fill the processor part through a CPUID function pointer, then adds
 * memory and operating system figures from the platform layer. Separately, sys_SampleMemoryStatus
 * feeds file-wide high and low marks, and sys_GetMemoryUsed reports the page file spread between
 * them.
 */
#include "foundation/text/sysinfo.h"

#include "platform/sysinfo.h"

#include <cstring>

namespace {

// Free memory seen by the samples; lowest starts above anything real so that
// the first sample sets it.
uint64_t g_highPhys = 0, g_lowPhys = UINT64_MAX;
uint64_t g_highPage = 0, g_lowPage = UINT64_MAX;

// Two separate tests, not an else: the first sample has to set both marks.
void track(uint64_t v, uint64_t& high, uint64_t& low)
{
    if (v > high)
        high = v;
    if (v < low)
        low = v;
}

void setCacheDescriptor(SystemInfo* info, uint8_t d)
{
    switch (d) {
    case 0x06:
        info->l1Code = 8;
        break;
    case 0x08:
        info->l1Code = 16;
        break;
    case 0x0A:
        info->l1Data = 8;
        break;
    case 0x0C:
        info->l1Data = 16;
        break;
    case 0x40:
        info->l2 = 0;
        break;
    case 0x41:
        info->l2 = 128;
        break;
    case 0x42:
        info->l2 = 256;
        break;
    case 0x43:
        info->l2 = 512;
        break;
    case 0x44:
        info->l2 = 1024;
        break;
    case 0x45:
        info->l2 = 2048;
        break;
    default:
        break;
    }
}

// Bit 31 set means the register holds no descriptors. Otherwise each byte is one: 0x0C040843 gives
// L2 512, L1 code 16, an ignored 0x04, and L1 data 16.
void registerDescriptors(SystemInfo* info, uint32_t reg, bool skipLowByte)
{
    if (reg & 0x80000000u)
        return;
    for (int b = skipLowByte ? 1 : 0; b < 4; ++b)
        setCacheDescriptor(info, static_cast<uint8_t>(reg >> (8 * b)));
}

// Example: EAX 0x673 gives type 0, family 6, model 7, stepping 3.
void readLeaf1(SystemInfo* info, SysCpuIdProc cpuid)
{
    PlatCpuId r{};
    cpuid(1, &r);
    info->type = r.eax >> 12 & 3;
    info->family = r.eax >> 8 & 15;
    info->model = r.eax >> 4 & 15;
    info->stepping = r.eax & 15;
    info->mmx = r.edx >> 23 & 1;
    info->simd = r.edx >> 25 & 1;
    info->serialNumber = r.edx >> 18 & 1;
}

} // namespace

// Writes just the fields it learns, so the caller must clear the record beforehand.
void sys_ReadCpuInfo(SystemInfo* info, SysCpuIdProc cpuid)
{
    if (!info || !cpuid)
        return;
    PlatCpuId r{};
    if (!cpuid(0, &r))
        return;
    uint32_t maxLeaf = r.eax;
    // CPUID spreads the 12 vendor characters over EBX, EDX, ECX in that order; the NUL is needed
    // by the comparisons below.
    std::memcpy(info->vendor, &r.ebx, 4);
    std::memcpy(info->vendor + 4, &r.edx, 4);
    std::memcpy(info->vendor + 8, &r.ecx, 4);
    info->vendor[12] = 0;
    if (!std::strcmp(info->vendor, "GenuineIntel")) {
        readLeaf1(info, cpuid);
        if (maxLeaf >= 2) {
            info->cacheInfo = 1;
            PlatCpuId c{};
            cpuid(2, &c);
            // The low byte of EAX is the number of times leaf 2 must be queried, not a descriptor,
            // hence the skip below. The call above serves as round 0.
            uint32_t rounds = c.eax & 0xFF;
            // Bounded: a leaf that keeps answering must not hold start-up.
            for (uint32_t i = 0; i < rounds && i < 16; ++i) {
                if (i > 0)
                    cpuid(2, &c);
                registerDescriptors(info, c.eax, true);
                registerDescriptors(info, c.ebx, false);
                registerDescriptors(info, c.ecx, false);
                registerDescriptors(info, c.edx, false);
            }
        }
    } else if (!std::strcmp(info->vendor, "AuthenticAMD")) {
        readLeaf1(info, cpuid);
        PlatCpuId e{};
        cpuid(0x80000000u, &e);
        // Highest extended leaf; each later query is made only if this reaches it.
        uint32_t maxExt = e.eax;
        if (maxExt >= 0x80000001u) {
            cpuid(0x80000001u, &e);
            info->threeDNow = e.edx >> 31 & 1;
        }
        info->cacheInfo = 1;
        if (maxExt >= 0x80000005u) {
            cpuid(0x80000005u, &e);
            // The top byte is the size in KB: 0x40020140 gives 64.
            info->l1Data = e.ecx >> 24;
            info->l1Code = e.edx >> 24;
        }
        if (maxExt >= 0x80000006u) {
            cpuid(0x80000006u, &e);
            // Here the upper 16 bits are the size in KB: 0x02008140 gives 512.
            info->l2 = e.ecx >> 16;
        }
    }
}

void sys_GetSystemInfo(SystemInfo* info)
{
    if (!info)
        return;
    std::memset(info, 0, sizeof *info);
    sys_ReadCpuInfo(info, plat_CpuId);
    info->cpuCount = plat_CpuCount();
    PlatMemoryStatus m{};
    plat_GetMemoryStatus(&m);
    info->totalPhys = m.totalPhys;
    info->availPhys = m.availPhys;
    info->totalPageFile = m.totalPageFile;
    info->availPageFile = m.availPageFile;
    PlatOsVersion v{};
    plat_GetOsVersion(&v);
    info->osPlatform = v.platform;
    info->osMajor = v.major;
    info->osMinor = v.minor;
    info->osBuild = v.build;
    std::memcpy(info->servicePack, v.servicePack, sizeof info->servicePack);
    // The copy takes the full field, so the last byte is forced to NUL in case the text fills it.
    info->servicePack[sizeof info->servicePack - 1] = 0;
}

void sys_SampleMemoryStatus()
{
    PlatMemoryStatus m{};
    plat_GetMemoryStatus(&m);
    track(m.availPhys, g_highPhys, g_lowPhys);
    track(m.availPageFile, g_highPage, g_lowPage);
}

// Before the first sample low exceeds high, and the test keeps the subtraction from wrapping.
uint64_t sys_GetMemoryUsed() { return g_lowPage > g_highPage ? 0 : g_highPage - g_lowPage; }

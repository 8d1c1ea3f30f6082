// The graphics log "ghw.txt" and the processor clock.
#include "glib2/device/ghw_internal.h"

#include "platform/gpu/gpu_cpu.h"
#include "platform/sysinfo.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Writes the log file "ghw.txt" and measures the processor clock for its header. ghw_WriteLog and
// ghw_Logf both end in ghw_Log, which opens, appends and closes the file on each call, so earlier
// lines are already out if the program dies. The first successful open creates the file afresh and
// writes the date, system, processor and memory block before the text. That first line also pays
// for the clock measurement, whose result is then kept.
bool g_logStarted = false;
// 0 means not measured yet; a measured value is at least 1000000, so the two cannot be confused.
uint32_t g_cpuHz = 0;
bool g_overheadKnown = false;
uint64_t g_tscOverhead = 0;

const char* kRule = "----------------------------------------------------------------\n";

void vendorText(char* out) // 12 characters and the terminator
{
    PlatCpuId r;
    std::memset(out, 0, 13);
    if (!plat_CpuId(0, &r))
        return;
    // CPUID leaf 0 spreads the vendor text over EBX, EDX and ECX in that order; "GenuineIntel"
    // comes out as "Genu", "ineI", "ntel".
    std::memcpy(out, &r.ebx, 4);
    std::memcpy(out + 4, &r.edx, 4);
    std::memcpy(out + 8, &r.ecx, 4);
}

void intelCaches(int* code, int* data, int* l2, bool* known)
{
    PlatCpuId r;
    plat_CpuId(0, &r);
    // Leaf 2 exists only if the highest basic leaf is at least 2. Returning here leaves known
    // false, and the log says unknown.
    if (r.eax <= 1)
        return;
    plat_CpuId(2, &r);
    // The low byte of EAX tells how often leaf 2 must be asked; the loop stops at 16 whatever it
    // says.
    int rounds = int(r.eax & 0xFF);
    for (int n = 0; n < rounds && n < 16; n++) {
        if (n)
            plat_CpuId(2, &r);
        uint32_t regs[4] = {r.eax, r.ebx, r.ecx, r.edx};
        for (int i = 0; i < 4; i++) {
            // A set top bit means that this register holds no descriptors.
            if (regs[i] & 0x80000000u)
                continue;
            // Byte 0 of EAX is the round count, not a descriptor, so that register starts at byte
            // 1. EDX 0x0C040843, for example, gives L2 512, code 16, nothing for 0x04, and data
            // 16.
            for (int b = (i == 0 ? 1 : 0); b < 4; b++) {
                switch ((regs[i] >> (8 * b)) & 0xFF) {
                case 0x06:
                    *code = 8;
                    *known = true;
                    break;
                case 0x08:
                    *code = 16;
                    *known = true;
                    break;
                case 0x0A:
                    *data = 8;
                    *known = true;
                    break;
                case 0x0C:
                    *data = 16;
                    *known = true;
                    break;
                case 0x40:
                    *l2 = 0;
                    *known = true;
                    break;
                case 0x41:
                    *l2 = 128;
                    *known = true;
                    break;
                case 0x42:
                    *l2 = 256;
                    *known = true;
                    break;
                case 0x43:
                    *l2 = 512;
                    *known = true;
                    break;
                case 0x44:
                    *l2 = 1024;
                    *known = true;
                    break;
                case 0x45:
                    *l2 = 2048;
                    *known = true;
                    break;
                default:
                    break;
                }
            }
        }
    }
}

void writeSystemBlock(FILE* f)
{
    char vendor[13];
    vendorText(vendor);
    int type = 0, family = 0, model = 0, stepping = 0;
    bool mmx = false, now3d = false, sse = false, known = false;
    int code = 0, data = 0, l2 = 0;
    PlatCpuId r;
    bool intel = !std::strcmp(vendor, "GenuineIntel"), amd = !std::strcmp(vendor, "AuthenticAMD");
    if (intel || amd) {
        plat_CpuId(1, &r);
        // Signature fields from leaf 1: EAX 0x683 gives stepping 3, model 8, family 6 and type 0,
        // logged as 0/6/8/3.
        stepping = int(r.eax & 15);
        model = int((r.eax >> 4) & 15);
        family = int((r.eax >> 8) & 15);
        type = int((r.eax >> 12) & 3);
        mmx = r.edx & (1u << 23);
        sse = r.edx & (1u << 25);
    }
    if (intel)
        intelCaches(&code, &data, &l2, &known);
    if (amd) {
        plat_CpuId(0x80000001u, &r);
        now3d = r.edx & 0x80000000u;
        uint32_t sig = r.eax;
        plat_CpuId(0x80000005u, &r);
        // AMD reports sizes directly in K: L1 in the top byte of EDX (code) and ECX (data), L2 in
        // the upper half of ECX.
        code = int(r.edx >> 24);
        data = int(r.ecx >> 24);
        known = true;
        if ((sig & 0xFFFF) >= 6) {
            plat_CpuId(0x80000006u, &r);
            l2 = int(r.ecx >> 16);
        }
    }
    fprintf(f, "CPU class: %s ~%iMhz (%i)  with:%s%s%s\n", vendor, int(ghw_MeasureCpuSpeed() / 1000000u),
            int(plat_CpuCount()), mmx ? " MMX" : "", now3d ? " 3DNOW" : "", sse ? " SIMD" : "");
    fprintf(f, "           %i/%i/%i/%i\n", type, family, model, stepping);
    if (known) {
        fprintf(f, "           L1 chip cache: %iK/%iK (code/data)\n", code, data);
        fprintf(f, "           L2 chip cache: %iK\n", l2);
    } else {
        fprintf(f, "           chip cache: unknown\n");
    }
    PlatMemoryStatus ms;
    plat_GetMemoryStatus(&ms);
    // Shifting by 20 turns bytes into whole megabytes, rounded down.
    fprintf(f, "Memory:    Physical:  %4iMb  (%iMb available)\n", int(ms.totalPhys >> 20), int(ms.availPhys >> 20));
    fprintf(f, "           Page File: %4iMb  (%iMb available)\n", int(ms.totalPageFile >> 20),
            int(ms.availPageFile >> 20));
}

const char* osName(int32_t kind)
{
    switch (kind) {
    case 1:
        return "Windows95";
    case 2:
        return "Windows98";
    case 3:
        return "WindowsNT";
    case 4:
        return "Windows2000";
    case 5:
        return "WindowsXP";
    default:
        return "OS_Other";
    }
}

} // namespace

uint32_t ghw_MeasureCpuSpeed()
{
    if (g_cpuHz)
        return g_cpuHz;
    uint64_t freq = gpu_PerfFrequency();
    // A tenth of a second in counter ticks.
    uint64_t interval = freq / 10;
    uint64_t token = gpu_RaisePriority();
    uint64_t t0 = 0, t1 = 0, p0 = 0, p1 = 0;
    for (int attempt = 0; attempt < 10; attempt++) {
        t0 = gpu_ReadTimeStamp();
        p0 = gpu_PerfCounter();
        uint64_t target = p0 + interval;
        // Spins instead of sleeping, and ends with p1 at or past target, so the subtraction below
        // cannot go negative.
        do {
            p1 = gpu_PerfCounter();
        } while (p1 < target);
        t1 = gpu_ReadTimeStamp();
        // An overshoot of 100 ticks or more means that the loop was held up, so the run is
        // repeated, up to ten times; the last run counts in any case.
        if (p1 - target < 100)
            break;
    }
    gpu_RestorePriority(token);
    if (!g_overheadKnown) {
        uint64_t best = ~uint64_t(0);
        for (int i = 0; i < 50; i++) {
            uint64_t a = gpu_ReadTimeStamp(), b = gpu_ReadTimeStamp();
            // The smallest of 50 back-to-back readings is the cost of reading the time stamp with
            // the least disturbance.
            if (b - a < best)
                best = b - a;
        }
        g_tscOverhead = best;
        g_overheadKnown = true;
    }
    // The low 32 bits as the text counts them (100 ms stays far below a wrap).
    double cycles = double(uint32_t(t1) - uint32_t(t0)) - 2.0 * double(g_tscOverhead);
    double seconds = double(p1 - p0) / double(freq);
    // The added 1.0 makes up for the fraction cut off later: 1999.4 MHz becomes 2000.4 and is
    // stored as 2000000000 Hz.
    g_cpuHz = ghw_CpuHzFromMhz(seconds > 0 ? cycles / seconds * 0.000001 + 1.0 : 1.0);
    return g_cpuHz;
}

uint32_t ghw_CpuHzFromMhz(double mhz)
{
    // Above 4294 MHz the Hz no longer fit 32 bits: a fast machine must not wrap to a slow one.
    if (!(mhz >= 1.0))
        return 1000000u;
    if (mhz >= 4295.0)
        return 4294000000u;
    // The fraction goes before the multiplication: 4294.9 gives 4294000000, still below
    // 4294967295.
    return uint32_t(mhz) * 1000000u;
}

void ghw_Log(GDevice* dev, const char* text)
{
    if (!text)
        return;
    FILE* f = std::fopen("ghw.txt", g_logStarted ? "a" : "w+");
    if (!f)
        return;
    if (!g_logStarted) {
        // Set only once the file is open, so after a failed open the next call tries the header
        // again.
        g_logStarted = true;
        std::time_t now = std::time(nullptr);
        std::tm lt{};
        localtime_r(&now, &lt);
        fputs(kRule, f);
        fprintf(f, "GHW.TXT - LOG FILE - %i/%i/%i, %i:%02i:%02i\n", lt.tm_mon + 1, lt.tm_mday, lt.tm_year + 1900,
                lt.tm_hour, lt.tm_min, lt.tm_sec);
        fputs(kRule, f);
        fputs("GLib2 Release Version\n", f);
        fputs(kRule, f);
        fprintf(f, "OS:        %s\n", osName(dev ? dev->osKind : 0));
        writeSystemBlock(f);
        fputs(kRule, f);
    }
    // The two markers must be the whole text; inside a longer line they are written as they stand.
    if (!std::strcmp(text, "<GUID>")) {
        const uint8_t* g = dev ? dev->driverGuid : nullptr;
        uint8_t z[16] = {};
        if (!g)
            g = z;
        // The first three GUID fields are stored low byte first: bytes 01 02 03 04 print as
        // 04030201. Without a device context the GUID prints as zeros.
        uint32_t d1 = uint32_t(g[0]) | uint32_t(g[1]) << 8 | uint32_t(g[2]) << 16 | uint32_t(g[3]) << 24;
        fprintf(f, "GUID:       %08X-%04X-%04X-%02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X\n", d1,
                unsigned(g[4] | g[5] << 8), unsigned(g[6] | g[7] << 8), g[8], g[9], g[10], g[11], g[12], g[13], g[14],
                g[15]);
    } else if (!std::strcmp(text, "<BREAK>")) {
        fputs(kRule, f);
    } else {
        // Written with fputs, so percent signs in the text are not taken as formats.
        fputs(text, f);
    }
    std::fclose(f);
}

void ghw_StartNewLog() { g_logStarted = false; }

void ghw_WriteLog(const char* text) { ghw_Log(&g_ghwDevice, text); }

void ghw_Logf(const char* fmt, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    // Longer text is cut at 1023 characters, which also drops a newline at its end.
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    ghw_Log(&g_ghwDevice, buf);
}

/*
 * Collects start-up errors in a fixed array, turns them into text on request, and holds the fatal
 * exit and the system information box. Queueing stores the raw parts of an error, and the wording
 * is made when a reader asks for an index below the count. The queue, its count and the single
 * text buffer are shared without locks. The fatal exit does not use the queue: it runs the
 * registered hook, shows its box and ends the program.
 */
#include "foundation/platform/errqueue.h"

#include "foundation/platform/msgbox.h"
#include "foundation/platform/window.h"
#include "foundation/text/sysinfo.h"

#include <cstdio>
#include <cstring>

namespace {

ErrorRecord g_queue[ERR_QUEUE_SIZE];
// Index of the next unused record; the records below it are filled.
uint32_t g_count = 0;
char g_text[1024];
void (*g_deviceClose)() = nullptr;

const char* kindText(uint32_t kind)
{
    switch (kind) {
    case ERR_MEMORY:
        return "Memory allocation failed";
    case ERR_FILE_NOT_FOUND:
        return "Critical file not found";
    case ERR_TOO_MUCH_MEMORY:
        return "Too much memory allocated";
    default:
        return "Unknown error";
    }
}

} // namespace

void err_Queue(uint32_t kind, const char* source, const char* detail)
{
    // When the queue is full the newest error is lost, so the first 64 stay readable.
    if (g_count >= ERR_QUEUE_SIZE)
        return;
    ErrorRecord& r = g_queue[g_count++];
    r.kind = kind;
    r.source = source;
    // Must be emptied even without a detail, because err_GetText picks its format by this first
    // character.
    r.detail[0] = 0;
    if (detail) {
        std::strncpy(r.detail, detail, sizeof r.detail - 1);
        // strncpy writes no terminator when the detail has 63 characters or more.
        r.detail[sizeof r.detail - 1] = 0;
    }
}

uint32_t err_GetCount() { return g_count; }

const char* err_GetText(uint32_t index)
{
    if (index >= g_count)
        return nullptr;
    const ErrorRecord& r = g_queue[index];
    const char* src = r.source ? r.source : "";
    if (r.detail[0])
        std::snprintf(g_text, sizeof g_text, "%s: %s - '%s'", src, kindText(r.kind), r.detail);
    else
        std::snprintf(g_text, sizeof g_text, "%s: %s", src, kindText(r.kind));
    return g_text;
}

void err_ProgramError(const char* text)
{
    // The hook is optional: until one is registered, the box comes up straight away.
    if (g_deviceClose)
        g_deviceClose();
    sys_MessageBox(sys_Block.window, text, "Program Error", PLAT_MB_OK);
    sys_Exit();
}

void err_ProgramError2(const char* text) { err_ProgramError(text); }

void err_SetDeviceCloseHook(void (*hook)()) { g_deviceClose = hook; }

void sys_ShowSystemInfo()
{
    SystemInfo si;
    sys_GetSystemInfo(&si);
    char os[256], cpus[64], vendor[64], type[96], cache[128], ext[64], phys[64], availPhys[64], page[64], availPage[64];
    // The platform value 2 selects the NT wording, and any other value the plain Windows one.
    if (si.osPlatform == 2)
        std::snprintf(os, sizeof os, "OS: NT %i.%i, %s", int(si.osMajor), int(si.osMinor), si.servicePack);
    else
        std::snprintf(os, sizeof os, "OS: Windows %i.%i, %s", int(si.osMajor), int(si.osMinor), si.servicePack);
    std::snprintf(cpus, sizeof cpus, "Num CPU's: %i", int(si.cpuCount));
    std::snprintf(vendor, sizeof vendor, "CPU Vendor: %s", si.vendor);
    std::snprintf(type, sizeof type, "CPU type/family/model/stepping: %i/%i/%i/%i", int(si.type), int(si.family),
                  int(si.model), int(si.stepping));
    if (si.cacheInfo)
        std::snprintf(cache, sizeof cache, "L1 chip cache: %iK/%iK (code/data)\nL2 chip cache: %iK", int(si.l1Code),
                      int(si.l1Data), int(si.l2));
    else
        std::snprintf(cache, sizeof cache, "chip cache: unknown");
    std::snprintf(ext, sizeof ext, "MMX/3DNow/SIMD: %i/%i/%i", si.mmx ? 1 : 0, si.threeDNow ? 1 : 0, si.simd ? 1 : 0);
    // Kilobytes as the box has them; today's sizes pass 2^31 K only beyond 2 TB.
    std::snprintf(phys, sizeof phys, "Physical Mem: %iK", int(si.totalPhys >> 10));
    std::snprintf(availPhys, sizeof availPhys, "  Available: %iK", int(si.availPhys >> 10));
    std::snprintf(page, sizeof page, "Page File Mem: %iK", int(si.totalPageFile >> 10));
    std::snprintf(availPage, sizeof availPage, "  Available: %iK", int(si.availPageFile >> 10));
    // Large enough for the longest parts: the ten buffers add up to 928 bytes, and the nine line
    // breaks and one terminator take the place of their ten terminators.
    char text[1024];
    std::snprintf(text, sizeof text, "%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s", os, cpus, vendor, type, cache, ext, phys,
                  availPhys, page, availPage);
    sys_MessageBox(sys_Block.window, text, "System Information", PLAT_MB_OK);
}

#include "foundation/platform/sysdump.h"

#include "foundation/platform/sysblock.h"

#include <cstdio>

void sys_SetDumpFileName(const char* name) { sys_Block.dumpFileName = name; }

// STANDIN(periphery): only the signal and address, no register and stack dump
void sys_DumpException(const PlatCrashInfo* info, const char* fileName)
{
    if (!info || !fileName)
        return;
    char text[128];
    std::snprintf(text, sizeof text, "Exception: signal %d at address %#lx\n", info->signal,
                  (unsigned long)info->address);
    plat_CrashWriteFile(fileName, text);
}

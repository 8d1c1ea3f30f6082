#pragma once
// The crash dump file.
#include "platform/crash.h"

// The name the crash filter writes the dump to (the text is kept, not copied).
void sys_SetDumpFileName(const char* name);
// Writes the dump of a fault to the file.
void sys_DumpException(const PlatCrashInfo* info, const char* fileName);

#pragma once
// The error queue that loaders fill while a mission starts (64 records, the
// count never reset during a run), the "Program Error" exit and the "/sys" box.
#include <cstdint>

enum : uint32_t { ERR_MEMORY = 1, ERR_FILE_NOT_FOUND = 2, ERR_TOO_MUCH_MEMORY = 3 };
constexpr uint32_t ERR_QUEUE_SIZE = 64;

struct ErrorRecord {
    uint32_t kind;
    const char* source; // kept by reference
    char detail[64];    // a copy, cut to 63 characters; "" when none
};

// Appends a record while fewer than 64 are queued; the 65th is dropped.
void err_Queue(uint32_t kind, const char* source, const char* detail);
uint32_t err_GetCount();
// "%s: %s - '%s'" (source, kind text, detail), or "%s: %s" without a detail;
// null for an index not below the count. A static buffer of 1024 bytes that
// the next call overwrites; longer texts are cut.
const char* err_GetText(uint32_t index);
// Scene ended and device shut down (the device-close hook), box "Program
// Error", then sys_Exit (exit -1).
[[noreturn]] void err_ProgramError(const char* text);
[[noreturn]] void err_ProgramError2(const char* text);
// Sets the hook err_ProgramError runs first: the graphics start-up glue
// registers the device's end of scene and shutdown once the table is filled.
void err_SetDeviceCloseHook(void (*hook)());
// The "/sys" box "System Information".
void sys_ShowSystemInfo();

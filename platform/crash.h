#pragma once
// The process-wide crash filter: a fatal signal (segmentation fault, bus error,
// illegal instruction, arithmetic fault, abort) calls the filter once; the
// signal then goes on to the system's default handling (core, exit status).
#include <cstdint>

struct PlatCrashInfo {
    int signal;          // the signal number
    uintptr_t address;   // the faulting address, 0 when the signal has none
    const void* context; // the signal's ucontext_t, for the register dump
};

// Called at most once per process; a second fault inside it goes straight on.
using PlatCrashFilter = void (*)(const PlatCrashInfo* info);
// Installs (or, with null, removes) the filter for the fatal signals. A filter
// that has not returned within 10 s (say, stuck on a lock the fault left held)
// is cut short by the alarm signal, so a crash never hangs.
void plat_InstallCrashFilter(PlatCrashFilter filter);
// Writes text to a new file with plain system calls only, so it is safe inside
// the filter (no allocation, no stream locks). false when it cannot be written.
bool plat_CrashWriteFile(const char* name, const char* text);

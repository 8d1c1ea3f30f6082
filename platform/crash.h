#pragma once
// The process-wide crash filter: a fatal signal (segmentation fault, bus error,
// illegal instruction, arithmetic fault, breakpoint, abort) calls the filter
// once, on an alternate signal stack, so a stack overflow still gets its dump;
// the signal then goes on to the system's default handling (core, exit status).
//
// Everything else here is meant for use inside the filter: plain system calls,
// no allocation from the C heap, no stream locks, and memory reads that report
// a bad address instead of faulting.
#include <cstddef>
#include <cstdint>

// Exception codes of the crash dump, translated from the signal and its cause.
// A signal with no such counterpart, and any signal sent by kill or raise,
// keeps its signal number as the code.
enum : uint32_t {
    PLAT_EXC_DATATYPE_MISALIGNMENT = 0x80000002, // SIGBUS, misaligned address
    PLAT_EXC_BREAKPOINT = 0x80000003,            // SIGTRAP, breakpoint
    PLAT_EXC_SINGLE_STEP = 0x80000004,           // SIGTRAP, trace
    PLAT_EXC_ACCESS_VIOLATION = 0xC0000005,      // SIGSEGV
    PLAT_EXC_IN_PAGE_ERROR = 0xC0000006,         // SIGBUS, other causes
    PLAT_EXC_ILLEGAL_INSTRUCTION = 0xC000001D,   // SIGILL
    PLAT_EXC_ARRAY_BOUNDS_EXCEEDED = 0xC000008C, // SIGFPE, subscript out of range
    PLAT_EXC_FLT_DIVIDE_BY_ZERO = 0xC000008E,
    PLAT_EXC_FLT_INEXACT_RESULT = 0xC000008F,
    PLAT_EXC_FLT_INVALID_OPERATION = 0xC0000090,
    PLAT_EXC_FLT_OVERFLOW = 0xC0000091,
    PLAT_EXC_FLT_UNDERFLOW = 0xC0000093,
    PLAT_EXC_INT_DIVIDE_BY_ZERO = 0xC0000094,
    PLAT_EXC_INT_OVERFLOW = 0xC0000095,
    PLAT_EXC_PRIV_INSTRUCTION = 0xC0000096, // SIGILL, privileged opcode or register
    PLAT_EXC_STACK_OVERFLOW = 0xC00000FD,   // SIGSEGV close below the stack pointer
};

// The x86-64 registers of the faulting context (all zero on other machines).
struct PlatCrashRegs {
    uint64_t rax, rbx, rcx, rdx, rsi, rdi, rbp, rsp, rip, rflags;
    uint64_t cs, ss;
};

struct PlatCrashInfo {
    int signal;          // the signal number
    uint32_t code;       // a PLAT_EXC_* code, or the signal number
    uint64_t address;    // the instruction that faulted (rip), 0 when unknown
    uint32_t paramCount; // 2 for an access violation, else 0
    uint64_t params[2];  // access violation: 0 read / 1 write, then the data address
    PlatCrashRegs regs;  // the faulting context
    const void* context; // the signal's ucontext_t, null for a made-up record
};

// Called at most once per process; a second fault inside it goes straight on.
using PlatCrashFilter = void (*)(const PlatCrashInfo* info);
// Installs (or, with null, removes) the filter for the fatal signals, and gives
// the calling thread an alternate signal stack. A filter that has not returned
// within 10 s (say, stuck on a lock the fault left held) is cut short by the
// alarm signal, so a crash never hangs.
void plat_InstallCrashFilter(PlatCrashFilter filter);

// Copies up to size bytes from addr; the count copied, which stops short at the
// first byte that cannot be read (0 for a bad address). Never faults.
size_t plat_CrashReadMemory(uint64_t addr, void* out, size_t size);

// A file written with plain system calls through a small buffer.
struct PlatCrashFile {
    int fd;
    uint32_t used;
    char buffer[4096];
};
// Creates or truncates the file; false when it cannot be opened.
bool plat_CrashFileCreate(PlatCrashFile* file, const char* name);
void plat_CrashFileWrite(PlatCrashFile* file, const char* data, size_t size);
void plat_CrashFileClose(PlatCrashFile* file);

// Page-backed memory outside the C heap; zeroed. Null when none is left.
void* plat_CrashAlloc(size_t size);
void plat_CrashFree(void* block, size_t size);
// Reads a whole file into a new crash block with a zero byte after it; null
// when it cannot be opened, sized or read completely. Free with size + 1.
char* plat_CrashLoadFile(const char* name, size_t* size);

// The program's own file (the running executable's path); false when unknown.
bool plat_CrashProgramPath(char* out, size_t outSize);
// What was added to the program's link-time addresses when it was loaded.
uint64_t plat_CrashLoadBase();
// Today's date in UTC.
void plat_CrashUtcDate(uint32_t* month, uint32_t* day, uint32_t* year);

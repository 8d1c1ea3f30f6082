/*
 * Turns a fatal signal into one call of the installed filter and supplies helpers for that filter
 * to use. plat_InstallCrashFilter stores the filter, gives the calling thread an alternate stack
 * and points the signals at onFatal. That handler has describe fill a PlatCrashInfo, with codeOf
 * choosing the code for processor faults, calls the filter and restores default handling, so the
 * process still ends by the signal. The g_entered latch is not reset, so later faults skip the
 * filter. PlatCrashFile gathers output in its buffer until more data needs the room or the file is
 * closed.
 */
#include "platform/crash.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
constexpr size_t kAltStackSize = 256 * 1024;
// A fault this close below (or just above) the stack pointer ran into the guard page.
constexpr uint64_t kOverflowReach = 64 * 1024;

std::atomic<PlatCrashFilter> g_filter{nullptr};
std::atomic<int> g_entered{0};
// The kernel keeps an alternate signal stack per thread, so this marker is per thread too.
thread_local void* t_altStack = nullptr;
// The pipe the guarded reads go through: the kernel checks the address for us.
int g_probe[2] = {-1, -1};

void restoreDefault(int sig)
{
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

uint32_t codeOf(int sig, int cause, uint64_t data, uint64_t rsp)
{
    switch (sig) {
    case SIGSEGV:
        // With rsp 0x70000000, data addresses from 0x6FFF0000 to 0x70001000 count as stack
        // overflow, while a null access lies far below and stays an access violation. An rsp of 0
        // means the registers are unknown and skips the test.
        if (rsp && data + kOverflowReach >= rsp && data <= rsp + 4096)
            return PLAT_EXC_STACK_OVERFLOW;
        return PLAT_EXC_ACCESS_VIOLATION;
    case SIGBUS:
        return cause == BUS_ADRALN ? PLAT_EXC_DATATYPE_MISALIGNMENT : PLAT_EXC_IN_PAGE_ERROR;
    case SIGILL:
        return (cause == ILL_PRVOPC || cause == ILL_PRVREG) ? PLAT_EXC_PRIV_INSTRUCTION : PLAT_EXC_ILLEGAL_INSTRUCTION;
    case SIGTRAP:
        return cause == TRAP_TRACE ? PLAT_EXC_SINGLE_STEP : PLAT_EXC_BREAKPOINT;
    case SIGFPE:
        switch (cause) {
        case FPE_INTDIV:
            return PLAT_EXC_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF:
            return PLAT_EXC_INT_OVERFLOW;
        case FPE_FLTDIV:
            return PLAT_EXC_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF:
            return PLAT_EXC_FLT_OVERFLOW;
        case FPE_FLTUND:
            return PLAT_EXC_FLT_UNDERFLOW;
        case FPE_FLTRES:
            return PLAT_EXC_FLT_INEXACT_RESULT;
        case FPE_FLTSUB:
            return PLAT_EXC_ARRAY_BOUNDS_EXCEEDED;
        default:
            return PLAT_EXC_FLT_INVALID_OPERATION;
        }
    default:
        return uint32_t(sig);
    }
}

void describe(int sig, const siginfo_t* si, const void* ctx, PlatCrashInfo* info)
{
    *info = PlatCrashInfo{};
    info->signal = sig;
    info->context = ctx;
    uint64_t err = 0;
#if defined(__x86_64__)
    if (ctx) {
        const greg_t* g = static_cast<const ucontext_t*>(ctx)->uc_mcontext.gregs;
        PlatCrashRegs& r = info->regs;
        r.rax = uint64_t(g[REG_RAX]);
        r.rbx = uint64_t(g[REG_RBX]);
        r.rcx = uint64_t(g[REG_RCX]);
        r.rdx = uint64_t(g[REG_RDX]);
        r.rsi = uint64_t(g[REG_RSI]);
        r.rdi = uint64_t(g[REG_RDI]);
        r.rbp = uint64_t(g[REG_RBP]);
        r.rsp = uint64_t(g[REG_RSP]);
        r.rip = uint64_t(g[REG_RIP]);
        r.rflags = uint64_t(g[REG_EFL]);
        // cs, gs, fs and ss share one word, 16 bits each.
        uint64_t seg = uint64_t(g[REG_CSGSFS]);
        r.cs = seg & 0xFFFF;
        r.ss = (seg >> 48) & 0xFFFF;
        err = uint64_t(g[REG_ERR]);
        info->address = r.rip;
    }
#endif
    // Only a fault the processor raised has a cause and an address; a signal
    // sent by kill or raise is no exception of the program: its number stands.
    int cause = si ? si->si_code : 0;
    // A missing si counts as cause 0 and leaves here, so si can be dereferenced below.
    if (cause <= 0) {
        info->code = uint32_t(sig);
        return;
    }
    uint64_t data = uint64_t(uintptr_t(si->si_addr));
    info->code = codeOf(sig, cause, data, info->regs.rsp);
    if (sig == SIGSEGV && info->code == PLAT_EXC_ACCESS_VIOLATION) {
        info->paramCount = 2;
        info->params[0] = (err & 2) ? 1 : 0; // page-fault error code: bit 1 = write
        info->params[1] = data;
    }
}

void onFatal(int sig, siginfo_t* si, void* ctx)
{
    int saved = errno;
    // The filter acts once; a fault inside it (or in another thread) goes on at once.
    if (g_entered.exchange(1) == 0) {
        alarm(10);
        PlatCrashFilter f = g_filter.load();
        if (f) {
            PlatCrashInfo info;
            describe(sig, si, ctx, &info);
            f(&info);
        }
    }
    // All the signals are reset, not just this one, so a different fault on the way out also gets
    // the default action.
    for (int s : kSignals)
        restoreDefault(s);
    errno = saved;
    // Returning re-runs the faulting instruction under the default action; a
    // signal sent by kill or abort, or a trap (which returns past itself), has
    // to be raised again.
    if (!si || si->si_code <= 0 || sig == SIGABRT || sig == SIGTRAP)
        raise(sig);
}

void giveAltStack()
{
    if (t_altStack)
        return;
    void* p = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return;
    stack_t ss{};
    ss.ss_sp = p;
    ss.ss_size = kAltStackSize;
    if (sigaltstack(&ss, nullptr) != 0) {
        munmap(p, kAltStackSize);
        return;
    }
    // Set only on success, so a failed attempt is tried again at the next install. The block must
    // stay mapped while it is registered as the signal stack.
    t_altStack = p;
}

} // namespace

void plat_InstallCrashFilter(PlatCrashFilter filter)
{
    // Stored before the handlers are set, so a signal arriving in between already finds the
    // filter.
    g_filter.store(filter);
    if (filter)
        giveAltStack();
    for (int s : kSignals) {
        if (!filter) {
            restoreDefault(s);
            continue;
        }
        struct sigaction sa {};
        sa.sa_sigaction = onFatal;
        // SA_ONSTACK lets the handler run when the normal stack is used up. SA_NODEFER leaves the
        // signal unblocked, so a second fault inside the filter reaches onFatal again, and the
        // raise there acts at once.
        sa.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        sigaction(s, &sa, nullptr);
    }
}

// Copies by writing the bytes from addr into a pipe and reading them back into out; for an
// unreadable address the write returns an error and no signal is raised. Each round takes out what
// it put in, so a chunk of at most 4096 bytes finds room. The pipe is made on first use and kept
// for later calls.
size_t plat_CrashReadMemory(uint64_t addr, void* out, size_t size)
{
    if (g_probe[0] < 0 && pipe2(g_probe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_probe[0] = g_probe[1] = -1;
        return 0;
    }
    auto* dst = static_cast<char*>(out);
    size_t done = 0;
    while (done < size) {
        // Never past a page end: a page is readable or not as a whole.
        uint64_t at = addr + done;
        // For addr 0x1FF0 and size 32 the chunks are 16 bytes up to 0x2000 and then 16 more, so an
        // unreadable second page still yields the first 16.
        size_t chunk = size_t(4096 - (at & 4095));
        if (chunk > size - done)
            chunk = size - done;
        // Straight system calls: the sanitizers' wrappers would check the range themselves.
        long w = syscall(SYS_write, g_probe[1], reinterpret_cast<const void*>(uintptr_t(at)), chunk);
        if (w <= 0)
            break;
        long r = syscall(SYS_read, g_probe[0], dst + done, size_t(w));
        if (r != w)
            break;
        done += size_t(w);
        if (size_t(w) < chunk)
            break;
    }
    return done;
}

bool plat_CrashFileCreate(PlatCrashFile* file, const char* name)
{
    file->used = 0;
    file->fd = name ? open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    return file->fd >= 0;
}

namespace {
// Goes on after partial writes and interrupted calls. On any other error the rest is dropped and
// used still becomes 0, because plat_CrashFileWrite would loop without end on a buffer that stayed
// full.
void flush(PlatCrashFile* file)
{
    const char* p = file->buffer;
    size_t left = file->used;
    while (left > 0 && file->fd >= 0) {
        ssize_t n = write(file->fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        p += n;
        left -= size_t(n);
    }
    file->used = 0;
}
} // namespace

void plat_CrashFileWrite(PlatCrashFile* file, const char* data, size_t size)
{
    if (file->fd < 0)
        return;
    while (size > 0) {
        // A full buffer is written out only when more data follows, so the last bytes reach the
        // file through plat_CrashFileClose.
        if (file->used == sizeof file->buffer)
            flush(file);
        size_t n = sizeof file->buffer - file->used;
        if (n > size)
            n = size;
        for (size_t i = 0; i < n; ++i)
            file->buffer[file->used + i] = data[i];
        file->used += uint32_t(n);
        data += n;
        size -= n;
    }
}

void plat_CrashFileClose(PlatCrashFile* file)
{
    if (file->fd < 0)
        return;
    flush(file);
    close(file->fd);
    // Makes a second close or a later write return at once.
    file->fd = -1;
}

void* plat_CrashAlloc(size_t size)
{
    if (size == 0)
        return nullptr;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// The size must be the one given to plat_CrashAlloc, since the block carries no record of it.
void plat_CrashFree(void* block, size_t size)
{
    if (block && size)
        munmap(block, size);
}

char* plat_CrashLoadFile(const char* name, size_t* size)
{
    if (size)
        *size = 0;
    if (!name)
        return nullptr;
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    // Only a regular file has a size that tells how much to read, so pipes and devices are
    // refused.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        close(fd);
        return nullptr;
    }
    size_t n = size_t(st.st_size);
    // The extra byte holds the terminator and also gives an empty file a block, as plat_CrashAlloc
    // returns null for size 0.
    auto* text = static_cast<char*>(plat_CrashAlloc(n + 1));
    if (!text) {
        close(fd);
        return nullptr;
    }
    size_t got = 0;
    while (got < n) {
        ssize_t r = read(fd, text + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += size_t(r);
    }
    close(fd);
    // A file that shrank after fstat ends early and is refused; bytes added beyond n are not read.
    if (got != n) {
        plat_CrashFree(text, n + 1);
        return nullptr;
    }
    text[n] = 0;
    if (size)
        *size = n;
    return text;
}

bool plat_CrashProgramPath(char* out, size_t outSize)
{
    if (!out || outSize < 2)
        return false;
    ssize_t n = readlink("/proc/self/exe", out, outSize - 1);
    // readlink adds no terminator and cuts a long path silently, so a result that fills the space
    // counts as cut: an outSize of 16 accepts at most 14 characters.
    if (n <= 0 || size_t(n) >= outSize - 1)
        return false;
    out[n] = 0;
    return true;
}

// A table found at 0x555555554040 with a link address of 0x40 gives 0x555555554000; a program
// loaded where it was linked gives 0, as does a table without a PT_PHDR entry.
uint64_t plat_CrashLoadBase()
{
    // The program header table's address as loaded, less where the link put it.
    auto phdr = reinterpret_cast<const ElfW(Phdr)*>(getauxval(AT_PHDR));
    unsigned long count = getauxval(AT_PHNUM);
    for (unsigned long i = 0; phdr && i < count; ++i)
        if (phdr[i].p_type == PT_PHDR)
            return uint64_t(uintptr_t(phdr)) - uint64_t(phdr[i].p_vaddr);
    return 0;
}

void plat_CrashUtcDate(uint32_t* month, uint32_t* day, uint32_t* year)
{
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Days to the civil calendar without the locale-bound library calls.
    int64_t z = int64_t(ts.tv_sec) / 86400 + 719468;
    // Years are counted from 1 March, which puts the leap day last, in eras of 400 years or 146097
    // days. For 1 January 1970, z is 719468, era 4, doe 135080, yoe 369 and doy 306.
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    // Month 0 is March, so 10 and 11 are January and February of the next calendar year: mp 10
    // gives month 1, and y becomes 369 + 1600 + 1 = 1970.
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    *month = uint32_t(m);
    *day = uint32_t(d);
    *year = uint32_t(y);
}

#include "platform/crash.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

std::atomic<PlatCrashFilter> g_filter{nullptr};
std::atomic<int> g_entered{0};

void restoreDefault(int sig)
{
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

void onFatal(int sig, siginfo_t* si, void* ctx)
{
    // The filter acts once; a fault inside it (or in another thread) goes on at once.
    if (g_entered.exchange(1) == 0) {
        alarm(10);
        PlatCrashFilter f = g_filter.load();
        if (f) {
            PlatCrashInfo info{sig, si ? uintptr_t(si->si_addr) : 0, ctx};
            f(&info);
        }
    }
    for (int s : kSignals)
        restoreDefault(s);
    // Returning re-runs the faulting instruction under the default action; a
    // signal sent by kill or abort has to be raised again.
    if (!si || si->si_code <= 0 || sig == SIGABRT)
        raise(sig);
}

} // namespace

void plat_InstallCrashFilter(PlatCrashFilter filter)
{
    g_filter.store(filter);
    for (int s : kSignals) {
        if (!filter) {
            restoreDefault(s);
            continue;
        }
        struct sigaction sa {};
        sa.sa_sigaction = onFatal;
        sa.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&sa.sa_mask);
        sigaction(s, &sa, nullptr);
    }
}

bool plat_CrashWriteFile(const char* name, const char* text)
{
    if (!name || !text)
        return false;
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    size_t len = 0;
    while (text[len])
        ++len;
    bool ok = true;
    while (len > 0) {
        ssize_t n = write(fd, text, len);
        if (n <= 0) {
            ok = false;
            break;
        }
        text += n;
        len -= size_t(n);
    }
    close(fd);
    return ok;
}

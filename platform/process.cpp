/*
 * Starts child programs with posix_spawn, handing them the caller's environment, and collects
 * their exit codes. The Spawn functions go through spawn(), which can wait for the child on the
 * spot. plat_StartProcess instead finds the full path with plat_FindProgram and returns the
 * process id as a handle, which plat_PollProcess checks later without blocking.
 */
#include "platform/process.h"

#include "platform/files.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

// use is what gets started, while program serves the messages and stands in as argv[0] when argv
// is null. exact takes use as a path; otherwise posix_spawnp searches PATH for it.
int spawn(const char* program, const char* use, bool exact, const char* const* argv, bool wait, int* exitCode,
          int output = -1)
{
    const char* fallback[2] = {program, nullptr};
    char* const* args = const_cast<char* const*>(argv ? argv : fallback);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The redirection is carried out in the child, so the caller's own standard output is
    // untouched.
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    int rc = exact ? posix_spawn(&pid, use, &actions, nullptr, args, environ)
                   : posix_spawnp(&pid, use, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number rather than setting errno, hence strerror(rc).
    if (rc != 0) {
        std::fprintf(stderr, "process: cannot start \"%s\": %s\n", program, std::strerror(rc));
        return -1;
    }
    if (wait) {
        int status = 0;
        // A signal can interrupt the wait. Without the retry, status would still be 0 and read as
        // exit code 0.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // posix_spawn reports a missing program only through the child's status 127.
        if (code == 127)
            std::fprintf(stderr, "process: \"%s\" did not start (status 127)\n", program);
        if (exitCode)
            *exitCode = code;
    }
    return 0;
}

} // namespace

int plat_SpawnProcess(const char* program, const char* const* argv, bool wait, int* exitCode)
{
    if (!program || !*program)
        return -1;
    char path[4096];
    // A resolved file is started by its exact path; any other name is left to the PATH search.
    bool local = plat_ResolvePath(program, path, sizeof path);
    return spawn(program, local ? path : program, local, argv, wait, exitCode);
}

int plat_SpawnProcessOut(const char* program, const char* const* argv, int output, bool wait, int* exitCode)
{
    // A negative handle must stop here, since spawn() takes it to mean no redirection and the
    // output would go to the caller's.
    if (!program || !*program || output < 0)
        return -1;
    char path[4096];
    bool local = plat_ResolvePath(program, path, sizeof path);
    return spawn(program, local ? path : program, local, argv, wait, exitCode, output);
}

int plat_SpawnSystemProcess(const char* program, const char* const* argv)
{
    // A bare name only: the search path decides, never the working folder.
    if (!program || !*program || std::strchr(program, '/'))
        return -1;
    return spawn(program, program, false, argv, false, nullptr);
}

bool plat_FindProgram(const char* program, char* out, unsigned outSize)
{
    if (!program || !*program || outSize == 0)
        return false;
    if (plat_ResolvePath(program, out, outSize))
        return true;
    // A name with a slash is a path, so PATH is not searched. It must be executable and fit out
    // with its terminator.
    if (std::strchr(program, '/')) {
        if (access(program, X_OK) != 0 || std::strlen(program) >= outSize)
            return false;
        std::snprintf(out, outSize, "%s", program);
        return true;
    }
    const char* path = std::getenv("PATH");
    if (!path)
        return false;
    // Each folder of the search path in turn; an empty entry is the working folder.
    const char* p = path;
    while (true) {
        // With PATH "/usr/bin::/opt", the program foo is tried as /usr/bin/foo, ./foo and
        // /opt/foo. For the empty entry the first print gives only "/foo", which the second
        // replaces.
        const char* end = std::strchr(p, ':');
        const size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
        char candidate[4096];
        const int w = std::snprintf(candidate, sizeof candidate, "%.*s/%s", static_cast<int>(n), n ? p : ".", program);
        if (n == 0)
            std::snprintf(candidate, sizeof candidate, "./%s", program);
        // A candidate too long for either buffer is passed over and the search goes on.
        if (w > 0 && static_cast<size_t>(w) < sizeof candidate && access(candidate, X_OK) == 0 &&
            std::strlen(candidate) < outSize) {
            std::snprintf(out, outSize, "%s", candidate);
            return true;
        }
        if (!end)
            return false;
        p = end + 1;
    }
}

long plat_StartProcess(const char* program, const char* const* argv)
{
    char path[4096];
    if (!plat_FindProgram(program, path, sizeof path)) {
        std::fprintf(stderr, "process: cannot find \"%s\"\n", program ? program : "");
        return -1;
    }
    const char* fallback[2] = {program, nullptr};
    char* const* args = const_cast<char* const*>(argv ? argv : fallback);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path, nullptr, nullptr, args, environ);
    if (rc != 0) {
        std::fprintf(stderr, "process: cannot start \"%s\": %s\n", program, std::strerror(rc));
        return -1;
    }
    return static_cast<long>(pid);
}

int plat_PollProcess(long handle, int* exitCode)
{
    // waitpid reads 0 and negative numbers as groups of children, so such a handle could collect
    // the exit of some other process.
    if (handle <= 0)
        return -1;
    int status = 0;
    pid_t r;
    while ((r = waitpid(static_cast<pid_t>(handle), &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r < 0)
        return -1;
    // With WNOHANG, 0 means the child exists but has not ended.
    if (r == 0)
        return 0;
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return 1;
}

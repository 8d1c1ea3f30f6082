#include "platform/process.h"

#include "platform/files.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace {

int spawn(const char* program, const char* use, bool exact, const char* const* argv, bool wait, int* exitCode,
          int output = -1)
{
    const char* fallback[2] = {program, nullptr};
    char* const* args = const_cast<char* const*>(argv ? argv : fallback);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    int rc = exact ? posix_spawn(&pid, use, &actions, nullptr, args, environ)
                   : posix_spawnp(&pid, use, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "process: cannot start \"%s\": %s\n", program, std::strerror(rc));
        return -1;
    }
    if (wait) {
        int status = 0;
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
    bool local = plat_ResolvePath(program, path, sizeof path);
    return spawn(program, local ? path : program, local, argv, wait, exitCode);
}

int plat_SpawnProcessOut(const char* program, const char* const* argv, int output, bool wait, int* exitCode)
{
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

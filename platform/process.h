#pragma once
// Starting outside programs (the video player, the updater, the browser).
// The program is looked up in the working folder first (case-insensitively,
// as data names are), then on the search path. Arguments are passed as they
// are, never through a shell.
#include <cstdint>

// Starts program with argv (argv[0] included, null-terminated). With wait, waits
// for it to end and stores its exit code in exitCode (when given). Result: 0
// when it was started, -1 when it could not be (a missing program is logged to
// stderr; the caller goes on as for any failed start).
int plat_SpawnProcess(const char* program, const char* const* argv, bool wait, int* exitCode);
// The same with the program's standard output sent to the open file handle
// (plat_FileCreate); the child keeps the caller's standard input and error.
int plat_SpawnProcessOut(const char* program, const char* const* argv, int output, bool wait, int* exitCode);
// Starts a program of the system, found on the search path only (never in the
// working folder, whose files are data), without waiting. program is a bare
// name. 0 when it was started, -1 when it could not be (logged to stderr).
int plat_SpawnSystemProcess(const char* program, const char* const* argv);

// Where program would be started from: the working folder (as data names
// are matched), else the first folder of the search path that holds an
// executable file of that name. true with the path in out.
bool plat_FindProgram(const char* program, char* out, unsigned outSize);
// Starts program (found as plat_FindProgram finds it) without waiting: a
// process handle (> 0), or -1 when it could not be started (logged to stderr).
long plat_StartProcess(const char* program, const char* const* argv);
// 1 when the process has ended (its exit code in exitCode, -1 when killed by
// a signal; the handle is then spent), 0 while it runs, -1 for a bad handle.
int plat_PollProcess(long handle, int* exitCode);

#include "foundation/platform/winmain.h"

#include <cstdio>

// Least entry until the start-up sequence lands: says so and ends.
int sys_Main(int argc, char** argv, bool lanOnly)
{
    std::fprintf(stderr, "swa: start-up sequence not built yet (%s variant)\n", lanOnly ? "LAN" : "full");
    return 0;
}

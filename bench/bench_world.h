#pragma once
// The start every world benchmark shares: the heap, the file manager, the sine
// table and the object pools, made once per program.
#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "world/objects/dcb.h"

// True on the first call, which makes them; false after.
inline bool bench_StartWorld()
{
    static bool done = false;
    if (done)
        return false;
    done = true;
    mem_Init();
    file_Init();
    math_InitSinTable();
    dcb_AllocPools();
    return true;
}

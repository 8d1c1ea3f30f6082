#include "foundation/platform/standin.h"
#include "terrain_fx/particles/part.h"

// STANDIN(particles1): no particle system yet; each call is only noted (part_Init reports success).
int32_t part_Init(uint32_t)
{
    standin_Note("part_Init");
    return 1;
}
void part_LoadStockEffects() { standin_Note("part_LoadStockEffects"); }
void part_BuildPages() { standin_Note("part_BuildPages"); }
void part_FreePages() { standin_Note("part_FreePages"); }
void part_ResolveTables() { standin_Note("part_ResolveTables"); }
void part_PostResetCB() { standin_Note("part_PostResetCB"); }
void part_PreResetCB() { standin_Note("part_PreResetCB"); }
void part_KillAll() { standin_Note("part_KillAll"); }
void part_Frame(uint32_t updateNumber) { standin_Note("part_Frame", static_cast<int32_t>(updateNumber)); }

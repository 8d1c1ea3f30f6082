#include "world/rounds/blast.h"

#include "foundation/platform/standin.h"

// STANDIN(rounds): no blast damages anything yet; each is noted (with its strength)
void dcb_BlastAt(dcb*, const GameVector*, int32_t strength) { standin_Note("dcb_BlastAt", strength); }
void dcb_FanBlastAt(dcb*, const GameVector*) { standin_Note("dcb_FanBlastAt"); }
void dcb_BurstAt(dcb*, const GameVector*, int32_t strength) { standin_Note("dcb_BurstAt", strength); }

// STANDIN(rounds): no death-animation tables: every death takes animation 0; the mode is noted
int32_t dcb_PickDeathAnim(dcb*, int32_t, int32_t, int32_t mode)
{
    standin_Note("dcb_PickDeathAnim", mode);
    return 0;
}

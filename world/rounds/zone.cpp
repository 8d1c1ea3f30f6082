#include "world/rounds/zone.h"

#include "foundation/platform/standin.h"

// STANDIN(rounds): no damage zones exist yet; each call is only noted.
void dcb_ClearTimedZones() { standin_Note("dcb_ClearTimedZones"); }
void dcb_ResetBlastZones() { standin_Note("dcb_ResetBlastZones"); }
void dcb_ResetFlaggedZones() { standin_Note("dcb_ResetFlaggedZones"); }
// STANDIN(rounds): no timed zones to age; the call is noted
void dcb_AgeTimedZones() { standin_Note("dcb_AgeTimedZones"); }

// STANDIN(rounds): no timed zones exist yet; the call is noted with the kind.
void dcb_AddTimedDamageZone(const GameVector*, Fixed16, int32_t, int32_t kind, dcb*, int32_t)
{
    standin_Note("dcb_AddTimedDamageZone", kind);
}

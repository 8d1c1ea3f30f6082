// What the rearming point reads and sets of the player's helicopter, over the
// helicopter's own record: the station bytes, the wings, the pilot's input mode
// and the weapons the session allows.
#include "ai/heli/heli_farp.h"

#include "ai/heli/heli.h"
#include "ai/heli/heli_state.h"
#include "foundation/text/str.h"
#include "mission/session/game.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

uint32_t heli_StationByte(const dcb* helicopter, int32_t index)
{
    const HeliState* h = heli_State(helicopter);
    return h && index >= 0 && index < HELI_STATIONS ? h->stations[index] : 0;
}

int32_t heli_WingsFitted(const dcb* helicopter)
{
    const HeliState* h = heli_State(helicopter);
    return h && (h->heliFlags & HELI_WINGS) ? 1 : 0;
}

uint8_t& heli_InputMode() { return heli_Controls.inputMode; }

HeliAllowances heli_SessionAllowances()
{
    const auto& a = game_StartSettings.allow;
    return {a[0] != 0, a[1] != 0, a[2] != 0, a[3] != 0, a[4] != 0};
}

bool heli_IsHelicopter(const dcb* o) { return o && o->itemDef && str_EqualNoCase(o->itemDef->classTag, "tlvk"); }

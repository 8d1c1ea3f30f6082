#include "ai/heli/heli.h"

#include "foundation/platform/standin.h"

// STANDIN(heli): no helicopter controls yet; the call is only noted.
void heli_LoadConfig(uint32_t) { standin_Note("heli_LoadConfig"); }
// STANDIN(heli): no helicopter weapons yet; the action functions only note the call.
int32_t tlvk_fire(Action*, WeaponState*, dcb*)
{
    standin_Note("tlvk_fire");
    return 0;
}
int32_t tlvk_fireflare(Action*, WeaponState*, dcb*)
{
    standin_Note("tlvk_fireflare");
    return 0;
}

#include "world/weapons/powerup.h"

#include "foundation/platform/standin.h"

// STANDIN(classspawn): the file is not read and no object is bound yet; each call is noted (the load reports success).
int32_t powerup_LoadDefs(const char*)
{
    standin_Note("powerup_LoadDefs");
    return 0;
}
void powerup_FreeDefs() { standin_Note("powerup_FreeDefs"); }
void powerup_BindObjects() { standin_Note("powerup_BindObjects"); }
// STANDIN(classspawn): no pickup action runs; the touch is noted.
void powerup_Touch(dcb*, dcb*) { standin_Note("powerup_Touch"); }
// STANDIN(classspawn): the powerup actions only note the call until powerups land.
int32_t powerup_pickup(Action*, WeaponState*, dcb*)
{
    standin_Note("powerup_pickup");
    return 0;
}
int32_t powerup_respawn(Action*, WeaponState*, dcb*)
{
    standin_Note("powerup_respawn");
    return 0;
}
// STANDIN(classspawn): a powerup object does nothing on its updates until powerups land.
void powerup_Think(dcb*) {}

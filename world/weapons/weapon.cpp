#include "world/weapons/weapon.h"

#include "foundation/platform/standin.h"

// Every machine must give the same value; the table does not enter it.
uint32_t weapon_TableCrc() { return 42; }

// STANDIN(weapons): the table is not read yet; each call is only noted.
void weapon_ClearDefs() { standin_Note("weapon_ClearDefs"); }
int32_t weapon_LoadDefs(const char*)
{
    standin_Note("weapon_LoadDefs");
    return 0;
}
void weapon_ResolveModelPoints() { standin_Note("weapon_ResolveModelPoints"); }

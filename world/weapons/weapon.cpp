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

// STANDIN(weapons): no definitions are read yet, so there is none to give
const WeaponDef* weapon_GetDef(int32_t) { return nullptr; }
// STANDIN(weapons): no definitions are read, so every weapon gives the same fixed value on every machine
uint32_t weapon_DefCrc(int32_t) { return 42; }
// STANDIN(weapons): weapon states do not exist yet; the calls are noted
void weapon_InitState(WeaponState*, const WeaponDef*, dcb*) { standin_Note("weapon_InitState"); }
void weapon_StepState(WeaponState*) { standin_Note("weapon_StepState"); }
void weapon_Reload(dcb*, int32_t state) { standin_Note("weapon_Reload", state); }

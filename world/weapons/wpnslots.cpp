#include "world/weapons/wpnslots.h"

#include "foundation/platform/standin.h"

void wpnslots_Clear(WeaponSlots* slots, dcb* owner)
{
    if (!slots)
        return;
    for (WeaponSlot& s : slots->slot)
        s = WeaponSlot{nullptr, owner};
}

// STANDIN(weapons): no weapon definitions to look the names up in, so the slots stay empty; the call is noted
void wpnslots_loadall(WeaponSlots*, dcb*, const uint8_t*) { standin_Note("wpnslots_loadall"); }

// STANDIN(weapons): the slots hold no weapons yet, so nothing is added, counted, filled or named; the calls are noted
WeaponSlot* wpnslots_AddWeapon(WeaponSlots*, dcb*, dcb*)
{
    standin_Note("wpnslots_AddWeapon");
    return nullptr;
}
void wpnslots_SumByAmmoClass(const WeaponSlots*, int32_t totals[WPNSLOTS_AMMO_CLASSES])
{
    for (int32_t i = 0; i < WPNSLOTS_AMMO_CLASSES; ++i)
        totals[i] = 0;
}
void wpnslots_FillAmmo(int32_t*, const WeaponSlots*, dcb*) { standin_Note("wpnslots_FillAmmo"); }
const char* wpnslots_WeaponName(const WeaponSlots*, int32_t) { return nullptr; }

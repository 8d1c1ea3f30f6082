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

#pragma once
// A player's weapon slots: 84 slots in 12 categories of 7 ranks (slot =
// category x 7 + rank), and the weapon list that crosses the network: 25 entries
// of {u8 present; 32-byte name}.
#include <cstdint>

struct dcb;

enum { WPNSLOTS_COUNT = 84, WPNLIST_ENTRIES = 25, WPNLIST_ENTRY = 33 };
// The list with the byte behind it that the list splitter also clears.
enum { WPNLIST_BYTES = WPNLIST_ENTRIES * WPNLIST_ENTRY + 1 };

// STANDIN(weapons): a slot holds only its weapon's definition and owner until the weapon states land
struct WeaponSlot {
    const void* def; // none = empty
    dcb* owner;
};
struct WeaponSlots {
    WeaponSlot slot[WPNSLOTS_COUNT];
};

// Every slot emptied, with the owner set.
void wpnslots_Clear(WeaponSlots* slots, dcb* owner);
// Fills the slots from a weapon list of WPNLIST_ENTRIES entries.
void wpnslots_loadall(WeaponSlots* slots, dcb* owner, const uint8_t* list);

enum { WPNSLOTS_AMMO_CLASSES = 21 };
// The slot the weapon that the object carries went into; none when it could not be added.
WeaponSlot* wpnslots_AddWeapon(WeaponSlots* slots, dcb* person, dcb* weaponObject);
// The carried rounds of the slots' weapons per ammunition class.
void wpnslots_SumByAmmoClass(const WeaponSlots* slots, int32_t totals[WPNSLOTS_AMMO_CLASSES]);
// Fills the owner's ammunition block for the slots' weapons.
void wpnslots_FillAmmo(int32_t* ammo, const WeaponSlots* slots, dcb* owner);
// The name of the weapon in slot 0..83, or none for an empty slot.
const char* wpnslots_WeaponName(const WeaponSlots* slots, int32_t slot);

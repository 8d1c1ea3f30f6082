#pragma once
// Weapon slots and carried ammunition: 84 slots (12 categories of 7 ranks,
// slot = category x 7 + rank), the rounds of 21 ammunition classes and ten
// shared clip counters per owner, and the arithmetic on them. An owner's
// counters are found in a fixed order: the object it uses (mount or vehicle),
// its own emplaced-weapon store, its client record on a hosting machine, else
// the local player's. Main thread only.
#include "world/weapons/weapon.h"

#include <cstdint>

struct Placement;
struct dcb;

enum {
    WPNSLOTS_COUNT = WEAPON_CATEGORIES * WEAPON_RANKS,
    WPNSLOTS_AMMO_CLASSES = WEAPON_AMMO_CLASSES,
    WPNSLOTS_CLIPS = 10,
    WPNLIST_ENTRIES = 25,
    WPNLIST_ENTRY = 33,
};
// The list with the byte behind it that the list splitter also clears.
enum { WPNLIST_BYTES = WPNLIST_ENTRIES * WPNLIST_ENTRY + 1 };

struct WeaponSlots {
    WeaponState slot[WPNSLOTS_COUNT]; // empty while def is none
};

// Every slot zeroed with the owner set and no weapon.
void wpnslots_Clear(WeaponSlots* slots, dcb* owner);
// weapon_InitState on the weapon's slot; none when that slot holds a weapon already.
WeaponState* wpnslots_InitSlot(WeaponSlots* slots, const WeaponDef* def, dcb* owner);
// Gives the weapon whose index the object carries (its weapon-index field); none
// when the index is not a weapon in use; a taken slot is returned unchanged.
WeaponState* wpnslots_AddWeapon(WeaponSlots* slots, dcb* owner, dcb* object);
// Fills the slots from a weapon list (WPNLIST_ENTRIES entries of 33 bytes).
void wpnslots_loadall(WeaponSlots* slots, dcb* owner, const uint8_t* list);
// Totals cleared, then each weapon's startRounds added to its class.
void wpnslots_SumByAmmoClass(const WeaponSlots* slots, int32_t totals[WPNSLOTS_AMMO_CLASSES]);
// Clears the ten clip counters, then reloads every weapon from the object's carried rounds.
void wpnslots_FillAmmo(int32_t* clips, WeaponSlots* slots, dcb* object);
// The name of the weapon in slot 0..83, or none for an empty slot.
const char* wpnslots_WeaponName(const WeaponSlots* slots, int32_t slot);
// The names of the weapon records 1..24 in use into a WPNLIST_ENTRIES x 33 list; the count.
int32_t weapon_ListNames(uint8_t* list);

// Carried rounds by class, resolved per owner (see the header).
int32_t weapon_GetAmmo(int32_t ammoClass, dcb* object);
int32_t weapon_GetCarried(int32_t ammoClass, dcb* object);
void weapon_TakeCarried(int32_t count, int32_t ammoClass, dcb* object);
void weapon_TakeAmmo(int32_t count, int32_t ammoClass, dcb* object);
int32_t weapon_AddAmmo(int32_t count, int32_t ammoClass, dcb* object);
int32_t weapon_SetAmmo(int32_t count, int32_t ammoClass, dcb* object);
int32_t weapon_GetClipCounter(int32_t clip, dcb* object);
void weapon_SetClipCounter(int32_t clip, dcb* object, int32_t count);

// Reloads the weapon of slot number (255: the emplaced weapon) of the object.
void weapon_Reload(dcb* object, int32_t slot);
// One loaded round used.
void weapon_UseRound(WeaponState* state, dcb* object);
// Launches a round of the ammunition that no weapon fires.
void weapon_LaunchRound(const Placement* pose, dcb* object, int32_t ammo);
// 1 when the value was changed: set to the maximum when above, then to the minimum when below.
int32_t misc_ClampRange(int32_t* value, int32_t maximum, int32_t minimum);

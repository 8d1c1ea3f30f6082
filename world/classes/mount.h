#pragma once
// Persons on mounted objects (vehicle seats, controls, emplaced guns).
#include <cstdint>

struct dcb;

// Mode 1 or 2 dismounts the person from the object.
void mount_Apply(dcb* person, dcb* object, int32_t mode);

struct WeaponState;
// An emplaced gun's own weapon and its one round store (any class or clip
// number); -1 rounds are left alone and returned.
WeaponState* ewep_GetWeaponSlot(dcb* gun);
int32_t ewep_GetRounds(dcb* gun, int32_t ammoClass);
int32_t ewep_UseRounds(int32_t count, dcb* gun);
int32_t ewep_AddRounds(dcb* gun, int32_t count);
int32_t ewep_SetRounds(dcb* gun, int32_t count);

#include "world/classes/mount.h"

#include "foundation/platform/standin.h"
#include "world/objects/dcb.h"

// STANDIN(classthink): the mount links are only undone; the mode is noted
void mount_Apply(dcb* person, dcb* object, int32_t mode)
{
    standin_Note("mount_Apply", mode);
    if (person && person->used == object)
        person->used = nullptr;
    if (object && object->user == person)
        object->user = nullptr;
}

// STANDIN(classthink): guns keep no weapon and no round store yet: no weapon, rounds -1 (not counted)
WeaponState* ewep_GetWeaponSlot(dcb*) { return nullptr; }
int32_t ewep_GetRounds(dcb*, int32_t) { return -1; }
int32_t ewep_UseRounds(int32_t, dcb*) { return -1; }
int32_t ewep_AddRounds(dcb*, int32_t) { return -1; }
int32_t ewep_SetRounds(dcb*, int32_t) { return -1; }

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

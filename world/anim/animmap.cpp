#include "world/anim/animmap.h"

#include "foundation/platform/standin.h"
#include "world/objects/dcb.h"

// STANDIN(world3): no animation maps yet; objects never get a state, so a detach only clears the field; calls are noted.
void animmap_Init() { standin_Note("animmap_Init"); }
void animmap_FreeAll() { standin_Note("animmap_FreeAll"); }
void animmap_DetachDcb(dcb* object)
{
    standin_Note("animmap_DetachDcb", dcb_Index(object));
    if (object)
        object->anim = nullptr;
}

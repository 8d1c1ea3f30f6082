#include "world/anim/animmap.h"

#include "foundation/platform/standin.h"
#include "world/objects/dcb.h"

// STANDIN(world3): no animation maps yet; objects never get a state, so a detach only clears the field; calls are
// noted.
void animmap_Init() { standin_Note("animmap_Init"); }
void animmap_FreeAll() { standin_Note("animmap_FreeAll"); }
void animmap_DetachDcb(dcb* object)
{
    standin_Note("animmap_DetachDcb", dcb_Index(object));
    if (object)
        object->anim = nullptr;
}
// STANDIN(world3): no map is read, no model prepared and no object bound; each call is noted.
int32_t animmap_Load(const char*, uint32_t, AnimState** out)
{
    standin_Note("animmap_Load");
    if (out)
        *out = nullptr;
    return 0;
}
void animmap_PrepareModel(ModelRecord*) { standin_Note("animmap_PrepareModel"); }
void animmap_AttachDcb(dcb* object) { standin_Note("animmap_AttachDcb", dcb_Index(object)); }

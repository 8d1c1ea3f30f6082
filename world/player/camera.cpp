#include "world/player/camera.h"

#include "foundation/platform/standin.h"
#include "world/objects/obj.h"

namespace {
dcb* g_target = nullptr;
} // namespace

// STANDIN(player): the camera only keeps its target; no placement, no smoothing.
void camera_ResetToPlayer()
{
    standin_Note("camera_ResetToPlayer");
    g_target = obj_Player;
}
void camera_SetTarget(dcb* object, int32_t) { g_target = object; }
dcb* camera_GetTarget() { return g_target; }
void camera_Frame() { standin_Note("camera_Frame"); }

void camera_ResetDcbHistory(dcb* object)
{
    if (!object)
        return;
    object->velocity = GameVector{};
    object->prevPos = object->pos;
}

#include "world/player/camera.h"

#include "foundation/math/fixmath.h"
#include "foundation/platform/standin.h"
#include "world/objects/dcb.h"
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

// STANDIN(player): behind and above the tracked object along its heading,
// looking slightly down; at the origin when nothing is tracked.
void camera_GetPlacement(Placement* out)
{
    *out = Placement{};
    if (!g_target)
        return;
    Fixed22 s, c;
    math_SinCos(g_target->pos.ang[0], &s, &c);
    constexpr int64_t kBack = 24 * 65536, kUp = 8 * 65536;
    out->pos.x = g_target->pos.pos.x - static_cast<Fixed16>((kBack * c) >> 22);
    out->pos.y = g_target->pos.pos.y - static_cast<Fixed16>((kBack * s) >> 22);
    out->pos.z = g_target->pos.pos.z + static_cast<Fixed16>(kUp);
    out->ang[0] = g_target->pos.ang[0];
    out->ang[1] = 0x06000000; // about 8 degrees
}

void camera_ResetDcbHistory(dcb* object)
{
    if (!object)
        return;
    object->velocity = GameVector{};
    object->prevPos = object->pos;
}

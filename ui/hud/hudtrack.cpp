/*
 * Lists up to 64 objects, each once, with a copy of its position, so a reader gets the place noted
 * at the last hud_TrackObject call even if the object has moved since.
 */
#include "ui/hud/hudtrack.h"

#include "world/objects/dcb.h"

int32_t hud_MissileWarning = 0;

namespace {
constexpr int32_t kTracked = 64;
struct Tracked {
    dcb* object;
    GameVector pos;
};
Tracked g_tracked[kTracked];
int32_t g_count = 0;
} // namespace

void hud_TrackObject(dcb* object)
{
    if (!object)
        return;
    for (int32_t i = 0; i < g_count; ++i)
        if (g_tracked[i].object == object) {
            g_tracked[i].pos = object->pos.pos;
            return;
        }
    // A full list keeps the objects it has; the frame empties it again.
    if (g_count < kTracked)
        g_tracked[g_count++] = Tracked{object, object->pos.pos};
}

int32_t hud_TrackedCount() { return g_count; }
dcb* hud_Tracked(int32_t n) { return n >= 0 && n < g_count ? g_tracked[n].object : nullptr; }

bool hud_TrackedPos(int32_t n, GameVector* out)
{
    if (n < 0 || n >= g_count || !out)
        return false;
    *out = g_tracked[n].pos;
    return true;
}

// Old entries stay in the array but fail the range checks against the count.
void hud_ClearTracked() { g_count = 0; }

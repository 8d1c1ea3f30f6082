#include "ui/hud/hudtrack.h"

#include <algorithm>

int32_t hud_MissileWarning = 0;

namespace {
constexpr int32_t kTracked = 64;
dcb* g_tracked[kTracked];
int32_t g_count = 0;
} // namespace

// STANDIN(hud): the tracked objects are only listed (a full list drops its oldest), nothing is drawn.
void hud_TrackObject(dcb* object)
{
    if (!object || std::find(g_tracked, g_tracked + g_count, object) != g_tracked + g_count)
        return;
    if (g_count == kTracked) {
        std::copy(g_tracked + 1, g_tracked + kTracked, g_tracked);
        --g_count;
    }
    g_tracked[g_count++] = object;
}

int32_t hud_TrackedCount() { return g_count; }
dcb* hud_Tracked(int32_t n) { return n >= 0 && n < g_count ? g_tracked[n] : nullptr; }
void hud_ClearTracked() { g_count = 0; }

/*
 * Keeps keyed debug markers in one file-wide list and draws them through the HUD's world-space
 * calls. Setting a marker reuses the node of its key or appends one; the per-frame update then
 * drops expired nodes, raises alpha and draws the rest in list order. The list must be initialised
 * before the first marker is set. A marker pointer is good only until that marker expires or the
 * list is cleared.
 */
#include "foundation/debug/dbgmark.h"

#include "foundation/math/fixmath.h"
#include "platform/clock.h"
#include "ui/hud/hud.h"

namespace {
DList g_markers;
} // namespace

int32_t dbgmark_Init()
{
    dlist_Init(&g_markers, sizeof(DebugMarker));
    return 1;
}

void dbgmark_Clear() { dlist_Clear(&g_markers); }

DebugMarker* dbgmark_Set(uint32_t key, uint32_t kind, uint32_t colour, const GameVector& point, uint32_t lifetime)
{
    DebugMarker* m = nullptr;
    for (DListNode* n = g_markers.head; n; n = n->next) {
        // The cast works because the links are the first member of DebugMarker.
        if (reinterpret_cast<DebugMarker*>(n)->key == key) {
            m = reinterpret_cast<DebugMarker*>(n);
            break;
        }
    }
    if (!m)
        m = static_cast<DebugMarker*>(dlist_AddTail(&g_markers));
    if (!m)
        return nullptr;
    m->kind = kind;
    m->colour = colour;
    m->key = key;
    m->a = point;
    m->b = GameVector{point.x, point.y, point.z + 0x20000};
    m->radius = 0x10000;
    m->alpha = 0.0f;
    m->alphaRate = 0.0f;
    m->expiry = lifetime ? plat_GetTickCount() + lifetime : 0;
    return m;
}

void dbgmark_MovePoint(DebugMarker* marker, const GameVector& point)
{
    if (marker)
        marker->b = point;
}

void dbgmark_Draw(const DebugMarker* m)
{
    if (!m)
        return;
    auto intensity = int32_t(m->alpha * 255.0f);
    switch (m->kind) {
    case DBGMARK_LINE:
        hud_DrawWorldLine(m->a, m->b, m->colour, intensity);
        break;
    case DBGMARK_MARKER:
        hud_DrawWorldMarker(m->a, m->b, m->colour, intensity);
        break;
    case DBGMARK_CIRCLE:
        hud_DrawWorldCircle(m->a, m->radius, m->colour, intensity);
        break;
    case DBGMARK_HEADING: {
        hud_DrawWorldCircle(m->a, m->radius, m->colour, intensity);
        Fixed22 s, c;
        math_SinCos(m->heading, &s, &c);
        // The line reaches 1.5 radii. The product needs 64 bits: radius 0x10000 gives a reach of
        // 98304, and times a cosine of 1.0 (1 << 22) that passes 32 bits before the shift brings
        // it back to 98304.
        int64_t reach = int64_t(m->radius) * 3 / 2;
        GameVector end{int32_t(m->a.x + ((c * reach) >> 22)), int32_t(m->a.y + ((s * reach) >> 22)), m->a.z};
        hud_DrawWorldLine(m->a, end, m->colour, intensity);
        break;
    }
    default:
        break;
    }
}

void dbgmark_UpdateAll()
{
    uint32_t now = plat_GetTickCount();
    DListNode* n = g_markers.head;
    while (n) {
        auto* m = reinterpret_cast<DebugMarker*>(n);
        // "Before now", by the difference, so the tick count's wrap does not matter.
        if (m->expiry != 0 && int32_t(now - m->expiry) > 0) {
            // The removal hands back the node to go on with, as the removed one must not be read
            // for its next link.
            n = static_cast<DListNode*>(dlist_Remove(&g_markers, m));
            continue;
        }
        // Without an earlier update there is no elapsed time to count. Later, 16 ms at a rate of
        // 0.001 add 0.016, drawn as intensity 4.
        if (m->lastUpdate != 0)
            m->alpha += float(now - m->lastUpdate) * m->alphaRate;
        dbgmark_Draw(m);
        m->lastUpdate = now;
        n = n->next;
    }
}

DList* dbgmark_List() { return &g_markers; }

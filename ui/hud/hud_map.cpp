#include "foundation/math/fixmath.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/gimage.h"
#include "render/draw2d/draw2d.h"
#include "ui/hud/hud.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"

#include <cmath>
#include <cstring>

namespace {

GhwScreenVertex g_tris[HUD_MAP_BATCH], g_lines[HUD_MAP_BATCH];
uint32_t g_triCount = 0, g_lineCount = 0;

// World units a map pixel spans across the spin map's half-width.
constexpr float kMapRange = 200.0f;
constexpr float kPi = 3.14159265358979f;

bool add(GhwScreenVertex* batch, uint32_t* count, const GhwScreenVertex* v, uint32_t n)
{
    if (n > HUD_MAP_BATCH)
        return false;
    // Flush before the batch would pass its 512 vertices, never after.
    if (*count + n > HUD_MAP_BATCH)
        hud_MapFlush();
    std::memcpy(batch + *count, v, n * sizeof *v);
    *count += n;
    return true;
}

GhwScreenVertex vertex(float x, float y, float z, uint32_t colour)
{
    return GhwScreenVertex{x, y, z, 1.0f, colour, 0, 0, 0, 0, 0};
}

uint32_t teamColour(uint8_t team) { return team == 1 ? 0xFF304080u : team == 2 ? 0xFF802020u : 0xFF707070u; }

} // namespace

uint32_t hud_MapTriangleCount() { return g_triCount; }
uint32_t hud_MapLineCount() { return g_lineCount; }

bool hud_MapAddTriangles(const GhwScreenVertex* v, uint32_t count) { return add(g_tris, &g_triCount, v, count); }
bool hud_MapAddLines(const GhwScreenVertex* v, uint32_t count) { return add(g_lines, &g_lineCount, v, count); }

void hud_MapFlush()
{
    if ((g_triCount || g_lineCount) && Ghw.SelectMaterial && Ghw.GetDefaultMaterial) {
        Ghw.SelectMaterial(Ghw.GetDefaultMaterial(2), 0x500000);
        if (g_triCount >= 3)
            Ghw.DrawPrimitive(4, g_tris, static_cast<int32_t>(g_triCount - g_triCount % 3));
        if (g_lineCount >= 2)
            Ghw.DrawPrimitive(2, g_lines, static_cast<int32_t>(g_lineCount & ~1u));
    }
    g_triCount = 0;
    g_lineCount = 0;
}

void hud_DrawSpinMap(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t background)
{
    const dcb* player = obj_Player;
    if (!player)
        return;
    draw2d_ScaleXY(&draw2d_Screen, &x0, &y0);
    draw2d_ScaleXY(&draw2d_Screen, &x1, &y1);
    if (x1 <= x0 || y1 <= y0)
        return;
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    int32_t inset = 2, ignore = 0;
    draw2d_ScaleXY(&draw2d_Screen, &inset, &ignore);
    const float R = (x1 - x0) * 0.5f - static_cast<float>(inset);
    if (R <= 0)
        return;
    float clip[4];
    ghw_GetClipRect(clip);
    ghw_SetClipRect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1));

    GhwScreenVertex rim[33];
    for (int32_t k = 0; k < 32; ++k) {
        const float a = static_cast<float>(k) * 2.0f * kPi / 32.0f;
        rim[k] = vertex(cx + R * std::cos(a), cy - R * std::sin(a), 0.999996f, 0);
    }
    rim[32] = rim[0];
    if (background) {
        Ghw.SelectMaterial(Ghw.GetDefaultMaterial(2), 0x600000);
        GhwScreenVertex disc[34];
        disc[0] = vertex(cx, cy, 0.999996f, 0);
        std::memcpy(disc + 1, rim, sizeof rim);
        Ghw.DrawPrimitive(6, disc, 34);
    }

    // Symbols: every object of the pools, turned with the player's heading, north ahead.
    const float heading = static_cast<float>(player->pos.ang[0] >> 16) / 65536.0f * 2.0f * kPi;
    const float c = std::cos(heading), s = std::sin(heading), scale = R / kMapRange;
    for (int32_t pool = 0; pool < 3; ++pool)
        for (int32_t i = 0; i < dcb_Pools.count[pool] && dcb_Pools.pool[pool]; ++i) {
            const dcb& o = dcb_Pools.pool[pool][i];
            if (!o.item || &o == player)
                continue;
            const float dx = static_cast<float>(o.pos.pos.x - player->pos.pos.x) / 65536.0f;
            const float dy = static_cast<float>(o.pos.pos.y - player->pos.pos.y) / 65536.0f;
            const float mx = cx + (dx * c + dy * s) * scale, my = cy - (dy * c - dx * s) * scale;
            const float half = pool == 0 ? 6.0f : 3.0f;
            if (std::fabs(mx - cx) > R + half || std::fabs(my - cy) > R + half)
                continue;
            const uint32_t colour = teamColour(o.team);
            const GhwScreenVertex q[6] = {
                vertex(mx - half, my - half, 0.5f, colour), vertex(mx + half, my - half, 0.5f, colour),
                vertex(mx + half, my + half, 0.5f, colour), vertex(mx - half, my - half, 0.5f, colour),
                vertex(mx + half, my + half, 0.5f, colour), vertex(mx - half, my + half, 0.5f, colour),
            };
            hud_MapAddTriangles(q, 6);
        }
    hud_MapFlush();

    // Rim and cross.
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(2), 0x300000);
    for (GhwScreenVertex& v : rim)
        v.diffuse = 0x80FFFFFFu;
    Ghw.DrawPrimitive(3, rim, 33);
    const GhwScreenVertex cross[4] = {vertex(cx - R, cy, 0.5f, 0x40FFFFFFu), vertex(cx + R, cy, 0.5f, 0x40FFFFFFu),
                                      vertex(cx, cy - R, 0.5f, 0x40FFFFFFu), vertex(cx, cy + R, 0.5f, 0x40FFFFFFu)};
    Ghw.DrawPrimitive(2, cross, 4);
    hud_MapFlush();
    ghw_SetClipRect(clip[0], clip[1], clip[2], clip[3]);
}

// The HUD terrain map: the quadrant colour textures drawn sector by sector
// into a screen rectangle, and the transform that places markers on it.
#include <cmath>

#include "glib2/device/ghw.h"
#include "glib2/resources/gimage.h"
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/terrain/polytrn_data.h"
#include "terrain_fx/terrain/polytrn_draw.h"

namespace {

// Draws the terrain's sectors as textured quads into a screen rectangle and converts world
// positions to the same screen space. store keeps the centre, scale and rotation in g_map, and
// toScreen applies them to both the quads and the markers. polytrn_WorldToMap and polytrn_MapScale
// therefore answer for the view last given to polytrn_SetMapView or polytrn_DrawMap.
PolytrnData& T = polytrn_data;

struct MapView {
    GameVector centre;
    int32_t cx, cy;
    float scale;
    float sine, cosine;
};
MapView g_map{{0, 0, 0}, 0, 0, 1.0f, 0.0f, 1.0f};

// 512 world units in 16.16.
constexpr int64_t kSector = int64_t(1) << 25;

void store(const GameVector* centre, const float* rect, float scale, uint32_t heading)
{
    g_map.centre = *centre;
    g_map.cx = (int32_t)((rect[0] + rect[2]) * 0.5f);
    g_map.cy = (int32_t)((rect[1] + rect[3]) * 0.5f);
    // toScreen and polytrn_MapScale divide by the scale, so zero is replaced by 1.
    g_map.scale = scale != 0.0f ? scale : 1.0f;
    // The sum wraps, which turns the heading back a quarter turn: 0x40000000 gives angle 0. The
    // top 16 bits are then scaled to radians.
    float angle = (float)((heading + 0xC0000000u) >> 16) * 9.58738e-5f;
    g_map.sine = std::sin(angle);
    g_map.cosine = std::cos(angle);
}

uint32_t sectorValue(int64_t x, int64_t y)
{
    auto fix = [](int32_t i, int32_t mask) {
        if (!mask)
            return i & 15;
        // With mask -16 an index outside 0..15 clamps, so -3 gives 0 and 20 gives 15; wrapping
        // gives 13 and 4.
        return (i & mask) ? (i < 0 ? 0 : 15) : i;
    };
    int32_t col = (int32_t)(x >> 25) - T.originX, row = (int32_t)((-y) >> 25) - T.originY;
    return T.sectors[fix(row, T.maskY)][fix(col, T.maskX)];
}

void toScreen(int64_t wx, int64_t wy, float* sx, float* sy)
{
    float x = (float)(wx - g_map.centre.x) / g_map.scale / 65536.0f;
    float y = -(float)(wy - g_map.centre.y) / g_map.scale / 65536.0f;
    *sx = g_map.cosine * x - g_map.sine * y + (float)g_map.cx;
    *sy = g_map.sine * x + g_map.cosine * y + (float)g_map.cy;
}

} // namespace

void polytrn_SetMapView(const GameVector* centre, const float* rect, float scale, uint32_t heading)
{
    store(centre, rect, scale, heading);
}

void polytrn_DrawMap(const GameVector* centre, const float* rect, float scale, uint32_t heading, int32_t blend)
{
    store(centre, rect, scale, heading);
    float w = rect[2] - rect[0], h = rect[3] - rect[1];
    // 0.8 of the diagonal exceeds the half diagonal, so the rectangle stays covered at any
    // heading. For 300 x 400 pixels at scale 2 this is 800 units.
    int64_t R = (int64_t)(std::sqrt(w * w + h * h) * 0.8f * g_map.scale * 65536.0f);
    ghw_SetClipRect(rect[0], rect[1], rect[2], rect[3]);
    const PolytrnMaterials& m = polytrn_GetMaterials();
    // Division truncates toward zero, so negatives are rounded separately: -1 gives -kSector, not
    // 0.
    auto floorTo = [](int64_t v) { return v >= 0 ? v / kSector * kSector : -((-v + kSector - 1) / kSector) * kSector; };
    int64_t xa = floorTo(centre->x - R), xb = floorTo(centre->x + R + kSector - 1);
    int64_t ya = floorTo(centre->y - R), yb = floorTo(centre->y + R + kSector - 1);
    if (xb == xa)
        xb += kSector;
    if (yb == ya)
        yb += kSector;
    // The loop is bounded: at most 64 sectors a side are ever looked at.
    for (int64_t y0 = ya, ny = 0; y0 < yb && ny < 64; y0 += kSector, ++ny)
        for (int64_t x0 = xa, nx = 0; x0 < xb && nx < 64; x0 += kSector, ++nx) {
            int64_t x1 = x0 + kSector, y1 = y0 + kSector;
            // Looked up at the sector's centre, because negating y on an edge would land in the
            // neighbouring row.
            uint32_t v = sectorValue(x0 + kSector / 2, y0 + kSector / 2);
            int q = v >= 1 && v <= 4 ? (int)v - 1 : 0;
            // Other values keep all corners at texture coordinate 0, giving the quad one flat
            // colour.
            bool none = v < 1 || v > 4;
            GhwScreenVertex vx[32];
            const int64_t cx[4] = {x0, x1, x1, x0}, cy[4] = {y0, y0, y1, y1};
            const float tu[4] = {0, 1, 1, 0}, tv[4] = {1, 1, 0, 0};
            for (int k = 0; k < 4; ++k) {
                float sx, sy;
                toScreen(cx[k], cy[k], &sx, &sy);
                float u = none ? 0.0f : tu[k], t = none ? 0.0f : tv[k];
                vx[k] = GhwScreenVertex{sx, sy, 0.5f, 1.0f, 0xD0606060u, 0xFF000000u, u, t, u, t};
            }
            if (m.mapQuadrant[q])
                Ghw.SelectMaterial(m.mapQuadrant[q], blend ? 0x500000 : 0x700000);
            const uint16_t tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (const auto& tri : tris) {
                // Reset for each triangle, as clipping receives it by pointer and the draw call
                // uses the result.
                int32_t count = 4;
                uint16_t out[8];
                int32_t n = ghw_ClipTriangle(vx, &count, tri, out, 4);
                if (n >= 3)
                    Ghw.DrawIndexedPrimitive(GPU_PT_TRIANGLEFAN, vx, count, out, n);
            }
        }
}

void polytrn_WorldToMap(float* out, const GameVector* world)
{
    toScreen(world->x, world->y, &out[0], &out[1]);
    out[2] = 0.0f;
}

float polytrn_MapScale(Fixed16 distance) { return (float)distance / g_map.scale / 65536.0f; }

/*
 * Draws the HUD's two maps: one that turns with the player, framed by a circular rim, and one with
 * north up. Both save the clip rectangle, let polytrn_DrawMap draw the terrain and set up the
 * world-to-map transform, then place the objects of dcb_Pools with it, so no object may be drawn
 * before the terrain. Symbols go to the device at once, while building footprints are clipped here
 * and gathered in two shared batches until hud_MapFlush. The pulse and brighten helpers shared
 * with other HUD modules are here too.
 */
#include "ai/heli/farp.h"
#include "foundation/math/fixmath.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/gimage.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "net/client.h"
#include "render/draw2d/draw2d.h"
#include "render/draw2d/font.h"
#include "render/models/model.h"
#include "render/models/model_file.h"
#include "terrain_fx/terrain/polytrn_draw.h"
#include "ui/hud/hud.h"
#include "ui/hud/hud_internal.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/weapons/charattr.h"
#include <algorithm>

#include <cmath>
#include <cstring>

namespace {

// The counts are vertices, not triangles or lines. A flush empties both batches, whichever one ran
// full.
GhwScreenVertex g_tris[HUD_MAP_BATCH], g_lines[HUD_MAP_BATCH];
uint32_t g_triCount = 0, g_lineCount = 0;

// The radar zoom the map opens with: the spin map spans 200 units across its radius.
constexpr float kRadarZoom = 160000.0f;
constexpr float kPi = 3.14159265358979f;

// Copies the vertices into the batch. A run too long for an empty batch is refused and nothing is
// queued; with 510 of 512 used, three more trigger a flush and land at the start.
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

// hud_MapDrawObject compares against these exact team colours to choose a blink timer, so a change
// here must be made there too.
uint32_t buildingColour(uint8_t team) { return team == 1 ? 0xFF304080u : team == 2 ? 0xFF802020u : 0xFF707070u; }
uint32_t spawnColour(uint8_t team)
{
    return team == 1 ? 0xFF304080u : team == 2 ? 0xFF802020u : team == 0 ? 0xFF208020u : 0xFF707070u;
}
uint32_t letterColour(uint8_t team) { return team == 1 ? 0xFF4040FFu : team == 2 ? 0xFFFF4040u : 0xFFA0A0A0u; }

// Halves the three colour channels and keeps alpha. The mask drops the bit that a channel would
// shift into its neighbour: 0xFF808000 becomes 0xFF404000.
uint32_t halved(uint32_t c) { return (c & 0xFF000000u) | ((c >> 1) & 0x007F7F7Fu); }

// Hidden while bit 4 of a running timer is set: the opposite phase of the HUD elements.
bool mapTimerHides(int32_t index) { return (hud_BlinkTimers[index] & 16) != 0; }

float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// The map pixels of a world distance.
float mapPixels(float units) { return polytrn_MapScale(static_cast<Fixed16>(units * 65536.0f)); }

// The symbol quad: half-sizes hx, hy turned by the heading around (x, y), corners clockwise from top-left.
void symbolQuad(float x, float y, float hx, float hy, BinAngle heading, float* q)
{
    // A full turn is 2^32 and the upper 16 bits are used: 0x40000000 gives 0.25 of a turn.
    const float a = static_cast<float>(heading >> 16) / 65536.0f * 2.0f * kPi;
    const float c = std::cos(a), s = std::sin(a);
    const float corner[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    for (int32_t k = 0; k < 4; ++k) {
        // Screen y points down, so a positive angle turns clockwise: at a quarter turn the
        // top-left corner of a square ends up top-right.
        q[k * 2] = x + corner[k][0] * c - corner[k][1] * s;
        q[k * 2 + 1] = y + corner[k][0] * s + corner[k][1] * c;
    }
}

dcb* currentTarget() { return hud_Target.target; }

// ---- footprints: the solid occluders of a building's model seen from above

constexpr int32_t kFootPoints = 256; // an edge code names its points in a byte
constexpr int32_t kFootEdges = 384;

struct Footprint {
    const dcb* object;
    float x0, y0, x1, y1; // the extent on the map, pixels
};
Footprint g_foot{};

bool solid(const Occluder& o) { return (o.kind == 0 || o.kind == 1) && o.points && o.faces && o.planes; }

// A face counts when it looks up: the roof that the map shows. A closed occluder's every edge
// is shared by two faces, so its outline comes only from the faces of one side.
bool facesUp(const Occluder& o, const OccluderFace& f) { return o.planes[f.plane][1] > 0.5f; }

// The face's corners in order: the start of each of its three edges.
int32_t corner(uint16_t edge) { return (edge & 0x8000u) ? (edge >> 8) & 0x7F : edge & 0xFF; }

// The occluder point (model space, Direct3D axes) on the map set up last.
void pointOnMap(const GameMatrix& world, const float* p, float* out)
{
    // Swaps the axes on the way to 16.16 fixed point: model (1, 2, 3) becomes game x 3, y -1, z 2.
    const GameVector local{static_cast<int32_t>(std::lround(p[2] * 65536.0f)),
                           static_cast<int32_t>(std::lround(-p[0] * 65536.0f)),
                           static_cast<int32_t>(std::lround(p[1] * 65536.0f))};
    GameVector at{};
    math_TransformVector(&world, &local, &at);
    float m[3];
    polytrn_WorldToMap(m, &at);
    out[0] = m[0];
    out[1] = m[1];
}

// The building's footprint extent on the map; false when its model has no upward face of a solid
// occluder (no footprint data).
bool projectFootprint(const dcb* object, const ModelRecord* model)
{
    g_foot = Footprint{};
    if (!model || !model->header.occluders)
        return false;
    GameMatrix world{};
    dcb_BuildMatrix(&world, object);
    bool any = false;
    for (int32_t i = 0; i < model->header.occluderCount; ++i) {
        const Occluder& o = model->header.occluders[i];
        if (!solid(o))
            continue;
        for (int32_t f = 0; f < o.faceCount; ++f) {
            // The test is on the plane's y, the model's up axis; for a unit normal, above 0.5
            // means a face tilted less than 60 degrees from level.
            if (!facesUp(o, o.faces[f]))
                continue;
            for (uint16_t e : o.faces[f].edge) {
                float m[2];
                // Bit 15 of an edge code means the edge runs backwards, so its start is the other
                // point: 0x0305 starts at 5, 0x8305 at 3.
                pointOnMap(world, o.points[corner(e)], m);
                if (!any) {
                    // The first point seeds both ends of the extent; starting from zeros would
                    // stretch it to the screen's corner.
                    g_foot = Footprint{object, m[0], m[1], m[0], m[1]};
                    any = true;
                }
                g_foot.x0 = std::min(g_foot.x0, m[0]);
                g_foot.y0 = std::min(g_foot.y0, m[1]);
                g_foot.x1 = std::max(g_foot.x1, m[0]);
                g_foot.y1 = std::max(g_foot.y1, m[1]);
            }
        }
    }
    return any;
}

uint32_t footprintColour(uint8_t team) { return team == 1 ? 0xFF4040FFu : team == 2 ? 0xFFFF4040u : 0xFFA0A0A0u; }

GhwScreenVertex footVertex(const float* m, uint32_t colour)
{
    return GhwScreenVertex{m[0], m[1], 0.5f, 0.5f, colour, 0, 0, 0, 0, 0};
}

// The batches draw unclipped: a footprint is cut to the map's clip rectangle here.
void addClippedTriangle(const GhwScreenVertex* tri)
{
    // A triangle cut by four sides gains at most two points per side, 3 + 4 * 2 = 11, and is left
    // with at most 7 corners, which fan can hold.
    GhwScreenVertex v[11] = {tri[0], tri[1], tri[2]};
    int32_t count = 3;
    const uint16_t idx[3] = {0, 1, 2};
    uint16_t fan[8];
    const int32_t n = ghw_ClipTriangle(v, &count, idx, fan, 3);
    // Splits the clipped shape from its first corner: 5 corners give 3 triangles, and fewer than 3
    // draw nothing.
    for (int32_t k = 1; k + 1 < n; ++k) {
        const GhwScreenVertex t[3] = {v[fan[0]], v[fan[k]], v[fan[k + 1]]};
        hud_MapAddTriangles(t, 3);
    }
}

void addClippedLine(GhwScreenVertex a, GhwScreenVertex b)
{
    float clip[4];
    ghw_GetClipRect(clip);
    // Liang-Barsky against the rectangle.
    const float dx = b.x - a.x, dy = b.y - a.y;
    float t0 = 0.0f, t1 = 1.0f;
    const float p[4] = {-dx, dx, -dy, dy}, q[4] = {a.x - clip[0], clip[2] - a.x, a.y - clip[1], clip[3] - a.y};
    for (int32_t i = 0; i < 4; ++i) {
        // Parallel to this side: the line is either wholly outside it or not limited by it, and
        // the division below would be by zero.
        if (p[i] == 0.0f) {
            if (q[i] < 0.0f)
                return;
            continue;
        }
        const float r = q[i] / p[i];
        // A negative p enters the rectangle and raises t0, a positive one leaves it and lowers t1.
        // With x from -50 to 150 and sides at 0 and 100, t runs from 0.25 to 0.75, which keeps x 0
        // to 100.
        if (p[i] < 0.0f)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return;
    }
    const GhwScreenVertex from = a;
    a.x = from.x + dx * t0;
    a.y = from.y + dy * t0;
    b.x = from.x + dx * t1;
    b.y = from.y + dy * t1;
    const GhwScreenVertex line[2] = {a, b};
    hud_MapAddLines(line, 2);
}

} // namespace

int32_t hud_FramePulse()
{
    // Repeats after 64 frames: counter 8 gives 0, 40 gives the peak of 32 and 41 already 30. Below
    // 8 the unsigned subtraction wraps and the mask still gives the right phase: 7 gives 63,
    // folded to 0.
    const int32_t b = static_cast<int32_t>((ghw_GetFrameCounter() - 8u) & 63u);
    return b > 32 ? 63 - b : b;
}

// b must stay within 0 to 32, the range of hud_FramePulse; above it a channel would spill into its
// neighbour. A channel of 64 with b at 16 becomes 64 + 191 * 16 / 32 = 159, and b at 32 gives 255.
uint32_t hud_Brighten(uint32_t colour, int32_t b)
{
    uint32_t out = colour & 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t c = static_cast<int32_t>((colour >> shift) & 0xFFu);
        out |= static_cast<uint32_t>(c + (255 - c) * b / 32) << shift;
    }
    return out;
}

// Counts queued vertices: one triangle gives 3.
uint32_t hud_MapTriangleCount() { return g_triCount; }
uint32_t hud_MapLineCount() { return g_lineCount; }

bool hud_MapAddTriangles(const GhwScreenVertex* v, uint32_t count) { return add(g_tris, &g_triCount, v, count); }
bool hud_MapAddLines(const GhwScreenVertex* v, uint32_t count) { return add(g_lines, &g_lineCount, v, count); }

void hud_MapFlush()
{
    // With nothing queued or without the device functions, drawing is skipped, but the counts are
    // still cleared below.
    if ((g_triCount || g_lineCount) && Ghw.SelectMaterial && Ghw.GetDefaultMaterial) {
        Ghw.SelectMaterial(Ghw.GetDefaultMaterial(2), 0x500000);
        // Incomplete primitives at the end are cut off, 7 vertices to 6 here and 5 to 4 for the
        // lines, which come second so that outlines are drawn after the fills.
        if (g_triCount >= 3)
            Ghw.DrawPrimitive(4, g_tris, static_cast<int32_t>(g_triCount - g_triCount % 3));
        if (g_lineCount >= 2)
            Ghw.DrawPrimitive(2, g_lines, static_cast<int32_t>(g_lineCount & ~1u));
    }
    g_triCount = 0;
    g_lineCount = 0;
}

// Scales the given corners to the screen, then draws from the bottom up: terrain, objects, current
// target, waypoint arrow, rim and cross.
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
    // Saved for the caller; the early returns above come before the change and so have nothing to
    // restore.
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

    // The terrain under the symbols, turned with the player's heading.
    const float rect[4] = {static_cast<float>(x0 + inset), static_cast<float>(y0 + inset),
                           static_cast<float>(x1 - inset), static_cast<float>(y1 - inset)};
    // World units per pixel, 400 divided by the width: a map 200 pixels wide gets 2, so 100 pixels
    // of radius span 200 units.
    const float scale = kRadarZoom / (static_cast<float>(x1 - x0) * 400.0f);
    polytrn_DrawMap(&player->pos.pos, rect, scale, player->pos.ang[0], 1);
    ghw_SetClipRect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1));
    const int32_t pix[4] = {x0, y0, x1, y1};
    if (hud_SymbolSheet) {
        dcb* target = currentTarget();
        for (int32_t pool = 2; pool >= 1; --pool)
            for (int32_t i = 0; i < dcb_Pools.count[pool] && dcb_Pools.pool[pool]; ++i) {
                dcb* o = &dcb_Pools.pool[pool][i];
                // The target is held back here and in the player loop, to be drawn last.
                if (o->item && o != target)
                    hud_MapDrawObject(o, pix, player->pos.ang[0] - o->pos.ang[0]);
            }
        // Sends the queued footprints now, so that the player symbols, which are drawn at once,
        // come after them.
        hud_MapFlush();
        for (int32_t i = 0; i < dcb_Pools.count[0] && dcb_Pools.pool[0]; ++i) {
            dcb* o = &dcb_Pools.pool[0][i];
            if (o->item && o != target && (o->flags & DCB_NETPLAYER))
                hud_MapDrawObject(o, pix, player->pos.ang[0] - o->pos.ang[0]);
        }
        if (target)
            hud_MapDrawObject(target, pix, player->pos.ang[0] - target->pos.ang[0]);
    }

    // The arrow to the next waypoint, on the rim; the heading is the map's own.
    if (hud_SymbolSheet && hud_TimerAllows(5) && hud_Target.waypoint) {
        int32_t size = 10;
        draw2d_ScaleXY(&draw2d_Screen, &size, &ignore);
        // Worked out in double, as the difference of two far-apart fixed-point positions could
        // overflow 32 bits.
        const double dx = static_cast<double>(hud_Target.waypointX) - player->pos.pos.x,
                     dy = static_cast<double>(player->pos.pos.y) - hud_Target.waypointY;
        const double turn = std::atan2(dx, dy) / (2.0 * 3.14159265358979) * 4294967296.0;
        // Passing through 64 bits lets a negative angle wrap into the full circle. A waypoint dead
        // ahead comes out as 0x40000000, a quarter turn, which the next lines place at the top of
        // the rim.
        const BinAngle bearing = static_cast<BinAngle>(static_cast<int64_t>(std::llround(turn))) - player->pos.ang[0];
        const float a = static_cast<float>(bearing) / 4294967296.0f * 2.0f * kPi, d = R - static_cast<float>(size);
        float q[8];
        symbolQuad(cx + std::cos(a) * d, cy - std::sin(a) * d, static_cast<float>(size), static_cast<float>(size),
                   bearing, q);
        Ghw.SetDrawDepth(0.5f);
        ghw_DrawImageClipped(hud_SymbolSheet, q, 0xFF00FF00u, 7);
    }

    // Rim and cross.
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(2), 0x300000);
    // The rim lies over the terrain and the symbols, with the cross.
    for (GhwScreenVertex& v : rim) {
        v.diffuse = 0x80FFFFFFu;
        v.z = 0.5f;
    }
    Ghw.DrawPrimitive(3, rim, 33);
    const GhwScreenVertex cross[4] = {vertex(cx - R, cy, 0.5f, 0x40FFFFFFu), vertex(cx + R, cy, 0.5f, 0x40FFFFFFu),
                                      vertex(cx, cy - R, 0.5f, 0x40FFFFFFu), vertex(cx, cy + R, 0.5f, 0x40FFFFFFu)};
    Ghw.DrawPrimitive(2, cross, 4);
    hud_MapFlush();
    ghw_SetClipRect(clip[0], clip[1], clip[2], clip[3]);
}

// Draws one object as a symbol or, for a building with roof data, as its footprint. The map must
// be set up first; rect is in screen pixels and heading is relative to the map's own turn.
void hud_MapDrawObject(dcb* object, const int32_t* rect, BinAngle heading)
{
    const ItemDef* type = object ? object->itemDef : nullptr;
    if (!type || !hud_SymbolSheet)
        return;
    GameVector centre{};
    dcb_GetBoundCentre(&centre, object);
    float at[3];
    polytrn_WorldToMap(at, &centre);
    const float x = at[0], y = at[1];
    if (x < rect[0] - 100 || x > rect[2] + 100 || y < rect[1] - 100 || y > rect[3] + 100)
        return;
    float hx = 0, hy = 0;
    int32_t kind = 0;
    uint32_t colour = 0;
    bool footprint = false;
    switch (type->type) {
    case ITEM_BUILDING: {
        // Half the model's box across (its sideways axis, which the symbol's turn lays along the
        // quad's first side) and deep; a model without one stands in with its bounding radius.
        const ModelRecord* model = dcb_GetModel(object);
        const CollisionPart* c = model ? model->header.collision : nullptr;
        const float r = static_cast<float>(object->boundRadius) / 65536.0f;
        // The box is in 16.16, so dividing by 131072 gives half the side: 20 units across give 10.
        // The 64-bit subtraction cannot overflow.
        const float w = c ? static_cast<float>(int64_t{c->box[3]} - c->box[2]) / 131072.0f : r,
                    d = c ? static_cast<float>(int64_t{c->box[1]} - c->box[0]) / 131072.0f : r;
        hx = std::max(3.0f, mapPixels(w));
        hy = std::max(3.0f, mapPixels(d));
        colour = buildingColour(object->team);
        footprint = projectFootprint(object, model);
        break;
    }
    case ITEM_PERSON:
        hx = hy = clampf(mapPixels(0.5f), 6.0f, 32.0f);
        kind = 3;
        colour = buildingColour(object->team);
        if (object == obj_Player && (object->flags & DCB_DEAD) && (ghw_GetFrameCounter() & 16))
            colour = halved(colour);
        break;
    case ITEM_DECORATION:
        if (!farp_IsFarp(object))
            return; // of the decorations only rearming pads are shown
        hx = hy = clampf(mapPixels(12.0f), 6.0f, 32.0f);
        kind = 5;
        colour = 0xFF808000u;
        break;
    default:
        if ((type->unitType >= 1 && type->unitType <= 8) || !(type->attrib & ATTR_SPAWNPOINT))
            return;
        hx = hy = clampf(mapPixels(16.0f), 3.0f, 32.0f);
        colour = spawnColour(object->team);
        if (ghw_GetFrameCounter() & 32)
            colour = halved(colour);
        break;
    }
    // The timers go by symbol kind and by colour, and one in its hidden phase is enough: a team 1
    // building vanishes with timer 11 or 12.
    const bool hidden = (kind == 5 && mapTimerHides(15)) || (colour == 0xFF304080u && mapTimerHides(12)) ||
        (colour == 0xFF802020u && mapTimerHides(13)) || (kind == 3 && mapTimerHides(10)) ||
        (kind == 0 && mapTimerHides(11));
    // The footprint, where it touches the map, stands in for the building's symbol and blinks as it would.
    if (footprint && g_foot.x1 >= rect[0] && g_foot.x0 <= rect[2] && g_foot.y1 >= rect[1] && g_foot.y0 <= rect[3]) {
        if (!hidden)
            hud_MapDrawFootprint(object);
        // Returns while blinked off too, otherwise the symbol would show in the footprint's place.
        return;
    }
    if (x + hx < rect[0] || x - hx > rect[2] || y + hy < rect[1] || y - hy > rect[3])
        return;
    if (hidden)
        return;
    float q[8];
    symbolQuad(x, y, hx, hy, heading, q);
    Ghw.SetDrawDepth(0.5f);
    ghw_DrawImageClipped(hud_SymbolSheet, q, colour, kind);
    if (object == currentTarget())
        ghw_DrawImageClipped(hud_SymbolSheet, q, (game_StartSettings.updateNumber & 32) ? 0xFF408040u : 0x80002000u, 6);
}

// Fills the upward faces of solid occluders and draws the outline around them. Triangles and lines
// are queued, so they reach the screen with a later flush.
void hud_MapDrawFootprint(const dcb* object)
{
    const ModelRecord* model = object ? dcb_GetModel(object) : nullptr;
    if (!model || !model->header.occluders)
        return;
    GameMatrix world{};
    dcb_BuildMatrix(&world, object);
    const uint32_t fill = footprintColour(object->team);
    static float points[kFootPoints][2];
    static uint16_t edges[kFootEdges];
    for (int32_t i = 0; i < model->header.occluderCount; ++i) {
        const Occluder& o = model->header.occluders[i];
        if (!solid(o))
            continue;
        const int32_t pointCount = std::min(o.pointCount, kFootPoints);
        for (int32_t k = 0; k < pointCount; ++k)
            pointOnMap(world, o.points[k], points[k]);
        // Holds the edges met an odd number of times. A square roof of two triangles brings in six
        // edges; the diagonal comes twice and drops out, leaving four for the outline.
        int32_t edgeCount = 0;
        for (int32_t f = 0; f < o.faceCount; ++f) {
            const OccluderFace& face = o.faces[f];
            if (!facesUp(o, face))
                continue;
            const GhwScreenVertex tri[3] = {footVertex(points[corner(face.edge[0])], fill),
                                            footVertex(points[corner(face.edge[1])], fill),
                                            footVertex(points[corner(face.edge[2])], fill)};
            addClippedTriangle(tri);
            // An edge met a second time lies between two faces: it leaves the outline again.
            for (uint16_t e : face.edge) {
                // Drops the direction bit, so that an edge matches itself walked the other way:
                // 0x8305 and 0x0305 are the same.
                const uint16_t id = e & 0x7FFFu;
                int32_t at = 0;
                while (at < edgeCount && edges[at] != id)
                    ++at;
                if (at < edgeCount)
                    edges[at] = edges[--edgeCount];
                else if (edgeCount < kFootEdges)
                    edges[edgeCount++] = id;
            }
        }
        for (int32_t k = 0; k < edgeCount; ++k) {
            addClippedLine(footVertex(points[edges[k] & 0xFF], 0x80000000u),
                           footVertex(points[(edges[k] >> 8) & 0x7F], 0x80000000u));
        }
    }
}

// The arguments are opposite corners of a world rectangle in 16.16, in either order, since just
// their middle and distance are used.
void hud_DrawMovingMap(Fixed16 wx0, Fixed16 wy0, Fixed16 wx1, Fixed16 wy1)
{
    const dcb* player = obj_Player;
    int32_t x0 = 272, y0 = 144, x1 = 752, y1 = 624, cellW = 12, cellH = 20;
    draw2d_ScaleXY(&draw2d_Screen, &x0, &y0);
    draw2d_ScaleXY(&draw2d_Screen, &x1, &y1);
    draw2d_ScaleXY(&draw2d_Screen, &cellW, &cellH);
    if (x1 <= x0 || y1 <= y0)
        return;
    float clip[4];
    ghw_GetClipRect(clip);
    // North up, centred on the middle of the world rectangle at the player's height.
    const GameVector centre{static_cast<int32_t>((int64_t{wx0} + wx1) / 2),
                            static_cast<int32_t>((int64_t{wy0} + wy1) / 2), player ? player->pos.pos.z : 0};
    const float worldW = std::fabs(static_cast<float>(int64_t{wx1} - wx0)) / 65536.0f;
    const float worldH = std::fabs(static_cast<float>(int64_t{wy1} - wy0)) / 65536.0f;
    // World units per pixel: the longer side fitted to the map's height with a fifth added as
    // margin. 400 by 200 units on 480 pixels gives 1.0. The minimum of 10 units keeps an empty
    // rectangle from giving a scale of 0.
    const float scale = std::max({10.0f, worldW, worldH}) / static_cast<float>(y1 - y0) * 1.2f;
    const float rect[4] = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                           static_cast<float>(y1)};
    polytrn_DrawMap(&centre, rect, scale, 0x40000000u, 0); // unturned: north up
    ghw_SetClipRect(rect[0], rect[1], rect[2], rect[3]);
    const int32_t pix[4] = {x0, y0, x1, y1};
    const FontRecord* font = &game_Fonts[0];
    const int32_t respawn = client_GetPspRespawnTimer();
    char letter = 'A';
    for (int32_t pool : {2, 1})
        for (int32_t i = 0; i < dcb_Pools.count[pool] && dcb_Pools.pool[pool]; ++i) {
            dcb* o = &dcb_Pools.pool[pool][i];
            if (!o->item || !o->itemDef)
                continue;
            const bool spawn = (o->itemDef->attrib & ATTR_SPAWNPOINT) != 0;
            if (!spawn) {
                if (pool == 2 && o->itemDef->type == ITEM_BUILDING)
                    hud_MapDrawObject(o, pix, 0x40000000u - o->pos.ang[0]);
                continue;
            }
            // Up on this map is heading 0x40000000, so an object facing north gets a turn of 0.
            hud_MapDrawObject(o, pix, 0x40000000u - o->pos.ang[0]);
            GameVector at{};
            dcb_GetBoundCentre(&at, o);
            float m[3];
            polytrn_WorldToMap(m, &at);
            uint32_t colour = letterColour(o->team);
            const bool mine = player && o->team == player->team;
            char text[16];
            if (mine && respawn > 0)
                std::snprintf(text, sizeof text, "%ld", static_cast<long>(respawn));
            else
                std::snprintf(text, sizeof text, "%c", letter);
            if (mine && respawn <= 0)
                colour = hud_Brighten(colour, hud_FramePulse());
            font_DrawCentered(font, static_cast<int32_t>(m[0]), static_cast<int32_t>(m[1]) - cellH / 2, text, colour,
                              0);
            // Advances for a spawn point that shows the respawn counter too, so the other letters
            // stay put. After Z, further ones are Z as well.
            if (letter < 'Z')
                ++letter;
        }
    hud_MapFlush();
    for (int32_t i = 0; i < dcb_Pools.count[0] && dcb_Pools.pool[0]; ++i) {
        dcb* o = &dcb_Pools.pool[0][i];
        if (!o->item || !o->itemDef || !((o->flags & DCB_NETPLAYER) || o == player))
            continue;
        // A living character with attribute 8 gets the cross; a dead one falls back to the
        // ordinary symbol.
        if (!(o->flags & DCB_DEAD) && charattr_HasAttribute(o->charClass, 8)) {
            GameVector at{};
            dcb_GetBoundCentre(&at, o);
            float m[3];
            polytrn_WorldToMap(m, &at);
            // An 8-pixel box around the point, not scaled with the screen: 100 gives 96 to 104.
            hud_DrawMedicCross(static_cast<int32_t>(m[0] - 3.5f), static_cast<int32_t>(m[1] - 3.5f),
                               static_cast<int32_t>(m[0] + 4.5f), static_cast<int32_t>(m[1] + 4.5f), 0);
        } else {
            hud_MapDrawObject(o, pix, 0x40000000u - o->pos.ang[0]);
        }
    }
    hud_MapFlush();
    ghw_SetClipRect(clip[0], clip[1], clip[2], clip[3]);
}

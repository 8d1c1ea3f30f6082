/*
 * Draws the command map tab and handles the mouse on it. cmap_MakeTransform turns a world centre
 * and a zoom into a CmapTransform, and drawing and input both build theirs through tabTransform,
 * so a click lands on what was drawn. cmap_DrawMap paints picture, grid and icons, noting the
 * icons in g_icons, which cmap_NearestIcon searches when cmap_MapTabInput gets a click. That list
 * belongs to the latest draw, so a map must have been drawn before picking can find anything. The
 * buttons change cmap_View, cmap_State and the zoom, which the next draw reads back.
 */
#include "audio/sound.h"
#include "foundation/input/mouse.h"
#include "glib2/device/ghw.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "render/draw2d/draw2d.h"
#include "render/draw2d/font.h"
#include "ui/cmap/cmap.h"
#include "ui/hud/overlay.h"
#include "ui/input/input.h"
#include "ui/input/msg.h"
#include "world/objects/bms.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/player/player.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The map's rectangle on the virtual screen: (48, 200) to (640, 656), so that the
// buttons at y 668 lie below it and the selection panel at x 684 beside it.
constexpr int32_t kMapX = 48, kMapY = 200, kMapW = 640 - 48, kMapH = 656 - 200;
constexpr uint32_t kMapTint = 0xFF7F7F7Fu;
constexpr int32_t kWaypointItem = 0x17C9, kWaypointItem2 = 0x1775;

// Position in screen pixels, with a borrowed pointer to the object. Entries are good only until
// the next cmap_DrawMap, which starts the list again.
struct DrawnIcon {
    int32_t x, y;
    dcb* object;
};
DrawnIcon g_icons[CMAP_ICONS];
int32_t g_iconCount = 0;
dcb* g_selectedIcon = nullptr; // the selected object's icon of the last draw

uint32_t opaque(uint32_t c) { return 0xFF000000u | c; }

// Decides both how a pool 4 object is drawn and whether the player may drag or rename it. A null
// object or one without an item definition is no waypoint.
bool isWaypoint(const dcb* o)
{
    const ItemDef* d = o ? o->itemDef : nullptr;
    if (!d)
        return false;
    return d->type == 7 || d->id == kWaypointItem || d->id == kWaypointItem2 || d->id == 0x178A || d->id == 0x178B ||
        d->id == 0x178C || d->id == 0x17CC || d->id == 0x17CD;
}

bool isBase(const dcb* o)
{
    return o && o->itemDef && (o->itemDef->id == 0xFFB || o->itemDef->id == 0xFFD || o->itemDef->id == 0xFFF);
}

// Teams 0 to 2 follow the HUD palette, so they change with it; 3 and 4 are fixed, and any other
// number falls back to the orange that also marks the player.
uint32_t teamColour(int32_t team)
{
    switch (team) {
    case 0:
        return game_HudPalette[2];
    case 1:
        return game_HudPalette[3];
    case 2:
        return game_HudPalette[4];
    case 3:
        return 0xFFFFFF00u;
    case 4:
        return 0xFFFF027Fu;
    default:
        return 0xFFFF8000u;
    }
}

// Whether the mask admits the object, and its colour when the caller gives none.
bool admitted(const dcb* o, uint32_t mask, uint32_t* colour)
{
    // One matching mask bit is enough. The tests are independent, so an object in pool 0 whose
    // type is ITEM_VEHICLE passes with either 0x2 or 0x4.
    const ItemDef* d = o->itemDef;
    if (!d)
        return false;
    const int32_t pool = dcb_PoolOf(o);
    bool ok = false;
    if ((mask & 0x1) && (d->type == ITEM_BUILDING || d->type == ITEM_DECORATION))
        ok = true;
    if ((mask & 0x2) && d->type == ITEM_VEHICLE)
        ok = true;
    if ((mask & 0x4) && pool == 0)
        ok = true;
    if ((mask & 0x8) && isWaypoint(o))
        ok = true;
    if ((mask & 0x10) && isBase(o))
        ok = true;
    if (!ok)
        return false;
    // With 0x100 set, the colour is left as the caller initialised it.
    if (mask & 0x100)
        return true;
    // People are coloured by whether they share the player's team, not by team number. While there
    // is no player, everyone gets the colour of the other side.
    if (d->type == ITEM_PERSON) {
        if (o == obj_Player)
            *colour = 0xFFFF8000u;
        else
            *colour = obj_Player && o->team == obj_Player->team ? game_HudPalette[2] : game_HudPalette[4];
    } else {
        *colour = teamColour(o->team);
    }
    return true;
}

// State of one cmap_DrawMap call. The clip is a private copy of the screen rectangle, so narrowing
// it to the map leaves the caller's rectangle alone.
struct MapDraw {
    const ScreenRect* screen;
    ScreenRect clip;
    CmapTransform t;
    uint32_t mask;
};

void remember(int32_t x, int32_t y, dcb* o)
{
    // Once the list is full, further icons are still drawn but cannot be picked. The selected
    // object is noted regardless, because cmap_DrawMap relies on that to avoid drawing it twice.
    if (g_iconCount < CMAP_ICONS)
        g_icons[g_iconCount++] = DrawnIcon{x, y, o};
    if (o == cmap_State.selected)
        g_selectedIcon = o;
}

// One icon: 1 flag, 2 vehicle, 3 person, 5 the player, 6 waypoint, 8 base; others a dot.
void icon(MapDraw& m, dcb* o, int32_t kind, uint32_t colour)
{
    if (!o)
        return;
    // The differences are taken in 64 bits, since two 16.16 positions at opposite ends of the
    // range would overflow 32.
    const int64_t dx = int64_t{o->pos.pos.x} - m.t.cx, dy = int64_t{o->pos.pos.y} - m.t.cy;
    // A coarse cull before any drawing: up to 1.25 h sideways and h vertically, h being about half
    // the map's width in world units. For a map 592 pixels wide, h is 297 pixels' worth, so icons
    // up to 371 pixels to the side get through. The clip rectangle trims the rest, but such icons
    // still enter the pick list.
    if (std::llabs(dx) * 4 > m.t.h * 5 || std::llabs(dy) > m.t.h)
        return;
    // Returning here also skips remember(), so the marked object cannot be picked during the dark
    // half of its blink.
    if (o == player_State.marked && !(game_StartSettings.playClock & 16))
        return; // the marked object blinks
    int32_t x, y;
    cmap_WorldToScreen(m.t, o->pos.pos.x, o->pos.pos.y, &x, &y);
    // A radius of at least 2 keeps the shapes recognisable on narrow screens.
    const int32_t r = m.t.iconSize > 1 ? m.t.iconSize : 2;
    const ScreenRect* c = &m.clip;
    switch (kind) {
    case 1:
        draw2d_Triangle(c, x, y, 0, r, colour);
        break;
    case 2:
        draw2d_Rect(c, x - r, y - r, x + r, y + r, 0, colour);
        break;
    case 3:
        draw2d_Diamond(c, x, y, 0, r, colour);
        break;
    case 5:
        draw2d_Octagon(c, x, y, 0, r + 1, colour);
        draw2d_Plus(c, x, y, 0, r, colour);
        break;
    case 6:
        draw2d_Cross(c, x, y, 0, r, colour);
        break;
    case 8:
        // The filled square is drawn whole or not at all: near the edge it disappears instead of
        // being cut.
        if (x - r >= c->clipLeft && x + r <= c->clipRight && y - r >= c->clipTop && y + r <= c->clipBottom)
            draw2d_FillRect(c, x - r, y - r, x + r, y + r, 0, colour);
        break;
    default:
        draw2d_Plus(c, x, y, 0, r / 2 > 0 ? r / 2 : 1, colour);
        break;
    }
    if ((m.mask & 0x20) && o->name[0])
        draw2d_TextScreen(c, x + r + 2, y - r, 0, o->name, &game_Fonts[0], colour, DRAW2D_LEFT);
    remember(x, y, o);
}

void maybeIcon(MapDraw& m, dcb* o, int32_t kind)
{
    // The entry for pool objects, which must pass the filters. Markers, waypoints, the player and
    // the selected object go straight to icon() with a colour of their own.
    uint32_t colour = 0;
    if (o && o->item && admitted(o, m.mask, &colour))
        icon(m, o, kind, colour);
}

void drawImage(const MapDraw& m)
{
    const CmapImage& img = cmap_MapImages[cmap_View.imageMode & 1];
    const CmapTransform& t = m.t;
    const float x0 = static_cast<float>(t.left), y0 = static_cast<float>(t.top), x1 = static_cast<float>(t.right),
                y1 = static_cast<float>(t.bottom);
    if (img.material) {
        // The picture covers the 1024-unit terrain once and wraps.
        const double u = static_cast<double>(static_cast<uint32_t>(t.cx) & 0x3FFFFFFu) / 67108864.0;
        // Texture v grows downwards while world y grows north, hence the negated centre. Widening
        // to 64 bits first keeps the negation defined for the lowest value, and the mask wraps
        // negative positions too: -1 unit becomes 1023/1024.
        const double v =
            static_cast<double>(static_cast<uint32_t>(-static_cast<int64_t>(t.cy)) & 0x3FFFFFFu) / 67108864.0;
        // Half the visible span as a fraction of the picture; the divisor is twice 1024 units in
        // 16.16, which does the halving. With k at 65536, one unit a pixel, 592 pixels give
        // 592/2048 = 0.289 to each side of the centre.
        const double hu = static_cast<double>(t.right - t.left) * static_cast<double>(t.k) / 134217728.0;
        const double hv = static_cast<double>(t.bottom - t.top) * static_cast<double>(t.k) / 134217728.0;
        const float u0 = static_cast<float>(u - hu), u1 = static_cast<float>(u + hu);
        const float v0 = static_cast<float>(v - hv), v1 = static_cast<float>(v + hv);
        const GhwScreenVertex q[4] = {{x0, y0, 0.5f, 1.0f, kMapTint, 0, u0, v0, 0, 0},
                                      {x1, y0, 0.5f, 1.0f, kMapTint, 0, u1, v0, 0, 0},
                                      {x0, y1, 0.5f, 1.0f, kMapTint, 0, u0, v1, 0, 0},
                                      {x1, y1, 0.5f, 1.0f, kMapTint, 0, u1, v1, 0, 0}};
        Ghw.SelectMaterial(img.material, 0x300000);
        Ghw.DrawPrimitive(5, q, 4);
    }
    // The frame is drawn against the whole screen, as the map's own clip is one pixel smaller on
    // each side and would cut it off. It appears even when there is no picture.
    draw2d_Rect(m.screen, t.left, t.top, t.right, t.bottom, 0, opaque(CMAP_TEXT_COLOUR));
}

// Rounds towards minus infinity, where plain division rounds towards zero and would merge the
// cells on both sides of the origin: floorDiv(-1, 100) is -1, not 0. The divisor must be positive.
int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

void drawGrid(const MapDraw& m)
{
    const CmapTransform& t = m.t;
    const uint32_t line = 0xFF003000u, shadow = 0xFF000000u, label = opaque(CMAP_TEXT_COLOUR);
    // Grid lines are laid out around the player, not the centre of the view, so panning does not
    // change which lines are tried.
    const Fixed16 px = obj_Player ? obj_Player->pos.pos.x : t.cx, py = obj_Player ? obj_Player->pos.pos.y : t.cy;
    const FontRecord* font = &game_Fonts[0];
    const int32_t fh = font_CharHeight('I', font);
    // One cell is 100 world units in 16.16.
    const int64_t step = 0x640000;
    // Snapping to a multiple of the step keeps lines fixed to the world as the player moves. At x
    // = 250 units the cell starts at 200, and the 48 lines run from -2200 to 2500.
    const int64_t col0 = floorDiv(px, step) * step - 24 * step;
    for (int32_t i = 0; i < 48; ++i) {
        const int64_t wx = col0 + i * step;
        // The products are 64-bit; a line outside the Fixed16 range would wrap to a false position
        // in the cast below.
        if (wx < INT32_MIN || wx > INT32_MAX)
            continue;
        int32_t x, y;
        cmap_WorldToScreen(t, static_cast<Fixed16>(wx), t.cy, &x, &y);
        if (x <= t.left || x >= t.right)
            continue;
        draw2d_Line(&m.clip, x, t.top, 0, x, t.bottom, 0, line);
        char text[8];
        // Half a step to the right samples the middle of the cell east of the line, where the
        // letters will stand. The label is then cut at its first digit, leaving the column
        // letters.
        cmap_GridLabel(static_cast<Fixed16>(wx + step / 2), t.cy, text, sizeof text);
        text[std::strcspn(text, "0123456789")] = 0;
        const int32_t w = font_TextWidth(text, font);
        const int32_t lx = x + 2, ly = t.bottom - fh - 2;
        // Labels are clipped to the screen, not the map, so one that would cross the right edge is
        // left out. The shadow has to go first, or it would cover the text.
        if (lx + w < t.right) {
            draw2d_TextScreen(m.screen, lx + 1, ly + 1, 0, text, font, shadow, DRAW2D_LEFT);
            draw2d_TextScreen(m.screen, lx, ly, 0, text, font, label, DRAW2D_LEFT);
        }
    }
    const int64_t row0 = floorDiv(py, step) * step - 20 * step;
    for (int32_t i = 0; i < 40; ++i) {
        const int64_t wy = row0 + i * step;
        if (wy < INT32_MIN || wy > INT32_MAX)
            continue;
        int32_t x, y;
        cmap_WorldToScreen(t, t.cx, static_cast<Fixed16>(wy), &x, &y);
        if (y <= t.top || y >= t.bottom)
            continue;
        draw2d_Line(&m.clip, t.left, y, 0, t.right, y, 0, line);
        // The number names the cell above the line, where it is printed. The line at y = 0 gets
        // 10, matching cmap_GridLabel for y = 50 units: (1000 - 50) / 100 + 1 = 10. The double
        // remainder keeps the result within 0 to 99 for negative values.
        const int64_t row = ((10 - floorDiv(wy, step)) % 100 + 100) % 100;
        char text[8];
        std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(row));
        const int32_t lx = t.left + 2, ly = y - fh - 1;
        if (ly > t.top) {
            draw2d_TextScreen(m.screen, lx + 1, ly + 1, 0, text, font, shadow, DRAW2D_LEFT);
            draw2d_TextScreen(m.screen, lx, ly, 0, text, font, label, DRAW2D_LEFT);
        }
    }
    // North: an "N" over three short lines at the top right.
    const uint32_t hud = game_HudColour ? game_HudColour : opaque(CMAP_ON_COLOUR);
    const int32_t nx = t.right - 16, ny = t.top + 6;
    draw2d_TextScreen(m.screen, nx, ny, 0, "N", font, hud, DRAW2D_CENTRE);
    draw2d_Line(m.screen, nx, ny + fh + 2, 0, nx, ny + fh + 14, 0, hud);
    draw2d_Line(m.screen, nx, ny + fh + 2, 0, nx - 4, ny + fh + 6, 0, hud);
    draw2d_Line(m.screen, nx, ny + fh + 2, 0, nx + 4, ny + fh + 6, 0, hud);
}

void toggleFilter(int32_t control, int32_t repeat)
{
    // Only the first press counts; acting on repeats would flip the filter back and forth while
    // the button is held.
    if (repeat)
        return;
    CmapControl& c = cmap_Controls[control];
    // Indexed by the control's owner, so the order must match both kFilters and the on array in
    // buildMapButtons.
    uint8_t* filters[6] = {&cmap_View.grid,      &cmap_View.names,    &cmap_View.people,
                           &cmap_View.waypoints, &cmap_View.vehicles, &cmap_View.buildings};
    if (c.owner >= 0 && c.owner < 6) {
        uint8_t& f = *filters[c.owner];
        f = f ? 0 : 1;
        c.state = f;
    }
}

void imageButton(int32_t control, int32_t repeat)
{
    if (repeat && cmap_Controls[control].owner < 3)
        return;
    // The owner is the button's place in kImages, so reordering that table means reordering these
    // cases.
    switch (cmap_Controls[control].owner) {
    case 0:
        cmap_State.placing = cmap_State.placing ? 0 : 1;
        cmap_Controls[control].state = cmap_State.placing;
        break;
    case 1:
        // The mission can hold the picture on its first one.
        if (!(bms_Header.flags & BMSF_0X10))
            cmap_View.imageMode ^= 1;
        // The state is copied back even when the picture was held, so the button shows the mode in
        // force.
        cmap_Controls[control].state = cmap_View.imageMode;
        break;
    case 2:
        cmap_Recentre();
        break;
    case 3:
        if (repeat == 0)
            cmap_ZoomIn();
        break;
    case 4:
        if (repeat == 0)
            cmap_ZoomOut();
        break;
    default:
        break;
    }
}

void buildMapButtons(const ScreenRect* s)
{
    static const char* const kFilters[6] = {"CMAP_BTN_GRIDLINES", "CMAP_BTN_NAMES",    "CMAP_BTN_PEOPLE",
                                            "CMAP_BTN_WAYPOINTS", "CMAP_BTN_VEHICLES", "CMAP_BTN_BUILDINGS"};
    static const int32_t kAt[6][2] = {{48, 668}, {48, 700}, {208, 668}, {208, 700}, {368, 668}, {368, 700}};
    const uint8_t on[6] = {cmap_View.grid,      cmap_View.names,    cmap_View.people,
                           cmap_View.waypoints, cmap_View.vehicles, cmap_View.buildings};
    // Position and size are scaled to the real screen before the control is made. A control that
    // cannot be created is skipped, leaving the others usable. Its state is seeded from cmap_View,
    // so rebuilt buttons show the current filters.
    for (int32_t i = 0; i < 6; ++i) {
        int32_t x = kAt[i][0], y = kAt[i][1], w = 152, h = 28, ignore = 0;
        draw2d_ScaleXY(s, &x, &y);
        draw2d_ScaleXY(s, &w, &h);
        const int32_t c = cmap_CreateControl(s, kFilters[i], x, y, toggleFilter);
        if (c < 0)
            continue;
        (void)ignore;
        cmap_SizeControl(c, w, h);
        cmap_Controls[c].flags |= CMAPF_TOGGLE | CMAPF_CENTRE;
        cmap_Controls[c].owner = i;
        cmap_Controls[c].state = on[i];
    }
    static const char* const kImages[5] = {"!W", "!D", "!><", "!+", "!-"};
    static const int32_t kImageAt[5][2] = {{528, 668}, {528, 700}, {568, 668}, {608, 668}, {608, 700}};
    for (int32_t i = 0; i < 5; ++i) {
        int32_t x = kImageAt[i][0], y = kImageAt[i][1], w = 32, h = 28;
        draw2d_ScaleXY(s, &x, &y);
        draw2d_ScaleXY(s, &w, &h);
        const int32_t c = cmap_CreateControl(s, kImages[i], x, y, imageButton);
        if (c < 0)
            continue;
        cmap_SizeControl(c, w, h);
        CmapControl& b = cmap_Controls[c];
        b.flags = CMAPF_IMAGE | CMAPF_CENTRE;
        b.image = &cmap_ButtonImage;
        b.owner = i;
        b.state = i == 0 ? cmap_State.placing : i == 1 ? cmap_View.imageMode : 0;
    }
}

void mapRect(const ScreenRect* s, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1)
{
    *x0 = kMapX;
    *y0 = kMapY;
    *x1 = kMapX + kMapW;
    *y1 = kMapY + kMapH;
    draw2d_ScaleXY(s, x0, y0);
    draw2d_ScaleXY(s, x1, y1);
}

CmapTransform tabTransform(const ScreenRect* s)
{
    // The offset is relative to the player, so a panned view still travels with them. Without a
    // player it is relative to the world origin.
    const Fixed16 px = obj_Player ? obj_Player->pos.pos.x : 0, py = obj_Player ? obj_Player->pos.pos.y : 0;
    return cmap_MakeTransform(s, static_cast<Fixed16>(int64_t{px} + cmap_View.offsetX),
                              static_cast<Fixed16>(int64_t{py} + cmap_View.offsetY), input_MapZoom, kMapX, kMapY, kMapW,
                              kMapH, 0);
}

void nameWaypoint(const char* text)
{
    // Runs when the text entry delivers its text, and names whatever is selected by then. The
    // checks are repeated because the selection may have changed or gone meanwhile; empty text
    // keeps the old name.
    dcb* w = cmap_State.selected;
    if (w && w->item && isWaypoint(w) && text && text[0])
        std::snprintf(w->name, sizeof w->name, "%s", text);
}

Fixed16 clampOffset(int64_t v)
{
    return static_cast<Fixed16>(v < -CMAP_OFFSET_LIMIT      ? -CMAP_OFFSET_LIMIT
                                    : v > CMAP_OFFSET_LIMIT ? CMAP_OFFSET_LIMIT
                                                            : v);
}

} // namespace

CmapTransform cmap_MakeTransform(const ScreenRect* s, Fixed16 cx, Fixed16 cy, int32_t zoom, int32_t x, int32_t y,
                                 int32_t w, int32_t h, int32_t large)
{
    CmapTransform t{};
    t.cx = cx;
    t.cy = cy;
    int32_t x0 = x, y0 = y, x1 = x + w, y1 = y + h;
    draw2d_ScaleXY(s, &x0, &y0);
    draw2d_ScaleXY(s, &x1, &y1);
    t.left = x0;
    t.top = y0;
    t.right = x1;
    t.bottom = y1;
    t.sx = (x0 + x1) / 2;
    t.sy = (y0 + y1) / 2;
    const int32_t width = s->width > 0 ? s->width : 1;
    // Scaling by the screen width keeps the visible area the same at any resolution: at 1024
    // pixels k equals the zoom, at 2048 it is half. It must stay at least 1, because
    // cmap_WorldToScreen divides by it.
    t.k = int64_t{zoom} * 1024 / width;
    if (t.k < 1)
        t.k = 1;
    t.h = int64_t{(x1 - x0) / 2 + 1} * t.k;
    // Five pixels at a width of 1024 and 3 at 640, doubled for a large map.
    t.iconSize = width * 5 / 1024 * (large ? 2 : 1);
    return t;
}

void cmap_WorldToScreen(const CmapTransform& t, Fixed16 wx, Fixed16 wy, int32_t* px, int32_t* py)
{
    // k is world units (16.16) a pixel, so the 16.16 difference divides by it as it stands.
    *px = static_cast<int32_t>(t.sx + (int64_t{wx} - t.cx) / t.k);
    *py = static_cast<int32_t>(t.sy - (int64_t{wy} - t.cy) / t.k);
}

void cmap_ScreenToWorld(const CmapTransform& t, int32_t px, int32_t py, Fixed16* wx, Fixed16* wy)
{
    // The offset from the centre is cut down to whole world units, so this is not an exact inverse
    // of cmap_WorldToScreen. Masking rounds down for negatives too: at half a unit a pixel, 3
    // pixels right gives 1 unit and 3 pixels left gives -2.
    const int64_t dx = (int64_t{px - t.sx} * t.k) & ~int64_t{0xFFFF};
    const int64_t dy = (int64_t{t.sy - py} * t.k) & ~int64_t{0xFFFF};
    *wx = static_cast<Fixed16>(dx + t.cx);
    *wy = static_cast<Fixed16>(dy + t.cy);
}

void cmap_GridLabel(Fixed16 x, Fixed16 y, char* out, size_t size)
{
    // Columns are 100 units wide and start at x = -1000, so x = 0 falls in column 10, "K". There
    // are 702 names, A to Z and then AA to ZZ; column 30 is "AE". Positions further west wrap
    // round to the end, ZZ.
    int64_t u = floorDiv(x, 65536) + 1000;
    if (u < 0)
        u = (u % 70200 + 70200) % 70200;
    const int64_t c = (u / 100) % 702;
    char letters[3] = {};
    if (c < 26) {
        letters[0] = static_cast<char>('A' + c);
    } else {
        letters[0] = static_cast<char>('A' + c / 26 - 1);
        letters[1] = static_cast<char>('A' + c % 26);
    }
    // Rows count southwards from 1 at y = 1000 units, so the origin is labelled "K11". Further
    // north the distance is negative and wraps within 10000 units.
    int64_t d = int64_t{1000} * 65536 - y;
    if (d < 0)
        d = (d % (int64_t{10000} * 65536) + int64_t{10000} * 65536) % (int64_t{10000} * 65536);
    const int64_t r = d / 0x640000 + 1;
    std::snprintf(out, size, "%s%lld", letters, static_cast<long long>(r));
}

dcb* cmap_NearestIcon(int32_t x, int32_t y)
{
    dcb* best = nullptr;
    // Squared pixels, and the test is strict, so an icon must lie within about 31 pixels. At equal
    // distance the one drawn earlier wins.
    int64_t bestD = 1000;
    for (int32_t i = 0; i < g_iconCount; ++i) {
        const int64_t dx = g_icons[i].x - x, dy = g_icons[i].y - y;
        const int64_t d = dx * dx + dy * dy;
        if (d < bestD) {
            bestD = d;
            best = g_icons[i].object;
        }
    }
    return best;
}

int32_t cmap_IconCount() { return g_iconCount; }

void cmap_DrawMap(const ScreenRect* screen, Fixed16 cx, Fixed16 cy, int32_t zoom, int32_t x, int32_t y, int32_t w,
                  int32_t h, int32_t grid, int32_t large, uint32_t mask)
{
    // Bit 0x8000 says the caller chose the mask; without it the five object kinds are all shown,
    // with no names and no extra icon for the selection.
    MapDraw m{screen, *screen, cmap_MakeTransform(screen, cx, cy, zoom, x, y, w, h, large),
              (mask & 0x8000) ? mask : 0x1Fu};
    // One pixel inside the frame, so that lines and icons do not overwrite it.
    draw2d_SetClip(&m.clip, m.t.left + 1, m.t.top + 1, m.t.right - 1, m.t.bottom - 1);
    g_iconCount = 0;
    g_selectedIcon = nullptr;
    drawImage(m);
    if (grid)
        drawGrid(m);
    // The command map's markers first, then the world's objects by kind.
    for (const HudMarker& hm : overlay_Markers)
        if (hm.key)
            if (dcb* o = dcb_FromIndex(static_cast<int32_t>(hm.key) - 1); o && o->item)
                icon(m, o, hm.kind ? hm.kind : 3, hm.colour ? hm.colour : teamColour(o->team));
    // Pool entries without an item are unused slots, which maybeIcon passes over.
    for (int32_t i = 0; dcb_Pools.pool[1] && i < dcb_Pools.count[1]; ++i)
        maybeIcon(m, &dcb_Pools.pool[1][i], 2);
    for (int32_t i = 0; dcb_Pools.pool[2] && i < dcb_Pools.count[2]; ++i) {
        dcb* o = &dcb_Pools.pool[2][i];
        maybeIcon(m, o, isBase(o) ? 8 : 2);
    }
    // The waypoint bit is tested once here, since these icons bypass admitted().
    if (m.mask & 0x8) {
        for (int32_t i = 0; i < player_State.markedCount && i < PLAYER_MARKED_MAX; ++i) {
            dcb* o = player_State.markedList[i];
            if (o && o->item && o->hp > 0)
                icon(m, o, 6, teamColour(o->team));
        }
        // This pool is walked over its full size instead of a count, so the item test is what
        // skips the free slots.
        for (int32_t i = 0; dcb_Pools.pool[4] && i < DCB_POOL_SIZE[4]; ++i) {
            dcb* o = &dcb_Pools.pool[4][i];
            if (o->item && isWaypoint(o))
                icon(m, o, 6, o->user == obj_Player ? opaque(CMAP_ON_COLOUR) : 0xFFFFFF00u);
        }
    }
    for (int32_t i = 0; dcb_Pools.pool[0] && i < dcb_Pools.count[0]; ++i) {
        dcb* o = &dcb_Pools.pool[0][i];
        // The player is left out here and drawn after everyone else, so that their icon stays on
        // top.
        if (o != obj_Player && o->item && !(o->flags & DCB_INACTIVE))
            maybeIcon(m, o, 3);
    }
    if (obj_Player)
        icon(m, obj_Player, 5, 0xFFFF8000u);
    dcb* sel = cmap_State.selected;
    // Keeps the selected object visible when the filters hide it. g_selectedIcon tells whether an
    // earlier pass drew it already. A network player of another team gets no such icon.
    if ((m.mask & 0x4000) && sel && sel->item && g_selectedIcon != sel &&
        !((sel->flags & DCB_NETPLAYER) && obj_Player && sel->team != obj_Player->team))
        icon(m, sel, 3, opaque(CMAP_ON_COLOUR));
}

uint32_t cmap_FilterMask()
{
    // The fixed bits include 0x8000, which makes cmap_DrawMap accept the mask, 0x4000 for the
    // selection and 0x10, so bases have no filter of their own.
    uint32_t mask = 0xD010;
    if (cmap_View.vehicles)
        mask |= 0x2;
    if (cmap_View.buildings)
        mask |= 0x1;
    if (cmap_View.waypoints)
        mask |= 0x8;
    if (cmap_View.people)
        mask |= 0x4;
    if (cmap_View.names)
        mask |= 0x20;
    if (cmap_View.extra)
        mask |= 0x2000;
    return mask;
}

void cmap_ZoomIn()
{
    // A smaller zoom value means fewer world units a pixel, so a closer view. The steps do not
    // cancel exactly: 1000 goes to 900 and back out to 990.
    const int64_t z = int64_t{input_MapZoom} * 9 / 10;
    input_MapZoom = static_cast<int32_t>(z < CMAP_ZOOM_MIN ? CMAP_ZOOM_MIN : z);
}

void cmap_ZoomOut()
{
    // The division drops the fraction, so a value below 10 would never grow; the lower limit has
    // to stay clear of that.
    const int64_t z = int64_t{input_MapZoom} * 11 / 10;
    input_MapZoom = static_cast<int32_t>(z > CMAP_ZOOM_MAX ? CMAP_ZOOM_MAX : z);
}

void cmap_Recentre() { cmap_View.offsetX = cmap_View.offsetY = 0; }

void cmap_MoveView(Fixed16 dx, Fixed16 dy)
{
    // Summed in 64 bits so that a large move reaches the clamp instead of wrapping past it.
    cmap_View.offsetX = clampOffset(int64_t{cmap_View.offsetX} + dx);
    cmap_View.offsetY = clampOffset(int64_t{cmap_View.offsetY} + dy);
}

void cmap_MapTabDraw(const ScreenRect* s)
{
    const CmapTransform t = tabTransform(s);
    cmap_DrawMap(s, t.cx, t.cy, input_MapZoom, kMapX, kMapY, kMapW, kMapH, cmap_View.grid, 0, cmap_FilterMask());
    // Buttons are made whenever the built flag is clear, ahead of cmap_DrawControls, so they show
    // in the same frame.
    if (!cmap_State.built) {
        buildMapButtons(s);
        cmap_State.built = 1;
    }
    cmap_DrawControls(s);
    cmap_DrawScrolls(s);
    if (cmap_State.waypointList)
        cmap_DrawRecipients(s);
    else
        cmap_BuildSelectionPanel(s);
}

void cmap_MapTabInput(const ScreenRect* s)
{
    CmapState& st = cmap_State;
    int32_t x0, y0, x1, y1;
    mapRect(s, &x0, &y0, &x1, &y1);
    const bool inside = st.cursorX >= x0 && st.cursorX <= x1 && st.cursorY >= y0 && st.cursorY <= y1;
    const int32_t lastX = st.anchorX, lastY = st.anchorY;
    // The anchor is updated even outside the map. Otherwise a drag that left and came back would
    // jump by the whole distance in between.
    st.anchorX = st.cursorX;
    st.anchorY = st.cursorY;
    if (!inside) {
        st.dragged = nullptr;
        return;
    }
    const CmapTransform t = tabTransform(s);
    Fixed16 wx0, wy0, wx1, wy1;
    cmap_ScreenToWorld(t, lastX, lastY, &wx0, &wy0);
    cmap_ScreenToWorld(t, st.cursorX, st.cursorY, &wx1, &wy1);
    if (mouse_Block.buttons & 2) {
        // The first frame of a right press only records the button. After that the view moves
        // against the cursor, so the ground stays under it: 10 units to the right lowers offsetX
        // by 10.
        if (st.rightHeld)
            cmap_MoveView(static_cast<Fixed16>(int64_t{wx0} - wx1), static_cast<Fixed16>(int64_t{wy0} - wy1));
        st.rightHeld = 1;
        st.cursorShape = 1;
    } else if (st.rightHeld) {
        st.rightHeld = 0;
        st.cursorShape = 2;
    }
    const bool clicked = (st.click & 1) != 0;
    const bool held = (mouse_Block.buttons & 1) != 0;
    if (!clicked && !held)
        st.dragged = nullptr;
    if (clicked) {
        cmap_RemoveScrolls();
        if (!st.placing) {
            // A click with no icon near it keeps the current selection. Clearing waypointList
            // brings the selection panel back at the next draw.
            dcb* o = cmap_NearestIcon(st.cursorX, st.cursorY);
            if (o) {
                st.selected = o;
                st.waypointList = 0;
                cmap_RemoveGroup(2);
                cmap_RemoveGroup(3);
                st.dragged = isWaypoint(o) ? o : nullptr;
            }
        } else {
            Fixed16 wx, wy;
            cmap_ScreenToWorld(t, st.cursorX, st.cursorY, &wx, &wy);
            if (dcb* w = player_WaypointReceived(wx, wy, "WP", obj_Player)) {
                // Has to be selected before the text entry starts, because nameWaypoint finds its
                // target through cmap_State.selected.
                st.selected = w;
                cmap_RemoveGroup(2);
                cmap_RemoveGroup(3);
                input_BeginTextEntry(cmap_Text("CMAP_WPNAME"), "", nameWaypoint, 16);
            }
            // Each press of the button allows one attempt, whether or not a waypoint came of it.
            // The button is searched for by image and owner, as owner 0 is also the grid filter's
            // number.
            st.placing = 0;
            for (CmapControl& c : cmap_Controls)
                if (c.inUse && (c.flags & CMAPF_IMAGE) && c.owner == 0 && c.image == &cmap_ButtonImage)
                    c.state = 0;
        }
    } else if (held && st.dragged && st.dragged->item) {
        // Moving by the difference keeps the point where the waypoint was grabbed. Both ends are
        // rounded through the same transform, so while the view is still, slow drags lose nothing
        // overall.
        st.dragged->pos.pos.x = static_cast<Fixed16>(int64_t{st.dragged->pos.pos.x} + wx1 - wx0);
        st.dragged->pos.pos.y = static_cast<Fixed16>(int64_t{st.dragged->pos.pos.y} + wy1 - wy0);
    }
    // Placing overrides the panning cursor set above.
    if (st.placing)
        st.cursorShape = 3;
    else if (!st.rightHeld)
        st.cursorShape = 2;
}

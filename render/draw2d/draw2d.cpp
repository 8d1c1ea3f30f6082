// 2D shapes and text on the virtual screen, clipped in integers.
#include "render/draw2d/draw2d.h"

#include "foundation/math/fixmath.h"
#include "glib2/device/ghw.h"
#include "render/draw2d/font.h"

#include <algorithm>
#include <cmath>

// Breaks 2D shapes into line segments, clips each against the clip rectangle of a ScreenRect and
// hands what is left to Ghw. Outlines, markers, fills and circles go through line() to
// draw2d_Line, while the opaque and alpha lines call draw2d_ClipLine themselves and submit
// vertices. Text takes a separate path: a virtual point is scaled first, then passed to the font
// functions. The only state kept here is draw2d_Screen. A record needs its width and height set
// before draw2d_FullViewport derives a clip from them.
ScreenRect draw2d_Screen = {};

namespace {

// Saturates instead of wrapping, so a huge coordinate stays on its own side of the screen after
// scaling.
int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// One bit per edge the point lies beyond. The edges are inclusive, so a point exactly on one gets
// no bit for it. Two ends sharing a bit are both beyond the same edge.
uint32_t outcode(const ScreenRect* r, int64_t x, int64_t y)
{
    uint32_t c = 0;
    if (x < r->clipLeft)
        c |= 8;
    if (x > r->clipRight)
        c |= 4;
    if (y < r->clipTop)
        c |= 2;
    if (y > r->clipBottom)
        c |= 1;
    return c;
}

// Moves (x, y) along the line to (ox, oy) until its first coordinate is `edge`.
void moveTo(int64_t* a, int64_t* b, int64_t oa, int64_t ob, int64_t edge)
{
    *b += (edge - *a) * (ob - *b) / (oa - *a);
    *a = edge;
}

void screenVertex(GhwScreenVertex* v, int32_t x, int32_t y, uint32_t colour)
{
    *v = GhwScreenVertex{float(x), float(y), 0.5f, 1.0f, colour, 0, 0, 0, 0, 0};
}

void line(const ScreenRect* r, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
{
    draw2d_Line(r, x0, y0, 0, x1, y1, 0, colour);
}

} // namespace

void draw2d_ScaleXY(const ScreenRect* rect, int32_t* x, int32_t* y)
{
    if (!rect)
        return;
    // The same 384 rounds x and y differently: it is 0.375 of 1024 but half of 768. At width 640,
    // x = 1 (0.625) becomes 1, while x = 100 (62.5) becomes 62.
    if (x)
        *x = clamp32((int64_t(*x) * rect->width + 384) / 1024);
    if (y)
        *y = clamp32((int64_t(*y) * rect->height + 384) / 768);
}

void draw2d_UnscaleXY(const ScreenRect* rect, int32_t* x, int32_t* y)
{
    if (!rect)
        return;
    // A zero size leaves the coordinate as it was rather than dividing by zero. Both directions
    // truncate, so a round trip can lose one: at width 640, 100 scales to 62 and comes back as 99.
    if (x && rect->width)
        *x = clamp32(int64_t(*x) * 1024 / rect->width);
    if (y && rect->height)
        *y = clamp32(int64_t(*y) * 768 / rect->height);
}

void draw2d_FullViewport(ScreenRect* rect)
{
    if (!rect)
        return;
    // The clip is stored, not derived on use, so call this again after width or height changes.
    rect->clipLeft = 0;
    rect->clipTop = 0;
    rect->clipRight = rect->width - 1;
    rect->clipBottom = rect->height - 1;
}

void draw2d_SetClip(ScreenRect* rect, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (!rect)
        return;
    rect->clipLeft = x0;
    rect->clipTop = y0;
    rect->clipRight = x1;
    rect->clipBottom = y1;
}

// The ends are written back only on success; after false the caller's values are unchanged.
bool draw2d_ClipLine(const ScreenRect* r, int32_t* px0, int32_t* py0, int32_t* px1, int32_t* py1)
{
    if (!r)
        return false;
    int64_t x0 = *px0, y0 = *py0, x1 = *px1, y1 = *py1;
    uint32_t c0 = outcode(r, x0, y0), c1 = outcode(r, x1, y1);
    if (c0 & c1)
        return false;
    if (c0 | c1) {
        // Horizontal pass on the first codes: an end left of the clip, then one right of it.
        if ((c0 ^ c1) & 8) {
            // Exactly one end is beyond this edge, so the two x values differ and moveTo does not
            // divide by zero. With clipLeft 0, (-10, 0)-(10, 20) has its first end moved to (0,
            // 10).
            if (c0 & 8)
                moveTo(&x0, &y0, x1, y1, r->clipLeft);
            else
                moveTo(&x1, &y1, x0, y0, r->clipLeft);
        }
        if ((c0 ^ c1) & 4) {
            if (c0 & 4)
                moveTo(&x0, &y0, x1, y1, r->clipRight);
            else
                moveTo(&x1, &y1, x0, y0, r->clipRight);
        }
        // Vertical pass on codes taken again.
        c0 = outcode(r, x0, y0) & 3;
        // The horizontal moves changed y, so the old vertical bits may be stale. In a clip from 0
        // to 100, (-10, 5)-(10, -15) shares no bit at first, but its left end moves to (0, -5) and
        // both ends are then above the top.
        c1 = outcode(r, x1, y1) & 3;
        if (c0 & c1)
            return false;
        // Here y is passed as the coordinate to pin and x as the one to follow. At most one end
        // can be above, as the test before ruled out both.
        if (c0 & 2)
            moveTo(&y0, &x0, y1, x1, r->clipTop);
        else if (c1 & 2)
            moveTo(&y1, &x1, y0, x0, r->clipTop);
        if (c0 & 1)
            moveTo(&y0, &x0, y1, x1, r->clipBottom);
        else if (c1 & 1)
            moveTo(&y1, &x1, y0, x0, r->clipBottom);
    }
    // This also covers a line given with equal ends, so a shape of zero size draws nothing.
    if (x0 == x1 && y0 == y1)
        return false;
    *px0 = int32_t(x0);
    *py0 = int32_t(y0);
    *px1 = int32_t(x1);
    *py1 = int32_t(y1);
    return true;
}

void draw2d_Line(const ScreenRect* rect, int32_t x0, int32_t y0, int32_t, int32_t x1, int32_t y1, int32_t,
                 uint32_t colour)
{
    if (!draw2d_ClipLine(rect, &x0, &y0, &x1, &y1))
        return;
    Ghw.SetDrawColor(colour);
    Ghw.DrawLine(x0, y0, x1, y1);
}

void draw2d_LineOpaque(const ScreenRect* rect, int32_t x0, int32_t y0, int32_t, int32_t x1, int32_t y1, int32_t,
                       uint32_t colour)
{
    if (!draw2d_ClipLine(rect, &x0, &y0, &x1, &y1))
        return;
    // Scaling comes after clipping because the clip edges are in virtual units here; swapping the
    // two would compare pixels with virtual edges.
    draw2d_ScaleXY(rect, &x0, &y0);
    draw2d_ScaleXY(rect, &x1, &y1);
    GhwScreenVertex v[2];
    screenVertex(&v[0], x0, y0, colour | 0xFF000000u);
    screenVertex(&v[1], x1, y1, colour | 0xFF000000u);
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0x300000);
    Ghw.DrawPrimitive(GPU_PT_LINESTRIP, v, 2);
}

void draw2d_LineAlpha(const ScreenRect* rect, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
                      uint32_t alpha)
{
    if (!draw2d_ClipLine(rect, &x0, &y0, &x1, &y1))
        return;
    // Replaces the colour's own top byte: 0xFF112233 with alpha 0x80 gives 0x80112233. Only the
    // low 8 bits of alpha survive the shift.
    uint32_t c = (colour & 0xFFFFFFu) | alpha << 24;
    GhwScreenVertex v[2];
    screenVertex(&v[0], x0, y0, c);
    screenVertex(&v[1], x1, y1, c);
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(2), 0x300000);
    Ghw.DrawPrimitive(GPU_PT_LINELIST, v, 2);
}

void draw2d_TextScreen(const ScreenRect*, int32_t x, int32_t y, int32_t, const char* text, const FontRecord* font,
                       uint32_t colour, int32_t alignment)
{
    switch (alignment) {
    case DRAW2D_LEFT:
        font_DrawLeft(font, x, y, text, colour, 1);
        break;
    case DRAW2D_RIGHT:
        font_DrawRight(font, x, y, text, colour, 1);
        break;
    case DRAW2D_CENTRE:
        font_DrawCentered(font, x, y, text, colour, 1);
        break;
    default:
        break;
    }
}

void draw2d_Text(const ScreenRect* rect, int32_t x, int32_t y, int32_t z, const char* text, const FontRecord* font,
                 uint32_t colour, int32_t alignment)
{
    // With a null rect the point is not scaled and is used as screen pixels.
    draw2d_ScaleXY(rect, &x, &y);
    draw2d_TextScreen(rect, x, y, z, text, font, colour, alignment);
}

// Each side is clipped alone, so a rectangle partly outside shows open sides, with no edge drawn
// along the clip.
void draw2d_Rect(const ScreenRect* rect, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t, uint32_t colour)
{
    line(rect, x0, y0, x1, y0, colour);
    line(rect, x1, y0, x1, y1, colour);
    line(rect, x1, y1, x0, y1, colour);
    line(rect, x0, y1, x0, y0, colour);
}

namespace {

// Lines along the longer side over [from, to]; those outside the clip are not
// even tried, since clipping would reject them.
void fillLines(const ScreenRect* rect, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t from, int32_t to,
               uint32_t colour)
{
    if (!rect)
        return;
    // Stepping across the shorter side needs the fewest lines; a square uses columns. Callers
    // choose from and to by this same test, so a change here must be made there too.
    bool columns = std::abs(int64_t(x0) - x1) <= std::abs(int64_t(y0) - y1);
    if (columns) {
        int32_t a = std::max(from, rect->clipLeft), b = std::min(to, rect->clipRight);
        // The 64-bit counter lets the loop end even when b is INT32_MAX.
        for (int64_t x = a; x <= b; x++)
            line(rect, int32_t(x), y0, int32_t(x), y1, colour);
    } else {
        int32_t a = std::max(from, rect->clipTop), b = std::min(to, rect->clipBottom);
        for (int64_t y = a; y <= b; y++)
            line(rect, x0, int32_t(y), x1, int32_t(y), colour);
    }
}

} // namespace

void draw2d_FillRect(const ScreenRect* rect, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t, uint32_t colour)
{
    bool columns = std::abs(int64_t(x0) - x1) <= std::abs(int64_t(y0) - y1);
    fillLines(rect, x0, y0, x1, y1, columns ? x0 : y0, columns ? x1 : y1, colour);
}

void draw2d_FillRectInner(const ScreenRect* rect, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z,
                          uint32_t border, uint32_t fill)
{
    bool columns = std::abs(int64_t(x0) - x1) <= std::abs(int64_t(y0) - y1);
    // Only the stepped axis shrinks: for columns with x0 = 10 and x1 = 20, the fill covers 11 to
    // 19 at full height. A side of 10 to 11 gives from 11, to 10, and no fill.
    int64_t from = int64_t(columns ? x0 : y0) + 1, to = int64_t(columns ? x1 : y1) - 1;
    if (from <= to)
        fillLines(rect, x0, y0, x1, y1, int32_t(from), int32_t(to), fill);
    // Drawn last so that the border covers the ends of the fill lines.
    draw2d_Rect(rect, x0, y0, x1, y1, z, border);
}

void draw2d_Diamond(const ScreenRect* rect, int32_t x, int32_t y, int32_t, int32_t r, uint32_t colour)
{
    line(rect, x - r, y, x, y + r, colour);
    line(rect, x, y + r, x + r, y, colour);
    line(rect, x + r, y, x, y - r, colour);
    line(rect, x, y - r, x - r, y, colour);
}

void draw2d_Octagon(const ScreenRect* rect, int32_t x, int32_t y, int32_t, int32_t r, uint32_t colour)
{
    // 45/64 is about 0.703, close to the cosine of 45 degrees; r = 10 gives d = 7.
    int32_t d = int32_t((int64_t(r) * 45) >> 6);
    // The ninth point repeats the first to close the loop.
    const int32_t px[9] = {x - r, x - d, x, x + d, x + r, x + d, x, x - d, x - r};
    const int32_t py[9] = {y, y + d, y + r, y + d, y, y - d, y - r, y - d, y};
    for (int i = 0; i < 8; i++)
        line(rect, px[i], py[i], px[i + 1], py[i + 1], colour);
}

void draw2d_Triangle(const ScreenRect* rect, int32_t x, int32_t y, int32_t, int32_t r, uint32_t colour)
{
    line(rect, x - r, y - r, x + r, y, colour);
    line(rect, x + r, y, x - r, y + r, colour);
    line(rect, x - r, y + r, x - r, y - r, colour);
}

void draw2d_Plus(const ScreenRect* rect, int32_t x, int32_t y, int32_t, int32_t r, uint32_t colour)
{
    line(rect, x - r, y, x + r, y, colour);
    line(rect, x, y + r, x, y - r, colour);
}

void draw2d_Cross(const ScreenRect* rect, int32_t x, int32_t y, int32_t, int32_t r, uint32_t colour)
{
    line(rect, x - r, y - r, x + r, y + r, colour);
    line(rect, x - r, y + r, x + r, y - r, colour);
}

void draw2d_Circle(const ScreenRect* rect, const CircleRecord* c)
{
    // The radius limit keeps r * r * 65536 below 2^48, which a double holds exactly.
    if (!rect || !c || c->radius > DRAW2D_MAX_RADIUS)
        return;
    const int64_t r = c->radius;
    if (c->fill) {
        // Rows outside the clip would be rejected anyway.
        int64_t from = std::max<int64_t>(-r, int64_t(rect->clipTop) - c->y);
        int64_t to = std::min<int64_t>(r - 1, int64_t(rect->clipBottom) - c->y);
        for (int64_t dy = from; dy <= to; dy++) {
            // (r * 65536)^2 / 65536 - (dy * 65536)^2 / 65536, exactly.
            int64_t v = (r * r - dy * dy) * 65536;
            // The root is the half-width times 256. Adding 64 before the shift rounds up only from
            // a fraction of 0.75: for r = 10, dy = 5 gives 8.66 and h = 8, dy = 1 gives 9.95 and h
            // = 10. Row -r has h = 0, a single point that clipping rejects.
            int64_t root = v > 0 ? std::llround(std::sqrt(double(v))) : 0;
            int32_t h = int32_t((root + 64) >> 8);
            line(rect, int32_t(c->x - h), int32_t(c->y + dy), int32_t(c->x + h), int32_t(c->y + dy), c->fill);
        }
    }
    if (c->outline) {
        // The circumference divided by this count makes each segment about 1.5 pixels long.
        uint32_t n = uint32_t(std::max<int64_t>(1, int64_t(double(r) * 4.188793)));
        // Roughly 2^32 / n, built from 2^28 because 2^32 does not fit in 32 bits. For r = 10, n is
        // 41 and step 104755297, so the last point lands 119 units short of 2^32, closing the
        // outline.
        uint32_t step = (0x10000000u / n) * 16u + 1u;
        int32_t px = 0, py = 0;
        for (uint32_t i = 0; i <= n; i++) {
            Fixed22 s = 0, k = 0;
            math_SinCosFast(BinAngle(i * step), &s, &k);
            // Leaves 16 fraction bits, which the + 0x8000 and >> 16 below round away to the
            // nearest pixel.
            int64_t s16 = s >> 6, k16 = k >> 6;
            int32_t nx = int32_t(c->x + ((r * s16 + 0x8000) >> 16));
            int32_t ny = int32_t(c->y + ((r * k16 + 0x8000) >> 16));
            // The first pass only records a starting point; px and py hold no real point until
            // then.
            if (i > 0)
                line(rect, nx, ny, px, py, c->outline);
            px = nx;
            py = ny;
        }
    }
}

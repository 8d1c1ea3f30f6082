// The water plane drawn in screen space: rows walked from the projected
// horizon down the viewport, each un-projected onto the plane.
#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "glib2/device/ghw.h"
#include "platform/gpu/gpu.h"
#include "render/gsys/gsys_camera.h"
#include "render/world/render.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/water/water.h"
#include "world/view/view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The upper depth limit is 32767/32768, just under 1.0, so a clamped vertex stays inside the depth
// range.
constexpr float kFarDepth = 0.999969482421875f;
// Caps the row walk and sizes both scratch arrays at three vertices a row; the cap is what keeps
// the builders from writing past them.
constexpr int kRows = 1024;

// Order and sizes must agree with WATER_SHADER_FVF and the stride of 64 given to SetStreamSource:
// 16 bytes of position, 8 of colours and 40 of texture coordinates.
struct ShaderVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float tc0[2], tc1[3], tc2[3], tc3[2];
};
static_assert(sizeof(ShaderVertex) == 64, "the shader vertex is 64 bytes");

// Scratch for one surface at a time: each water_DrawGrid call overwrites the rows of the call
// before.
GhwScreenVertex g_rows[kRows * 3];
ShaderVertex g_shaderRows[kRows * 3];
// Until water_SetDepthConstants runs, depth is 1 - 0.2 / t, which is 0 at distance 0.2.
float g_scale = 1.0f, g_offset = 0.2f;
// Whole fog distance, kept at 1 or more because the fog formulas divide by it.
int32_t g_fogUnits = 1;

// For each pair of consecutive rows r, r + 1: 3r+3, 3r, 3r+4, 3r+1, 3r+5, 3r+2,
// pairs joined by repeating the last index of one and the first of the next.
struct StripTable {
    // A batch of n rows uses the first 8n - 10 entries: 6 for two rows, 30 for five. The draw
    // loops never pass five rows, so 56 entries are enough.
    uint16_t idx[56];
    StripTable()
    {
        int n = 0;
        for (int r = 0; n < 56; ++r) {
            const uint16_t b = static_cast<uint16_t>(3 * r);
            const uint16_t pair[6] = {uint16_t(b + 3), b, uint16_t(b + 4), uint16_t(b + 1), uint16_t(b + 5),
                                      uint16_t(b + 2)};
            // The two repeated indices make triangles without area between row pairs. Being two,
            // they also keep each pair starting at an even strip position, so the winding stays
            // the same.
            if (r > 0 && n < 56)
                idx[n++] = pair[0];
            for (int i = 0; i < 6 && n < 56; ++i)
                idx[n++] = pair[i];
            if (n < 56)
                idx[n++] = pair[5];
        }
    }
};
const StripTable kStrip;

const ViewRecord& view() { return render_MainView; }

struct Eye {
    float x, y, z;
};
// Turns the Fixed16 map position into the axes of the view matrix: x is minus map y, y is the
// height and z is map x. Map position (1, 2, 5) becomes (-2, 5, 1).
Eye eyeOf(const ViewRecord& v)
{
    return {-static_cast<float>(v.pos.y) / 65536.0f, static_cast<float>(v.pos.z) / 65536.0f,
            static_cast<float>(v.pos.x) / 65536.0f};
}

// Row vector times view, then projection, then the divide by w. Screen y grows downward, hence the
// minus sign. unproject inverts this mapping, so the two must change together.
void toScreen(const ViewRecord& v, const float p[3], float* sx, float* sy)
{
    const D3DMATRIX& m = v.d3dView;
    float c[3];
    for (int j = 0; j < 3; ++j)
        c[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
    const D3DMATRIX& P = gsys_ProjectionMatrix();
    float o[4];
    for (int j = 0; j < 4; ++j)
        o[j] = c[0] * P.m[0][j] + c[1] * P.m[1][j] + c[2] * P.m[2][j] + P.m[3][j];
    *sx = float(v.centreX) + float(v.right - v.left) * o[0] / (2.0f * o[3]);
    *sy = float(v.centreY) - float(v.bottom - v.top) * o[1] / (2.0f * o[3]);
}

uint32_t clamp255(int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); }

// One end un-projected: the vector from the eye to the plane at height h (units).
struct EndPoint {
    float d[3];
    float t;
};
// Undoes the projection to get a ray whose view-space depth is 1, then turns it by the inverse
// view's rotation rows. The translation row is left out, since d is a vector from the eye. Scaled
// to meet the plane, its factor t is therefore the view depth, which the callers use for z, rhw
// and fog.
EndPoint unproject(const ViewRecord& v, const D3DMATRIX& inv, float sx, float sy, float h, const Eye& e)
{
    const D3DMATRIX& P = gsys_ProjectionMatrix();
    const float width = float(v.right - v.left), height = float(v.bottom - v.top);
    const float a = ((sx - float(v.centreX)) / (width / 2.0f)) / P.m[0][0];
    const float b = -((sy - float(v.centreY)) / (height / 2.0f)) / P.m[1][1];
    EndPoint r{};
    for (int j = 0; j < 3; ++j)
        r.d[j] = a * inv.m[0][j] + b * inv.m[1][j] + inv.m[2][j];
    if (r.d[1] != 0.0f) {
        // With the eye 10 units above the plane and d[1] = -0.5, t is 20 and the vector ends 10
        // units down. A ray pointing away from the plane gives a negative t.
        r.t = (h - e.y) / r.d[1];
        for (float& c : r.d)
            c *= r.t;
    } else {
        // A ray along the plane meets it nowhere: put the end at the far plane.
        r.t = float(g_fogUnits);
        for (float& c : r.d)
            c *= r.t;
    }
    return r;
}

float lengthOf(const float d[3]) { return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]); }

// The row walk shared by both builders: each valid span is handed to emit,
// which returns the distance for the step rule, or a negative value to stop.
template <typename Emit> int32_t walkRows(const WaterHorizon& hz, int32_t below, Emit emit)
{
    float px = hz.ax, py = hz.ay;
    // One slope serves the whole walk, so all rows are parallel to the horizon. water_FindHorizon
    // keeps dy away from 0 for this division.
    const float m = hz.dx / hz.dy;
    int step = 4;
    int32_t rows = 0;
    while (rows < kRows) {
        WaterRowSpan span;
        water_ClipRow(px, py, m, &span);
        if (!span.valid) {
            if (step <= 1)
                break;
            // A step can jump over the last visible row, so the walk backs up a pixel at a time.
            // It stops one pixel short of the previous row, which keeps a row from being emitted
            // twice.
            for (int i = 0; i < step - 1 && !span.valid; ++i) {
                px -= hz.nx;
                py -= hz.ny;
                water_ClipRow(px, py, m, &span);
            }
            if (!span.valid)
                break;
        }
        const float t = emit(span, rows);
        ++rows;
        // Seen from above, far rows lie closer together: t = 100 gives 5 pixels, t = 1000 gives
        // the minimum of 2 and t = 20 the maximum of 9. A t of 0 or less also takes 9, avoiding
        // the division.
        if (!below)
            step = std::clamp(t > 0.0f ? int(500.0f / t) : 9, 2, 9);
        else
            step = 4;
        px += float(step) * hz.nx;
        py += float(step) * hz.ny;
    }
    return rows;
}

// Copies the left end and averages only x and y. The caller must then set depth, rhw and texture
// coordinates, or the middle vertex keeps those of the left end.
template <typename V> void middleOf(V* row)
{
    V& m = row[1];
    const V& l = row[0];
    const V& r = row[2];
    m = l;
    m.x = (l.x + r.x) * 0.5f;
    m.y = (l.y + r.y) * 0.5f;
}

} // namespace

void water_SetDepthConstants(Fixed16 fogDistance)
{
    g_fogUnits = fogDistance >> 16;
    if (g_fogUnits < 1)
        g_fogUnits = 1;
    const float F = float(fogDistance >> 16);
    // Chosen so that depth is 0 at t = 0.2 and kFarDepth at t = F. For F = 100, q is about 1.002.
    const float q = F / (F - 0.2f);
    g_scale = q * kFarDepth;
    g_offset = q * 0.2f * kFarDepth;
}

float water_DepthAt(float t)
{
    float z = g_scale - g_offset / t;
    // This also catches a negative t, where subtracting the quotient raises z above the scale;
    // such points land at the far limit.
    if (z > kFarDepth)
        z = kFarDepth;
    if (z < 1e-7f)
        z = 1e-7f;
    return z;
}

void water_ClipRow(float ax, float ay, float m, WaterRowSpan* s)
{
    const ViewRecord& v = view();
    // The edges are one past the last pixel on the right and at the bottom, so spans cover the
    // final column and row.
    const float left = float(v.left), right = float(v.right + 1), top = float(v.top), bottom = float(v.bottom + 1);
    float x[2] = {left, right};
    // Takes the line's height at the left and right edges; an end above or below the viewport is
    // moved along the line to the top or bottom edge. In a 640 x 480 viewport, the row through
    // (320, 240) with m = 1 runs from (80, 0) to (560, 480).
    float y[2] = {ay - (ax - left) / m, ay - (ax - right) / m};
    for (int i = 0; i < 2; ++i) {
        if (y[i] < top) {
            x[i] = ax - (ay - top) * m;
            y[i] = top;
        } else if (y[i] > bottom) {
            x[i] = ax - (ay - bottom) * m;
            y[i] = bottom;
        }
    }
    s->x0 = x[0];
    s->y0 = y[0];
    s->x1 = x[1];
    s->y1 = y[1];
    s->valid = 1;
    // A line that misses the viewport still has an end outside after the move. Written as a
    // negated inclusion, the test also rejects NaN.
    for (int i = 0; i < 2; ++i)
        if (!(x[i] >= left && x[i] <= right && y[i] >= top && y[i] <= bottom))
            s->valid = 0;
}

void water_FindHorizon(WaterHorizon* o, Fixed16 H)
{
    const ViewRecord& v = view();
    const Eye e = eyeOf(v);
    const D3DMATRIX& m = v.d3dView;
    float fx = m.m[0][2], fz = m.m[2][2];
    const float fl = std::sqrt(fx * fx + fz * fz);
    // Normalising the horizontal part of the view direction keeps the anchor 2000 units ahead at
    // any pitch. Looking straight up or down leaves it at zero, and no division takes place.
    if (fl > 0.0f) {
        fx /= fl;
        fz /= fl;
    }
    const float rx = m.m[0][0], rz = m.m[2][0];
    const float h = float(H) / 65536.0f;
    // Three points on the plane: the anchor, one 1000 units along the camera's right axis for the
    // line's direction, and one nearer the eye for the walk's direction.
    const float p1[3] = {e.x + 2000.0f * fx, h, e.z + 2000.0f * fz};
    const float p2[3] = {p1[0] + 1000.0f * rx, h, p1[2] + 1000.0f * rz};
    const float p3[3] = {e.x + 1000.0f * fx, h, e.z + 1000.0f * fz};
    float x2, y2;
    toScreen(v, p1, &o->ax, &o->ay);
    toScreen(v, p2, &x2, &y2);
    toScreen(v, p3, &o->nearX, &o->nearY);
    o->dx = x2 - o->ax;
    o->dy = y2 - o->ay;
    // A level camera gives a horizontal line; the tiny value keeps dx / dy finite, and the row
    // still looks flat across the viewport.
    if (o->dy == 0.0f)
        o->dy = 1e-6f;
    const float nx = o->nearX - o->ax, ny = o->nearY - o->ay;
    const float nl = std::sqrt(nx * nx + ny * ny);
    if (nl > 0.0f) {
        o->nx = nx / nl;
        o->ny = ny / nl;
    } else {
        // When anchor and near point coincide on screen, the walk goes straight down.
        o->nx = 0.0f;
        o->ny = 1.0f;
    }
    if (o->ax >= float(v.left) && o->ax <= float(v.right) && o->ay >= float(v.top) && o->ay <= float(v.bottom))
        o->visible = 1;
    else {
        WaterRowSpan s;
        water_ClipRow(o->ax, o->ay, o->dx / o->dy, &s);
        o->visible = s.valid;
    }
    // Copied before the next case can set visible, so a plane that fills the view without a
    // horizon has visible 1 and crosses 0.
    o->crosses = o->visible;
    if (!o->visible) {
        // Signed distance from the horizon along the walk direction. If the viewport centre is on
        // the near point's side, the plane covers the view, and the anchor moves to the corner
        // from which the walk enters.
        const auto e2 = [&](float x, float y) { return o->nx * (x - o->ax) + o->ny * (y - o->ay); };
        const float a = e2(o->nearX, o->nearY), b = e2(float(v.centreX), float(v.centreY));
        if ((a > 0.0f && b > 0.0f) || (a < 0.0f && b < 0.0f)) {
            o->visible = 1;
            o->ay = o->ny <= 0.0f ? float(v.bottom + 1) : float(v.top);
            o->ax = o->nx > 0.0f ? float(v.left) : float(v.right + 1);
        }
    }
}

int32_t water_DrawGrid(Fixed16 H, int32_t below, float k, Fixed16 skyH, WaterGridMode mode)
{
    WaterHorizon hz;
    water_FindHorizon(&hz, H);
    if (!hz.visible)
        return 0;
    const ViewRecord& v = view();
    const Eye e = eyeOf(v);
    const float width = float(v.right - v.left), height = float(v.bottom - v.top);
    const D3DMATRIX inv = *math_MatrixInverseF(&v.d3dView);
    const float h = float(H) / 65536.0f, hs = float(skyH) / 65536.0f;
    const int32_t F = g_fogUnits;
    const bool grey = mode == WaterGridMode::Grey;
    uint32_t rowPhase = 0;
    // Builds left, middle and right vertices for each row; nothing is drawn until the walk has
    // ended.
    const int32_t rows = walkRows(hz, below, [&](const WaterRowSpan& s, int32_t r) {
        GhwScreenVertex* row = &g_rows[r * 3];
        const float sx[2] = {s.x0, s.x1}, sy[2] = {s.y0, s.y1};
        EndPoint ends[2];
        for (int i = 0; i < 2; ++i) {
            ends[i] = unproject(v, inv, sx[i], sy[i], h, e);
            GhwScreenVertex& o = row[i * 2];
            o = GhwScreenVertex{};
            o.x = sx[i];
            o.y = sy[i];
            o.z = water_DepthAt(ends[i].t);
            o.rhw = 1.0f / ends[i].t;
            o.u0 = (e.x + ends[i].d[0]) / 64.0f;
            o.v0 = (e.z + ends[i].d[2]) / 64.0f;
        }
        middleOf(row);
        const float tm = (ends[0].t + ends[1].t) * 0.5f;
        row[1].z = water_DepthAt(tm);
        row[1].rhw = 1.0f / tm;
        row[1].u0 = (row[0].u0 + row[2].u0) * 0.5f;
        row[1].v0 = (row[0].v0 + row[2].v0) * 0.5f;
        // Sine of the angle between the right end's ray and the plane: near 0 at a grazing view, 1
        // straight down. It drives alpha and brightness.
        const float g = std::fabs(ends[1].d[1]) / lengthOf(ends[1].d);
        const float f = 0.75f * g;
        const float t = ends[0].t;
        uint32_t alpha, level, fog;
        if (grey) {
            // Opaque at a grazing view and 128 straight down (271 - 143). Fog is 255 at the eye
            // and 0 from the fog distance on: t = 50 with F = 100 gives 128.
            alpha = clamp255(271 - int(0.75f * f * 255.0f));
            level = uint32_t(std::clamp(int((1.0f - 0.5f * f) * 96.0f), 0, 144));
            fog = clamp255(255 - int(255.0f * t) / F);
        } else {
            // The opposite of grey mode: alpha rises from 0 at a grazing view to about 229
            // straight down. Fog still leaves 26 at the fog distance.
            alpha = clamp255(int(1.2f * f * 255.0f));
            level = clamp255(int((1.0f - f) * 96.0f));
            fog = clamp255(255 - int(229.5f * t) / F);
        }
        for (int i = 0; i < 3; ++i) {
            row[i].diffuse = alpha << 24 | level * 0x010101u;
            row[i].specular = fog << 24;
        }
        float stepT = t;
        if (!grey) {
            // The plane coordinates move to layer 1 first, because layer 0 is about to be replaced
            // by screen coordinates for the reflection.
            for (int i = 0; i < 3; ++i) {
                row[i].u1 = row[i].u0;
                row[i].v1 = row[i].v0;
            }
            const float a = std::min(400.0f / t + 0.25f, 1.0f);
            const float b = std::min(300.0f / t + 0.15f, 2.0f);
            const float base = 1.0f - b / 256.0f;
            for (int i = 0; i < 3; ++i) {
                row[i].u0 = row[i].x / width;
                row[i].v0 = base - row[i].y / height;
            }
            // A third of the 32-bit range per row, so neighbouring rows ripple out of step and the
            // pattern nearly repeats after three. Unsigned wraparound is intended here.
            rowPhase += 0x55555555u;
            Fixed22 sn, co;
            math_SinCosFast(static_cast<BinAngle>(uint32_t(water_RipplePhase()) + rowPhase), &sn, &co);
            const float du = 0.8f * a * float(sn) / 1073741824.0f;
            const float dv = (b / 2.0f) * float(co) / 536870912.0f;
            // The middle vertex shifts against the two ends in v, which bends the row. The equal
            // rhw makes the coordinates interpolate linearly on screen, as screen-based lookups
            // need.
            for (int i = 0; i < 3; ++i) {
                row[i].u0 += du;
                row[i].v0 += i == 1 ? -dv : dv;
                row[i].rhw = 1.0f;
            }
        } else if (skyH != 0) {
            // The same screen ends are projected onto the sky plane for layer 1, and its distance,
            // not the water's, then sets the row step.
            EndPoint sky[2];
            for (int i = 0; i < 2; ++i) {
                sky[i] = unproject(v, inv, sx[i], sy[i], hs, e);
                row[i * 2].u1 = (e.x + sky[i].d[0]) * k;
                row[i * 2].v1 = (e.z + sky[i].d[2]) * k;
            }
            row[1].u1 = (row[0].u1 + row[2].u1) * 0.5f;
            row[1].v1 = (row[0].v1 + row[2].v1) * 0.5f;
            stepT = sky[0].t;
        }
        return stepT;
    });
    if (rows < 2)
        return rows;
    // Batches of up to five rows share their border row, so no gap opens between them. Seven rows
    // give rows 0-4 and 4-6; with five, the second batch would hold one row and the loop ends.
    for (int32_t s = 0; s < rows; s += 4) {
        const int32_t e2 = std::min(s + 5, rows);
        if (e2 - s < 2)
            break;
        GhwScreenVertex* first = &g_rows[s * 3];
        const int32_t count = 3 * (e2 - s);
        float off[4] = {0, 0, 0, 0};
        // Moves the batch's coordinates near zero by whole numbers, which leaves a repeating
        // texture unchanged: 1000.2 to 1003.4 gets -1002 and becomes -1.8 to 1.4. Reflection mode
        // keeps zero offsets, as its layer 0 is tied to the screen.
        if (grey) {
            float lo[4], hi[4];
            for (int c = 0; c < 4; ++c) {
                lo[c] = 1e30f;
                hi[c] = -1e30f;
            }
            for (int32_t r = s; r < e2; ++r)
                for (int i = 0; i < 3; i += 2) {
                    // Checking the two ends is enough, since the middle is their average.
                    const GhwScreenVertex& q = g_rows[r * 3 + i];
                    const float c4[4] = {q.u0, q.v0, q.u1, q.v1};
                    for (int c = 0; c < 4; ++c) {
                        lo[c] = std::min(lo[c], c4[c]);
                        hi[c] = std::max(hi[c], c4[c]);
                    }
                }
            for (int c = 0; c < 4; ++c)
                off[c] = std::floor(-(lo[c] + hi[c]) / 2.0f);
        }
        for (int32_t i = 0; i < count; ++i) {
            first[i].u0 += off[0];
            first[i].v0 += off[1];
            first[i].u1 += off[2];
            first[i].v1 += off[3];
        }
        Ghw.DrawIndexedPrimitive(GPU_PT_TRIANGLESTRIP, first, count, kStrip.idx, 8 * (e2 - s) - 10);
        // The batch's last row is also the first of the next batch, which must start from the
        // unshifted coordinates.
        for (int32_t i = 0; i < count; ++i) {
            first[i].u0 -= off[0];
            first[i].v0 -= off[1];
            first[i].u1 -= off[2];
            first[i].v1 -= off[3];
        }
    }
    return rows;
}

int32_t water_DrawShaderGrid(Fixed16 H, int32_t below)
{
    WaterHorizon hz;
    water_FindHorizon(&hz, H);
    if (!hz.visible)
        return 0;
    GpuDevice* dev = ghw_GetDevice();
    GDynamicVB* vb = water_VertexBuffer();
    // Without a device the rows are still built and counted; only the device calls are skipped.
    if (dev) {
        dev->SetVertexShader(WATER_SHADER_FVF);
        dev->SetStreamSource(0, vb->buffer(), 64);
        dev->SetRenderState(GPU_RS_LIGHTING, 0);
    }
    const ViewRecord& v = view();
    const Eye e = eyeOf(v);
    const float width = float(v.right - v.left), height = float(v.bottom - v.top);
    const D3DMATRIX inv = *math_MatrixInverseF(&v.d3dView);
    const D3DMATRIX& iv = gsys_InverseViewMatrix();
    const float h = float(H) / 65536.0f;
    const int32_t F = g_fogUnits;
    const int32_t rows = walkRows(hz, below, [&](const WaterRowSpan& s, int32_t r) {
        ShaderVertex* row = &g_shaderRows[r * 3];
        const float sx[2] = {s.x0, s.x1}, sy[2] = {s.y0, s.y1};
        EndPoint ends[2];
        for (int i = 0; i < 2; ++i) {
            ends[i] = unproject(v, inv, sx[i], sy[i], h, e);
            ShaderVertex& o = row[i * 2];
            o = ShaderVertex{};
            o.x = sx[i];
            o.y = sy[i];
            o.z = water_DepthAt(ends[i].t);
            o.rhw = 1.0f / ends[i].t;
            o.tc0[0] = o.tc3[0] = (e.x + ends[i].d[0]) / 32.0f;
            o.tc0[1] = o.tc3[1] = (e.z + ends[i].d[2]) / 32.0f;
        }
        middleOf(row);
        const float tm = (ends[0].t + ends[1].t) * 0.5f;
        row[1].z = water_DepthAt(tm);
        row[1].rhw = 1.0f / tm;
        for (int c = 0; c < 2; ++c)
            row[1].tc0[c] = row[1].tc3[c] = (row[0].tc0[c] + row[2].tc0[c]) * 0.5f;
        const float g = std::fabs(ends[1].d[1]) / lengthOf(ends[1].d);
        const float t = ends[0].t;
        const uint32_t alpha = clamp255(int(0.67499995f * g * 255.0f));
        // From below the surface is opaque white. From above, alpha rises to 172 straight down
        // while grey falls from 192 to 0.
        const uint32_t diffuse = below ? 0xFFFFFFFFu : alpha << 24 | clamp255(int((1.0f - g) * 192.0f)) * 0x010101u;
        const uint32_t fog = clamp255(255 - int(229.5f * t) / F);
        const float b = std::min(300.0f / t + 0.15f, 2.0f);
        const float base = 1.0f - b / 256.0f;
        // Shrinks the tc1 and tc2 axis terms with distance; the cap of 0.05 applies up to t = 20.
        const float sc = std::min(1.0f / t, 0.05f);
        for (int i = 0; i < 3; ++i) {
            ShaderVertex& o = row[i];
            o.diffuse = diffuse;
            o.specular = fog << 24;
            // The first two components carry the horizontal parts of the inverse view's first and
            // third rows, scaled by sc; the third carries the screen coordinate, u in tc1 and v in
            // tc2.
            o.tc1[0] = -0.5f * sc * iv.m[0][0];
            o.tc1[1] = -0.5f * sc * iv.m[0][2];
            o.tc1[2] = o.x / width;
            o.tc2[0] = -3.0f * sc * iv.m[2][0];
            o.tc2[1] = -3.0f * sc * iv.m[2][2];
            o.tc2[2] = base - o.y / height;
            // Seen from below, the vertical screen coordinate is turned over.
            if (below)
                o.tc2[2] = 1.0f - o.tc2[2];
        }
        return t;
    });
    if (rows >= 2 && dev && vb->buffer()) {
        for (int32_t s = 0; s < rows; s += 4) {
            const int32_t e2 = std::min(s + 5, rows);
            if (e2 - s < 2)
                break;
            const uint32_t n = uint32_t(8 * (e2 - s) - 10);
            uint32_t start = 0;
            void* data = nullptr;
            if (vb->Lock(n, &start, &data) != 0)
                continue; // this batch is skipped; the others still draw
            ShaderVertex* out = static_cast<ShaderVertex*>(data);
            // The strip is written out vertex by vertex because this path draws without an index
            // buffer; five rows become 30 vertices.
            for (uint32_t i = 0; i < n; ++i)
                out[i] = g_shaderRows[3 * s + kStrip.idx[i]];
            vb->Unlock();
            // Drawing starts at the position Lock returned, after Unlock. A strip of n vertices
            // has n - 2 triangles, counting the joining ones without area.
            dev->DrawPrimitive(GPU_PT_TRIANGLESTRIP, start, n - 2);
        }
    }
    // Sets lighting to 1 whatever it was before the call.
    if (dev)
        dev->SetRenderState(GPU_RS_LIGHTING, 1);
    return rows;
}

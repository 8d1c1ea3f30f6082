#include "foundation/math/fixmath.h"
#include "glib2/device/ghw.h"
#include "render/draw2d/draw2d.h"
#include "render/world/render.h"
#include "ui/hud/hud.h"
#include "world/view/view.h"

#include <cmath>

namespace {

constexpr int32_t kFront = 32769; // a point at least 0.5 units ahead of the viewer
constexpr int32_t kNear = 32768;  // a point behind is moved along the line to 0.5 units
constexpr double kUnit = 65536.0;

struct ScreenPoint {
    int32_t x, y;
};

// The end at depth below kNear moves along the segment to depth kNear.
GameVector toNear(const GameVector& behind, const GameVector& ahead)
{
    const double t = static_cast<double>(kNear - behind.x) / static_cast<double>(int64_t{ahead.x} - behind.x);
    auto along = [t](int32_t from, int32_t to) {
        return static_cast<int32_t>(from + std::llround((static_cast<double>(to) - from) * t));
    };
    return GameVector{kNear, along(behind.y, ahead.y), along(behind.z, ahead.z)};
}

// A camera-space point at least kNear ahead, in screen pixels. The line is projected as it
// is: the screen clips what leaves it, so an end off the screen keeps the line's direction.
ScreenPoint project(const GameVector& p)
{
    const ViewRecord& v = render_MainView;
    const int64_t focal = int64_t{v.d} << 16;
    const int64_t scale = p.x <= focal / 32768 ? 0x7FFFFFFF : (focal << 16) / p.x;
    return ScreenPoint{static_cast<int32_t>((v.centreX16 - ((int64_t{p.y} * scale) >> 16)) >> 16),
                       static_cast<int32_t>((v.centreY16 - ((int64_t{p.z} * scale) >> 16)) >> 16)};
}

GameVector mix(const GameVector& a, const GameVector& b, int32_t wa, int32_t wb)
{
    const int64_t n = wa + wb;
    return GameVector{static_cast<int32_t>((wa * int64_t{a.x} + wb * int64_t{b.x}) / n),
                      static_cast<int32_t>((wa * int64_t{a.y} + wb * int64_t{b.y}) / n),
                      static_cast<int32_t>((wa * int64_t{a.z} + wb * int64_t{b.z}) / n)};
}

} // namespace

int32_t hud_DrawWorldLine(const GameVector& a, const GameVector& b, uint32_t colour, int32_t age)
{
    if (age < 0 || age >= 256 || !Ghw.SelectMaterial || !Ghw.DrawLine || !Ghw.DrawPrimitive)
        return 0;
    GameVector ca{}, cb{};
    math_TransformVector(&render_MainView.toView, &a, &ca);
    math_TransformVector(&render_MainView.toView, &b, &cb);
    if (ca.x < kFront && cb.x < kFront)
        return 0;
    if (ca.x < kNear)
        ca = toNear(ca, cb);
    else if (cb.x < kNear)
        cb = toNear(cb, ca);
    const ScreenPoint pa = project(ca), pb = project(cb);
    if (age == 0) {
        Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0x300000);
        draw2d_Line(&draw2d_Screen, pa.x, pa.y, 0, pb.x, pb.y, 0, colour | 0xFF000000u);
    } else {
        draw2d_LineAlpha(&draw2d_Screen, pa.x, pa.y, pb.x, pb.y, colour, static_cast<uint32_t>(256 - age));
    }
    return 1;
}

void hud_DrawWorldMarker(const GameVector& a, const GameVector& b, uint32_t colour, int32_t age)
{
    if (!hud_DrawWorldLine(a, b, colour, age))
        return;
    const GameVector tip = mix(a, b, 1, 12), base = mix(a, b, 1, 5);
    // A quarter unit to either side, square to the line in the horizontal plane.
    double px = -(static_cast<double>(b.y) - a.y), py = static_cast<double>(b.x) - a.x;
    double length = std::sqrt(px * px + py * py);
    if (length == 0.0) {
        px = py = 1.0; // a vertical line: the corners lie along (1, 1)
        length = std::sqrt(2.0);
    }
    const int32_t ox = static_cast<int32_t>(std::llround(px / length * 0.25 * kUnit)),
                  oy = static_cast<int32_t>(std::llround(py / length * 0.25 * kUnit));
    const GameVector left{base.x + ox, base.y + oy, base.z}, right{base.x - ox, base.y - oy, base.z};
    hud_DrawWorldLine(tip, left, colour, age);
    hud_DrawWorldLine(tip, right, colour, age);
    hud_DrawWorldLine(left, right, colour, age);
}

int32_t hud_DrawWorldCircle(const GameVector& centre, Fixed16 radius, uint32_t colour, int32_t age)
{
    GameVector rim[9];
    for (int32_t k = 0; k <= 8; ++k) {
        const double angle = k * 45.0 * 3.14159265358979323846 / 180.0;
        rim[k] = GameVector{static_cast<int32_t>(centre.x + std::llround(radius * std::cos(angle))),
                            static_cast<int32_t>(centre.y - std::llround(radius * std::sin(angle))), centre.z};
    }
    int32_t drawn = 0;
    for (int32_t k = 0; k < 8; ++k)
        drawn += hud_DrawWorldLine(rim[k], rim[k + 1], colour, age);
    return drawn;
}

/*
 * Places the view the world is drawn from. camera_SetTarget picks the tracked object and the mode,
 * camera_Frame smooths the followed point and the weapon sway once per update, and camera_Update
 * turns that state into camera_View.place once per drawn frame. First person takes position and
 * angles from the object itself; in the other modes the position is settled first and lookAt then
 * turns the view towards the look point. The smoothed values live in camera_Follow, while chase
 * distance and pitch are globals shared with the view commands.
 */
#include "world/player/camera.h"

#include "audio/sndtrig.h"
#include "foundation/math/fixmath.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/sky/weather.h"
#include "terrain_fx/terrain/polytrn.h"
#include "world/classes/mount.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"
#include "world/objects/person.h"
#include "world/player/player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ViewCamera camera_View{};
CameraFollow camera_Follow{};

namespace {

constexpr Fixed16 kUnit = 0x10000;
constexpr double kPi = 3.14159265358979323846;

int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Turns a point given in the space of m into a world point. The matrix carries the placement's
// position too, so x = -d lies d behind it.
GameVector along(const GameMatrix& m, Fixed16 x, Fixed16 y, Fixed16 z)
{
    const GameVector in{x, y, z};
    GameVector out;
    math_TransformVector(&m, &in, &out);
    return out;
}

// The fly-by position: 6 units out along the heading less 10 degrees, a unit above the
// ground, never below the object.
void placeFixed(const dcb* t)
{
    Fixed22 s, c;
    math_SinCosFast(t->pos.ang[0] - 0x71C71C0u, &s, &c);
    Placement& f = camera_View.fixed;
    f = Placement{};
    f.pos.x = t->pos.pos.x + static_cast<int32_t>((int64_t(6 * kUnit) * c) >> 22);
    f.pos.y = t->pos.pos.y + static_cast<int32_t>((int64_t(6 * kUnit) * s) >> 22);
    f.pos.z = std::max(polytrn_GetHeight(f.pos.x, f.pos.y) + kUnit, t->pos.pos.z);
}

// Eye offset, aim pitch and lean are read from the player p even where t is another person, so p
// must not be null; camera_Update checks that first.
void firstPerson(const dcb* t, const dcb* p)
{
    Placement& c = camera_View.place;
    c = t->pos;
    if (t->itemDef && t->itemDef->type == ITEM_PERSON) {
        if (p->used) {
            ewep_CameraPlacement(&c, const_cast<dcb*>(p));
            c.ang[1] -= static_cast<uint32_t>(static_cast<int32_t>(p->prevPos.ang[2]) >> 3);
        } else {
            c.pos = {c.pos.x + static_cast<int32_t>(p->eye[0]), c.pos.y + static_cast<int32_t>(p->eye[1]),
                     c.pos.z + static_cast<int32_t>(p->eye[2])};
            c.ang[1] += static_cast<uint32_t>(static_cast<int32_t>(p->prevPos.ang[2]) >> 2);
            c.ang[2] += static_cast<uint32_t>(static_cast<int32_t>(person_SideLean(p)) >> 2);
            // The look keys turn the player's own view, not the body.
            if (t == p)
                c.ang[0] += player_State.lookOffset;
        }
    } else {
        c.pos.z += kUnit;
    }
    if (player_State.flash[PLAYER_FLASH_A] != 0) {
        // Each shake angle moves an eighth of the way to a new target per drawn frame. The targets
        // are three different shifts of one noise word, and the shift by 5 keeps them within 2^26,
        // a 64th of a turn (5.6 degrees).
        const auto n = static_cast<int32_t>(weather_NoiseWord);
        int32_t* sh = camera_Follow.shake; // pitch, roll, heading
        sh[1] = static_cast<int32_t>((int64_t(wrap(int64_t(n) * 2) >> 5) + 7 * int64_t(sh[1])) >> 3);
        sh[0] = static_cast<int32_t>(
            (int64_t(wrap(int64_t(static_cast<uint32_t>(n) << 17)) >> 5) + 7 * int64_t(sh[0])) >> 3);
        sh[2] = static_cast<int32_t>(
            (int64_t(wrap(int64_t(static_cast<uint32_t>(n) << 9)) >> 5) + 7 * int64_t(sh[2])) >> 3);
        c.ang[2] += static_cast<uint32_t>(sh[1]);
        c.ang[1] += static_cast<uint32_t>(sh[0]);
        c.ang[0] += static_cast<uint32_t>(sh[2]);
    }
}

// The chase position: d behind the followed point, stopped short of what the near list
// holds between them, kept above the water and the ground.
void chase(const dcb* t, const dcb* p, GameVector* look)
{
    // A reference, so the approach to a dead player persists between frames. Above 7 units the
    // distance drops by one unit a frame, below that by an eighth of what is left over 3 units: 7
    // becomes 6.5. The last 8 steps are taken at once because the shift would round them to
    // nothing.
    int32_t& d = camera_Distance;
    if (p->flags & DCB_DEAD) {
        if (d > 7 * kUnit)
            d -= kUnit;
        else if (d > 3 * kUnit)
            d = d - 3 * kUnit <= 8 ? 3 * kUnit : d - ((d - 3 * kUnit) >> 3);
    }
    Placement at{camera_Follow.followed, {t->pos.ang[0] + camera_View.orbitYaw, t->pos.ang[1] + camera_Pitch, 0}};
    GameMatrix m;
    math_AnglesToMatrix(&m, &at);
    *look = along(m, -kUnit / 4, 0, kUnit / 8);
    GameVector k;
    if (t->nearCount == 0 || !t->nearList || d >= 16 * kUnit) {
        k = along(m, -d, 0, 0);
    } else if (d < kUnit / 8) {
        k = *look;
    } else {
        // Probes outwards from the followed point in steps of 1/16 unit and stops at the first
        // radius that touches anything. At d = 3 units there are 47 probes, so a clear line leaves
        // the camera at the last one, 1/16 unit short of d.
        const int32_t steps = std::max(1, (d >> 12) - 1);
        GameVector sum{};
        bool hit = false;
        int32_t r = 0;
        for (int32_t i = 1; i <= steps && !hit; ++i) {
            r = std::min(i * 4096, d);
            k = along(m, -r, 0, 0);
            const Fixed16 radius = kUnit / 16;
            for (int32_t n = 0; n < t->nearCount; ++n) {
                GameVector push{};
                if (t->nearList[n] && obj_PointsHitModel(&k, &radius, 1, t->nearList[n], &push)) {
                    sum.x += push.x;
                    sum.y += push.y;
                    sum.z += push.z;
                    hit = true;
                }
            }
        }
        // The summed push is turned into a distance along the view line by dividing by its cosine
        // with that line, at least 0.01 so that a sideways push cannot divide by zero. A hit at r
        // = 2 units with a push of half a unit straight forward puts the camera 1.5 units behind.
        // The cap of -4096 keeps it at least 1/16 unit behind the point.
        if (hit) {
            const double sx = sum.x, sy = sum.y, sz = sum.z;
            const double len = std::sqrt(sx * sx + sy * sy + sz * sz);
            const double c0 = m.m[0][0] / 4194304.0, c1 = m.m[1][0] / 4194304.0, c2 = m.m[2][0] / 4194304.0;
            const double a = len > 0 ? std::max(std::fabs((c0 * sx + c1 * sy + c2 * sz) / len), 0.01) : 1.0;
            const int32_t v = std::min(static_cast<int32_t>(std::trunc(len / a)) - r, -4096);
            k = along(m, v, 0, 0);
        }
    }
    // A level of 0 is a map without water.
    if (sky_WaterLevel != 0)
        k.z = std::max(k.z, sky_WaterLevel + kUnit / 4);
    if (!(p->flags & DCB_ONBUILDING))
        k.z = std::max(k.z, polytrn_GetHeight(k.x, k.y) + kUnit / 4);
    // These angles only hold until lookAt, which camera_Update runs next, works them out again
    // from the position left by the water and ground limits.
    camera_View.place = Placement{k, {at.ang[0], at.ang[1], 0}};
}

BinAngle toAngle(double radians)
{
    // A half turn (atan2 of pi) is 2^31: taken in 64 bits and wrapped.
    return static_cast<BinAngle>(static_cast<uint32_t>(static_cast<int64_t>(std::trunc(radians * 2147483648.0 / kPi))));
}

// The heading comes first because the pitch needs the horizontal distance, which is found by
// projecting dx and dy on that heading: 3 and 4 units give 5. The view is level unless the flash
// counter is running.
void lookAt(const GameVector& l)
{
    Placement& c = camera_View.place;
    const int64_t dx = int64_t(l.x) - c.pos.x, dy = int64_t(l.y) - c.pos.y, dz = int64_t(l.z) - c.pos.z;
    c.ang[0] = toAngle(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
    Fixed22 s, co;
    math_SinCosFast(c.ang[0], &s, &co);
    const int64_t h = ((dx * co) >> 22) + ((dy * s) >> 22);
    c.ang[1] = toAngle(std::atan2(static_cast<double>(dz), static_cast<double>(h)));
    c.ang[2] = 0;
    const int32_t f = player_State.flash[PLAYER_FLASH_A];
    if (f == 0)
        return;
    const double amp = static_cast<double>((weather_NoiseWord & 255) + 64);
    const double t = static_cast<double>(obj_WorldUpdateCounter);
    const auto tr = [](double v) { return static_cast<int32_t>(std::trunc(v)); };
    c.ang[0] += static_cast<uint32_t>(tr(std::sin(0.4 * f) * amp));
    c.ang[1] += static_cast<uint32_t>(tr(std::sin(0.2857143 * f) * amp) - (tr(std::sin(0.7352941 * t) * amp) >> 2));
    c.ang[2] = static_cast<uint32_t>(tr(std::sin(0.18181819 * f) * amp) - (tr(std::cos(0.862069 * t) * amp) >> 2));
}

} // namespace

// With no tracked object left, the next camera_SetTarget treats its object as new. camera_Follow
// is not touched here.
int32_t camera_Clear()
{
    camera_View = ViewCamera{};
    camera_Pitch = 0;
    camera_Distance = 0;
    player_State.cameraMode = 0;
    return 0;
}

void camera_ResetToPlayer()
{
    camera_Clear();
    // The view starts where the player left it: first person unless the view commands chose another.
    camera_SetTarget(obj_Player, CAMERA_FIRST);
    // Has to follow camera_SetTarget, which sets 3 units for a newly tracked object.
    camera_Distance = kUnit;
    camera_View.orbitYaw = 0;
}

void camera_SetTarget(dcb* o, int32_t mode)
{
    if (!o)
        return;
    ViewCamera& v = camera_View;
    if (o != v.tracked) {
        v.tracked = o;
        v.orbitYaw = 0;
        camera_Pitch = 0x4000000;
        camera_Distance = 3 * kUnit;
        // Starting at the object itself keeps the smoothing from sweeping the view across the map
        // from the old target.
        camera_Follow.followed = o->pos.pos;
    }
    sndtrig_SetLayerMask(mode == CAMERA_FIRST ? 2u : 4u);
    // The fly-by spot is chosen again on every call, even in the same mode; the other modes act
    // only on a change. For a dead player that change starts the distance at 10 units, which chase
    // then draws in.
    if (mode == CAMERA_FLYBY) {
        v.mode = CAMERA_FLYBY;
        placeFixed(o);
    } else if (mode != v.mode) {
        v.mode = mode;
        if (obj_Player && (obj_Player->flags & DCB_DEAD))
            camera_Distance = 10 * kUnit;
    }
    player_State.cameraMode = v.mode;
}

dcb* camera_GetTarget() { return camera_View.tracked; }

void camera_Frame()
{
    const dcb* t = camera_View.tracked;
    if (!t)
        return;
    const dcb* p = obj_Player;
    CameraFollow& f = camera_Follow;
    if (p) {
        const int32_t m[3] = {wrap((int64_t(p->pos.pos.x) - p->prevPos.pos.x) * 256),
                              wrap((int64_t(p->pos.pos.y) - p->prevPos.pos.y) * 256),
                              wrap((int64_t(p->pos.pos.z) - p->prevPos.pos.z) * 256)};
        for (int32_t i = 0; i < 3; ++i) {
            // The sway reacts to changes of speed and fades by 1/32 per update while the speed is
            // steady. A player at rest who starts to move 0x1000 per update gets m = 0x100000 and
            // a sway of -32768, then -31744.
            f.sway[i] += static_cast<int32_t>((int64_t(f.lastMove[i]) - f.sway[i] - m[i] + 16) >> 5);
            f.lastMove[i] = m[i];
        }
    }
    if (camera_KeyWord & 0x10)
        camera_View.orbitYaw -= 0x1000000;
    if (camera_KeyWord & 0x40)
        camera_View.orbitYaw += 0x1000000;
    const int32_t eye[3] = {p ? static_cast<int32_t>(p->eye[0]) : 0, p ? static_cast<int32_t>(p->eye[1]) : 0,
                            p ? static_cast<int32_t>(p->eye[2]) : 0};
    Fixed16* fp[3] = {&f.followed.x, &f.followed.y, &f.followed.z};
    const Fixed16 tp[3] = {t->pos.pos.x, t->pos.pos.y, t->pos.pos.z};
    // Closes about a quarter of the gap per update, towards the tracked position raised by the
    // player's eye offset.
    for (int32_t i = 0; i < 3; ++i)
        *fp[i] += static_cast<int32_t>((int64_t(tp[i]) + eye[i] - *fp[i] + 4) >> 2);
}

void camera_Update()
{
    ViewCamera& v = camera_View;
    const dcb* t = v.tracked;
    const dcb* p = obj_Player;
    if (!t || !p) {
        v.place = Placement{};
        return;
    }
    GameVector look = camera_Follow.followed;
    switch (v.mode) {
    case CAMERA_FIRST:
        firstPerson(t, p);
        // First person has set its own angles, so it must not reach lookAt.
        return;
    case CAMERA_CHASE:
        chase(t, p, &look);
        break;
    case CAMERA_FLYBY: {
        v.place = v.fixed;
        const int32_t dist =
            math_ApproxLength(std::abs(t->pos.pos.x - v.fixed.pos.x), std::abs(t->pos.pos.y - v.fixed.pos.y),
                              std::abs(t->pos.pos.z - v.fixed.pos.z));
        // The placement was copied above, so a new fly-by spot is first seen in the next frame.
        if (dist > 20 * kUnit)
            placeFixed(t);
        break;
    }
    // The stationary view keeps the position of the last frame and is only turned by lookAt.
    default:
        break;
    }
    lookAt(look);
}

void camera_GetPlacement(Placement* out) { *out = camera_View.place; }

// Call this after the new pose is written, since pos is copied over prevPos. For a person
// prevPos.ang[0] is the body's heading, so the body faces the look heading at once.
void camera_ResetDcbHistory(dcb* object)
{
    if (!object)
        return;
    object->velocity = GameVector{};
    object->spin[0] = object->spin[1] = object->spin[2] = 0;
    // The placed pose is the previous one too: from the origin the move would look like a
    // long flight to the speed checks and the weapon sway.
    object->prevPos = object->pos;
}

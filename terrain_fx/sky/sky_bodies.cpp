// The sky bodies: sun, glare, the star field, the sun's line of sight with its
// smoothed glare, the screen glare with its dimming, and the light glows.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "foundation/math/fixmath.h"
#include "foundation/math/fmath.h"
#include "glib2/device/ghw.h"
#include "render/draw2d/draw2d.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/models/model.h"
#include "render/models/model_channel.h"
#include "render/world/gsys_draw.h"
#include "render/world/render.h"
#include "render/world/worldgfx.h"
#include "terrain_fx/sky/sky.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"
#include "world/objects/ray.h"
#include "world/rounds/roundray.h"

namespace {

constexpr int kStars = 256;

// Lengths are Fixed16 in game axes. dir is offset scaled to length 1.0, kept so that the draw can
// measure each star's angle to the sun with a plain dot product. brightness stays within 1..255 -
// range, so brightness plus a flicker of 0..range cannot pass 255.
struct SkyStar {
    GameVector offset;
    Fixed16 size;
    int32_t brightness, range, twinkle;
    GameVector dir;
};

// One line of sight. Before each trace the history shifts right, which drops the oldest result,
// and a clear trace then enters at bit 3; level follows the number of set bits through ramp.
struct SunTrace {
    uint32_t counter = 0;
    uint32_t history = 0; // 4 bits, bit 3 newest
    int32_t level = 0;    // 0..256
};

struct Bodies {
    ModelRecord* sun = nullptr;
    ModelRecord* glare = nullptr;
    ModelRecord* star = nullptr;
    ModelRecord* glow = nullptr;
    SkyStar stars[kStars];
    uint32_t starState = 0xA55B1EED;
    SunTrace sunTrace, reflectTrace;
} g;

// n must stay within 1..31: with 0 the right shift would be by 32, which is undefined for a 32-bit
// value.
uint32_t rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

int32_t nextStar()
{
    g.starState = rotl(rotl(g.starState, 11) + g.starState, 4) ^ 1u;
    return static_cast<int32_t>(g.starState & 0xFFFF);
}

ModelRecord* load(const char* name, uint32_t flags)
{
    // An unnamed body is simply absent; the draw functions skip a null record.
    if (!name || !name[0])
        return nullptr;
    if (flags)
        model_SetLoadFlags(flags, 0);
    int32_t loaded = 0;
    ModelRecord* m = model_Load(name, &loaded);
    // The same flags go in as the first argument before the load and as the second after it, so
    // the two calls must stay paired around model_Load.
    if (flags)
        model_SetLoadFlags(0, flags);
    return m;
}

void buildStars()
{
    for (SkyStar& s : g.stars) {
        const int32_t r1 = nextStar(), r2 = nextStar(), r3 = nextStar(), r4 = nextStar(), r5 = nextStar(),
                      r6 = nextStar();
        // x and y spread over about -256..256 units. z starts at 128..192 and loses an eighth of
        // |x| + |y|, at most 64, so the field sinks toward its corners yet stays at least 64 units
        // above the camera.
        s.offset.x = (r1 - 32768) * 512;
        s.offset.y = (r2 - 32768) * 512;
        s.offset.z = (r3 + 131072) * 64 - (std::abs(s.offset.x) + std::abs(s.offset.y)) / 8;
        s.size = (r4 & 1023) + 12288;
        // The range is 31, 15, 7 or 3, each a run of low one bits, so sky_DrawStars can use it as
        // a mask on a random word.
        s.range = 31 >> (r5 & 3);
        s.brightness = std::clamp(r6 & 255, 1, 255 - s.range);
        s.twinkle = 0;
        const int64_t x = s.offset.x >> 8, y = s.offset.y >> 8, z = s.offset.z >> 8;
        const int64_t len = std::llround(std::sqrt(static_cast<double>(x * x + y * y + z * z)));
        s.dir = {0, 0, 0};
        if (len != 0)
            s.dir = {static_cast<int32_t>(x * 65536 / len), static_cast<int32_t>(y * 65536 / len),
                     static_cast<int32_t>(z * 65536 / len)};
    }
}

// The camera position in Direct3D axes: the inverse view's translation row.
void cameraD3D(float out[3])
{
    const D3DMATRIX& inv = gsys_InverseViewMatrix();
    out[0] = inv.m[3][0];
    out[1] = inv.m[3][1];
    out[2] = inv.m[3][2];
}

GameVector cameraGame() { return render_MainView.pos; }

void drawAt(const ModelRecord* m, const D3DMATRIX& world)
{
    if (!m || !m->header.parts[0])
        return;
    const RenderPart* part = m->header.parts[0];
    // The model is drawn rigidly: each node gets the same matrix, and the count is capped at the
    // size of this array.
    D3DMATRIX nodes[GSYS_MAX_NODES];
    const int32_t n = std::min<int32_t>(part->groupCount, GSYS_MAX_NODES);
    for (int32_t i = 0; i < n; ++i)
        nodes[i] = world;
    gsys_DrawModel(part, nodes);
}

D3DMATRIX translation(float x, float y, float z, float scale)
{
    D3DMATRIX m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = scale;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    m.m[3][3] = 1.0f;
    return m;
}

// Camera + distance x the direction (Direct3D axes), unrotated.
void drawAround(const ModelRecord* m, const float dir[3], float distance)
{
    float c[3];
    cameraD3D(c);
    drawAt(m, translation(c[0] + dir[0] * distance, c[1] + dir[1] * distance, c[2] + dir[2] * distance, 1.0f));
}

// The channel is a shared global slot, so the value has to be set right before the draw that needs
// it; a later call overwrites it. 65536 is full intensity.
void setIntensity(Fixed16 v) { model_ChannelValues[model_FindChannel("UPL_INTENSITY")] = std::clamp(v, 0, 65536); }

// The forward component of a Direct3D direction in view space.
float viewForward(const float dir[3])
{
    // Only the rotation part of the view is used, so a direction of length 1.0 gives the cosine of
    // its angle to the view axis: 1 straight ahead, 0 or less beside or behind the camera.
    const D3DMATRIX& v = gsys_ViewMatrix();
    return dir[0] * v.m[0][2] + dir[1] * v.m[1][2] + dir[2] * v.m[2][2];
}

bool objectsClear(const GameVector& from, const GameVector& to)
{
    RaySegment seg;
    // A nonzero result here counts as a clear line, and no object is tested.
    if (ray_Init(&seg, &from, &to) != 0)
        return true;
    // The ray starts at the camera, where the player's own object could block it at once.
    seg.skip[0] = obj_Player;
    for (int pool : {2, 1, 0})
        if (dcb_Pools.count[pool] > 0 && ray_TestObjectModel(dcb_Pools.pool[pool], dcb_Pools.count[pool], &seg) == 0)
            return false;
    return true;
}

// units is 64 bits wide so that the product is formed before narrowing: a direction component of
// 65536 (1.0) over 1024 units adds 67108864, which is 1024.0.
GameVector along(const GameVector& p, const Fixed16 dir[3], int64_t units)
{
    return {static_cast<int32_t>(p.x + dir[0] * units), static_cast<int32_t>(p.y + dir[1] * units),
            static_cast<int32_t>(p.z + dir[2] * units)};
}

// Target = 64 x the visible traces of the last four; the level moves 16 toward it.
void ramp(SunTrace& t)
{
    // Two clear traces of four give a target of 128. A level of 0 then needs eight calls to reach
    // it, and a full swing between 0 and 256 needs sixteen, so a single blocked trace only dents
    // the glare.
    const int32_t target = 64 * std::popcount(t.history & 15u);
    if (t.level < target)
        t.level = std::min(target, t.level + 16);
    else
        t.level = std::max(target, t.level - 16);
}

// The start point of the reflection trace: where the line from the camera's
// mirror image (lowered by drop) toward the sun crosses the water; false when
// the camera is under water.
bool reflectionStart(const Fixed16 sun[3], Fixed16 drop, GameVector* out)
{
    const GameVector cam = cameraGame();
    GameVector mirror = cam;
    // With the water at 10 units, the camera at 15 and no drop, the image lies at 5. A larger drop
    // lowers the image and so moves the crossing point farther out toward the sun.
    mirror.z = static_cast<int32_t>(2 * static_cast<int64_t>(sky_WaterLevel) - cam.z - drop);
    if (mirror.z >= sky_WaterLevel)
        return false;
    const GameVector far = along(mirror, sun, 4096);
    *out = mirror;
    // The call leaves out untouched when there is no crossing, so out must already hold the mirror
    // point. That point is below the water, hence a z equal to the level proves a crossing; a sun
    // below the horizon gives false.
    sky_IntersectWaterLevel(&mirror, &far, out);
    return out->z == sky_WaterLevel;
}

// One trace: the terrain along from..end, then the objects from the camera to
// the aim point jittered by 2 units in x and y by the counter; visible sets bit 3.
void traceStep(SunTrace& t, const GameVector& cam, const GameVector& from, const GameVector& end, GameVector aim)
{
    // The caller must have shifted the history already. A blocked trace just leaves bit 3 clear,
    // and terrain in the way saves the object tests.
    if (worldgfx_IntersectLOS(&from, &end) == 0)
        return;
    // The two low counter bits pick one of four corners, so four successive traces, the length of
    // the history, cover all of them.
    aim.x += (t.counter & 1) ? 2 * 65536 : -2 * 65536;
    aim.y += (t.counter & 2) ? 2 * 65536 : -2 * 65536;
    if (objectsClear(cam, aim))
        t.history |= 8;
}

} // namespace

void sky_LoadBodies()
{
    // A body already held is kept even if its name in sky_Env has changed: sky_ForgetBodies has to
    // run first for new names to take effect. The names must be set before this call. The stars
    // are rebuilt on each call.
    if (!g.sun)
        g.sun = load(sky_Env.sunModel, 0);
    if (!g.glare)
        g.glare = load(sky_Env.glareModel, 0x300000);
    if (!g.star)
        g.star = load(sky_Env.starModel, 0x300000);
    if (!g.glow)
        g.glow = load("upl.3di", 0x300000);
    buildStars();
}

void sky_ResetStarGenerator() { g.starState = 0xA55B1EED; }

// Only the pointers are dropped; no model is released here, and the stars, their generator and
// both trace levels carry over.
void sky_ForgetBodies() { g.sun = g.glare = g.star = g.glow = nullptr; }

void sky_DrawSun()
{
    float dir[3];
    gsys_GetSunDirF(dir);
    drawAround(g.sun, dir, 64.0f);
}

void sky_DrawGlare()
{
    if (!g.glare)
        return;
    float dir[3];
    gsys_GetSunDirF(dir);
    // A fixed 0.75, independent of the traced level that sky_TraceSun applies to the same model.
    setIntensity(49152);
    drawAround(g.glare, dir, 64.0f);
}

void sky_DrawStars()
{
    if (!g.star)
        return;
    Fixed16 sun[3];
    gsys_GetSunDir(sun);
    const double len = std::sqrt(double(sun[0]) * sun[0] + double(sun[1]) * sun[1] + double(sun[2]) * sun[2]);
    Fixed16 s[3] = {0, 0, 0};
    // The sun direction is brought to length 1.0 for the comparison below. A zero direction stays
    // zero, so each dot product is 0 and no star is left out.
    if (len > 0)
        for (int i = 0; i < 3; ++i)
            s[i] = static_cast<Fixed16>(sun[i] * 65536.0 / len);
    float cam[3];
    cameraD3D(cam);
    const D3DMATRIX& inv = gsys_InverseViewMatrix();
    for (SkyStar& st : g.stars) {
        const int64_t dot = (static_cast<int64_t>(st.dir.x) * s[0] + static_cast<int64_t>(st.dir.y) * s[1] +
                             static_cast<int64_t>(st.dir.z) * s[2]) >>
            16;
        // 64226 is 0.98 in Fixed16, so stars within about 11.5 degrees of the sun are not drawn.
        // They also take no random number, so the generator's progress depends on the view of the
        // sun.
        if (dot >= 64226)
            continue;
        // Turned toward the camera: the camera's own rotation, scaled by the star's size.
        const float k = static_cast<float>(st.size) / 65536.0f;
        D3DMATRIX m{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m.m[r][c] = inv.m[r][c] * k;
        // Game axes become Direct3D axes as (-y, z, x). Adding the camera position keeps the field
        // centred on the viewer.
        m.m[3][0] = cam[0] - static_cast<float>(st.offset.y) / 65536.0f;
        m.m[3][1] = cam[1] + static_cast<float>(st.offset.z) / 65536.0f;
        m.m[3][2] = cam[2] + static_cast<float>(st.offset.x) / 65536.0f;
        m.m[3][3] = 1.0f;
        drawAt(g.star, m);
        // Half of the old value is kept. With brightness 200 and a flicker of 4, a start of 0 goes
        // to 102, 153, 178 and so on toward 204.
        st.twinkle = ((nextStar() & st.range) + st.brightness + st.twinkle) >> 1;
    }
}

void sky_TraceSun()
{
    SunTrace& t = g.sunTrace;
    ++t.counter;
    t.history >>= 1;
    Fixed16 sun[3];
    gsys_GetSunDir(sun);
    const GameVector cam = cameraGame();
    GameVector from = cam;
    // The terrain trace starts 1.0, 1.5, 2.0 or 2.5 units above the camera in turn, so a low rise
    // gives partial glare instead of switching it. The object trace still starts at the camera
    // itself.
    from.z += static_cast<int32_t>(((t.counter & 3) + 2) * 32768);
    const GameVector end = along(cam, sun, 1024);
    traceStep(t, cam, from, end, end);
    // The level must move even without a glare model, because sky_DrawSunGlare and
    // sky_SunGlareLevel read it.
    ramp(t);
    if (t.level == 0 || !g.glare)
        return;
    float dir[3];
    gsys_GetSunDirF(dir);
    const float d = viewForward(dir);
    // Half the fourth power of the cosine: looking straight at the sun at level 256 gives 32768
    // (0.5), and a cosine of 0.5 gives only 2048.
    const int64_t f = d > 0 ? static_cast<int64_t>(d * d * d * d * 0.5f * 65536.0f) : 0;
    setIntensity(static_cast<Fixed16>(std::min<int64_t>(65536, (t.level * f) >> 8)));
    drawAround(g.glare, dir, 64.0f);
}

void sky_TraceSunReflection()
{
    SunTrace& t = g.reflectTrace;
    ++t.counter;
    t.history >>= 1;
    Fixed16 sun[3];
    gsys_GetSunDir(sun);
    const GameVector cam = cameraGame();
    GameVector start;
    // The drop cycles through 0, 0.25, 0.5 and 0.75 units. Without a water point no bit is set, so
    // the level fades out over the next calls. Terrain is tested from the water toward the sun,
    // objects from the camera to the water.
    if (reflectionStart(sun, static_cast<Fixed16>((t.counter & 3) * 16384), &start)) {
        const GameVector end = along(cam, sun, 2048);
        traceStep(t, cam, start, end, start);
    }
    ramp(t);
    if (t.level == 0 || !g.glare)
        return;
    float dir[3];
    gsys_GetSunDirF(dir);
    dir[1] = -dir[1]; // the mirrored direction: the vertical negated
    const float d = viewForward(dir);
    // The offset cuts the reflection off where the cosine falls below about 0.81, roughly 36
    // degrees from the view axis; straight ahead the factor is 0.5625.
    const float f = d > 0 ? d * d * d * d - 0.4375f : 0.0f;
    const int64_t fx = static_cast<int64_t>(std::max(0.0f, f) * 65536.0f);
    setIntensity(static_cast<Fixed16>(std::min<int64_t>(65536, (t.level * fx) >> 8)));
    drawAround(g.glare, dir, 128.0f);
}

namespace {

// One glare contribution: alpha and dimming from the view's forward axis and
// the direction, at the level.
void glareOf(const float dir[3], int32_t level, int64_t* alpha, int64_t* dim)
{
    const float c = viewForward(dir);
    if (c <= 0)
        return;
    const double c8 = std::pow(static_cast<double>(c), 8.0);
    // k is the eighth power of the cosine times level / 256, and dim uses its square times the
    // level again, so dimming falls off faster than the tint. At level 256 a cosine of 1 adds
    // alpha 192 and dim 40; a cosine of 0.9 adds only 82 and 7.
    const int64_t k = (static_cast<int64_t>(c8 * 65536.0) * level) >> 8;
    *alpha += std::min<int64_t>(255, (k * 192) >> 16);
    *dim += std::min<int64_t>(40, (((((k * k) >> 16) * level) >> 8) * 40) >> 16);
}

} // namespace

void sky_DrawSunGlare()
{
    if (!g.sun)
        return;
    int64_t alpha = 0, dim = 0;
    float dir[3];
    gsys_GetSunDirF(dir);
    glareOf(dir, g.sunTrace.level, &alpha, &dim);
    Fixed16 sun[3];
    gsys_GetSunDir(sun);
    GameVector start;
    // No drop is used, so the direction does not jitter from frame to frame; the jittered traces
    // act only through the level.
    if (sky_WaterLevel != 0 && reflectionStart(sun, 0, &start)) {
        const GameVector cam = cameraGame();
        const double dx = double(start.x) - cam.x, dy = double(start.y) - cam.y, dz = double(start.z) - cam.z;
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (len > 0) {
            const float r[3] = {static_cast<float>(-dy / len), static_cast<float>(dz / len),
                                static_cast<float>(dx / len)};
            glareOf(r, g.reflectTrace.level, &alpha, &dim);
        }
    }
    // Sun and reflection together can reach 384, hence the cap at 255. Sums of 2 or less are too
    // faint to draw.
    if (alpha > 2)
        render_ScreenTint(draw2d_Screen.width, draw2d_Screen.height,
                          static_cast<uint32_t>(std::min<int64_t>(alpha, 255)) << 24 | 0xFFFFFFu, 1);
    // 0x40 per channel is 1.0. The full dim of 40 leaves 0x18, or 0.375, and no channel can borrow
    // from the next. Only the base is written, so the weather step eases the change, and a dim of
    // 0 restores full brightness.
    sky_Env.dimming.base =
        dim > 0 ? 0x404040u - static_cast<uint32_t>(std::min<int64_t>(dim, 40)) * 0x010101u : 0x404040u;
}

bool sky_IsLightPoint(const ModelPoint* point)
{
    // The point's type code is the word after its group, unread by the model system.
    return point && point->raw[28] == 'L' && point->raw[29] == 0;
}

void sky_DrawLightGlows(dcb* object, ModelRecord* model)
{
    if (!g.glow || !object || !model || !model->header.points)
        return;
    GameMatrix world;
    dcb_BuildMatrix(&world, object);
    const GameVector cam = cameraGame();
    const D3DMATRIX& view = gsys_ViewMatrix();
    const uint32_t phase = ghw_GetFrameCounter() & 3;
    const float nearPlane = gsys_NearPlane();
    for (int32_t i = 0; i < model->header.pointCount; ++i) {
        const ModelPoint* pt = &model->header.points[i];
        if (!sky_IsLightPoint(pt))
            continue;
        const GameVector local{pt->pos[0], pt->pos[1], pt->pos[2]};
        GameVector p;
        math_TransformVector(&world, &local, &p);
        // A 1/128-unit shimmer over four frames: +x, -x, +y, -y.
        constexpr int32_t kShimmer = 512;
        p.x += phase == 0 ? kShimmer : phase == 1 ? -kShimmer : 0;
        p.y += phase == 2 ? kShimmer : phase == 3 ? -kShimmer : 0;
        const double dx = double(p.x) - cam.x, dy = double(p.y) - cam.y, dz = double(p.z) - cam.z;
        const double dist = std::sqrt(dx * dx + dy * dy + dz * dz) / 65536.0;
        if (dist == 0.0 || dist > 48.0)
            continue;
        // Closer than this, the shortened segment would be under a sixteenth of a unit long, so
        // the light is taken as visible.
        if (dist > 0.3125) {
            // The segment stops a quarter unit short of the light, so its own fitting does not hide it.
            const double back = 0.25 / dist;
            const GameVector end{static_cast<int32_t>(p.x - dx * back), static_cast<int32_t>(p.y - dy * back),
                                 static_cast<int32_t>(p.z - dz * back)};
            if (dcb_Pools.count[2] > 0 && dcb_Pools.pool[2]) {
                RoundRay ray;
                const Fixed16 len = static_cast<Fixed16>((dist - 0.25) * 65536.0);
                // dx is in Fixed16 steps and dist in units, so the quotient is a Fixed16 direction
                // of length 1.0.
                const GameVector dir{static_cast<int32_t>(dx / dist), static_cast<int32_t>(dy / dist),
                                     static_cast<int32_t>(dz / dist)};
                ray_InitRound(&ray, &cam, &end, &dir, len);
                if (round_RayHitsObjects(dcb_Pools.pool[2], dcb_Pools.count[2], &ray) == 0)
                    continue;
            }
        }
        float d3[3];
        math_GameToD3DVector(d3, &p);
        // A position, unlike a direction, also needs the view's translation. The negated test
        // below rejects a depth that is not a number as well.
        const float depth = d3[0] * view.m[0][2] + d3[1] * view.m[1][2] + d3[2] * view.m[2][2] + view.m[3][2];
        if (!(depth > nearPlane))
            continue;
        const int64_t depth16 = static_cast<int64_t>(static_cast<double>(depth) * 65536.0);
        if (depth16 <= 0)
            continue;
        // About 0.75 / depth, at most 1.0.
        const int64_t level = ((((int64_t(1) << 31) / depth16) * 3) >> 9) * 255;
        // A depth of 1.0 gives 192 * 255 = 48960, about 0.75, and a depth of 4.0 gives 48 * 255 =
        // 12240.
        setIntensity(static_cast<Fixed16>(std::min<int64_t>(level, 65536)));
        drawAt(g.glow, translation(d3[0], d3[1], d3[2], 0.25f));
    }
}

// The direct sun's level only, as the last sky_TraceSun left it.
int32_t sky_SunGlareLevel() { return g.sunTrace.level; }

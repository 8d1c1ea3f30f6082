// The dynamic lights: the table, selection, Direct3D slots, shader values,
// terrain passes, glows, and their textures and materials.
#include "render/gsys/light.h"

#include "foundation/math/fmath.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/material.h"
#include "glib2/resources/target.h"
#include "glib2/resources/texture.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/gsys_light.h"
#include "render/models/model_channel.h"
#include "terrain_fx/effects/prim.h"
#include "terrain_fx/sky/sky.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A light's slot here is also its Direct3D light number, offset by LIGHT_FIRST_D3D, and its handle
// is the slot number with LIGHT_HANDLE_BIT set. Zero flags mark a free slot.
LightRecord g_table[LIGHT_SLOTS];
// One past the highest slot taken since the table was last emptied. It does not shrink when lights
// are freed, so loops up to it must still test LIGHT_IN_USE.
int32_t g_count = 0;
float g_tint[3] = {1, 1, 1};
// Written by light_Tick from the sky's terrain colour and multiplied in by the two terrain passes
// only.
float g_terrain[3] = {1, 1, 1};
int32_t g_suppressed = 0;
// Shared by both selection functions: each new selection overwrites the last, and callers of
// light_Selected read this array directly.
LightHandle g_selection[LIGHT_SELECT_MAX];
int32_t g_selCount = 0;
const dcb* g_filterOwner = nullptr;
uint32_t g_filterValue = 0, g_filterNode = 0;

// No serials are kept for these three because they are only read inside light_CreateTextures,
// right after it has made them.
GTexture *g_tex2d = nullptr, *g_tex1d = nullptr, *g_texCorona = nullptr;
GVolume* g_volume = nullptr;
GTexture* g_volumeTexture = nullptr; // the volume as a layer of materials
GMaterial *g_terrainA = nullptr, *g_terrainB = nullptr, *g_glow = nullptr;
GMaterial *g_shader1 = nullptr, *g_shader2 = nullptr;
// Serial numbers of the objects above: the library may have destroyed them
// (between missions) and made others at the same addresses since.
uint32_t g_volumeSerial = 0;
uint32_t g_terrainASerial = 0, g_terrainBSerial = 0, g_glowSerial = 0, g_shader1Serial = 0, g_shader2Serial = 0;
uint32_t g_pixelShader = 0;

// The light pass: the clamped dot product of the light vector (the computed
// cube) and the surface normal, times the attenuation and the light colour.
const char kLightShader[] = "ps.1.1\ndcl_cube t0\ndcl_2d t1\ndcl_volume t2\n"
                            "t0 = texture(s0, tc0.xyz);\nt1 = texture(s1, tc1.xy);\nt2 = texture(s2, tc2.xyz);\n"
                            "r0 = vec4(clamp(dot(bx2(t0).xyz, bx2(t1).xyz), 0.0, 1.0));\n"
                            "r0 = r0 * t2 * c[0];\n";

// Checks the form of the handle, not whether the slot is in use: a freed light still gives its
// cleared record. Handle 0 lacks the handle bit and gives null, which is what ends a chain. Since
// slots are reused, a handle kept after the light is gone names the next light to take the slot.
LightRecord* recordOf(LightHandle h)
{
    if (!(h & LIGHT_HANDLE_BIT) || (h & 0x7FFFu) >= LIGHT_SLOTS)
        return nullptr;
    return &g_table[h & 0x7FFFu];
}

bool usable(const LightRecord& r) { return (r.flags & LIGHT_IN_USE) && !(r.flags & LIGHT_OFF); }

// Multiplying by 0x010101 copies the value into red, green and blue, so 128 gives 0xFF808080. The
// argument must already lie in 0 to 255, or it spills into the neighbouring channel.
uint32_t grey(int32_t g) { return 0xFF000000u | uint32_t(g) * 0x010101u; }

int32_t truncClamp(double v) { return v <= 0 ? 0 : v >= 255 ? 255 : int32_t(v); }

// Must follow each change of position or radius, because selection tests only the box. The sums
// are made in 64 bits and cut back to 32; near the ends of the coordinate range one side wraps,
// which leaves the minimum above the maximum, and spanOf then treats the light as wide.
void setBox(LightRecord& r)
{
    int32_t rad = r.radius;
    auto lo = [rad](int32_t v) { return int32_t(int64_t(v) - rad); };
    auto hi = [rad](int32_t v) { return int32_t(int64_t(v) + rad); };
    r.boxMin = GameVector{lo(r.pos.x), lo(r.pos.y), lo(r.pos.z)};
    r.boxMax = GameVector{hi(r.pos.x), hi(r.pos.y), hi(r.pos.z)};
}

// The controller's colour, after the light's flicker entry went to "FLICKER".
void controllerColour(const LightRecord& r, float out[3])
{
    out[0] = out[1] = out[2] = 1.0f;
    if (!r.hasWave)
        return;
    // The table index depends on the position, so lights in different places flicker out of step.
    // With x = 1, y = 2 and z = 2 units the shifts give 4 + 8 + 4 = 16, to which the phase is
    // added; the mask wraps it into the 256 entries.
    uint32_t i = uint32_t((r.pos.x >> 14) + (r.pos.y >> 14) + (r.pos.z >> 15)) + sky_FlickerPhase;
    // Shared channel state, so it has to be written for this light just before its controller is
    // evaluated.
    model_ChannelValues[9] = sky_FlickerTable[i & 255];
    gsys_EvalColourController(out, &r.wave);
}

// Each caller picks the scale for its own use: 1.5 for Direct3D lights, 1 for shaders and pass B,
// 0.66 for pass A and 0.0625 for glows. Results are not clamped and can exceed 1.
void scaledColour(const LightRecord& r, float scale, float out[3])
{
    float c[3];
    controllerColour(r, c);
    for (int i = 0; i < 3; i++)
        out[i] = r.colour[i] * r.intensity * g_tint[i] * scale * c[i];
}

// The reach in whole units, a quarter beyond the radius: a radius of 8 units (524288) gives 10.
float rangeOf(const LightRecord& r) { return float(r.radius) * 1.25f / 65536.0f; }

void positionOf(const LightRecord& r, float out[3]) { math_GameToD3DVector(out, &r.pos); }

// Boxes that merely touch count as overlapping.
bool overlaps(const LightRecord& r, const GameVector* mn, const GameVector* mx)
{
    return r.boxMin.x <= mx->x && mn->x <= r.boxMax.x && r.boxMin.y <= mx->y && mn->y <= r.boxMax.y &&
        r.boxMin.z <= mx->z && mn->z <= r.boxMax.z;
}

struct Kept {
    int32_t slot;
    int64_t dist;
};

// Squared distance from the light to the centre of the box, in 16.16 fixed point. The difference
// is widened to 64 bits before squaring; 3 units is 196608, whose square shifted by 16 is 589824,
// or 9.0.
int64_t distanceTo(const LightRecord& r, const GameVector* mn, const GameVector* mx)
{
    int64_t c[3] = {(int64_t(mn->x) + mx->x) >> 1, (int64_t(mn->y) + mx->y) >> 1, (int64_t(mn->z) + mx->z) >> 1};
    int64_t d[3] = {r.pos.x - c[0], r.pos.y - c[1], r.pos.z - c[2]};
    return ((d[0] * d[0]) >> 16) + ((d[1] * d[1]) >> 16) + ((d[2] * d[2]) >> 16);
}

// Nearest first, equal distances in slot order.
void exchangeSort(Kept* k, int32_t n)
{
    for (int32_t i = 0; i < n; i++)
        for (int32_t j = n - 1; j > i; j--)
            if (k[j].dist < k[j - 1].dist)
                std::swap(k[j], k[j - 1]);
}

// ---- the ground index of selection ----
// Every light in use is listed in each 16-unit square of the ground that its
// box meets (the squares repeat every 64), so that a selection reads the
// lights near its box instead of the whole table. Its result is the table
// scan's: the first overlapping lights in slot order.
constexpr int kSquareShift = 20; // 16 units
// Must stay a power of two, since squareOf wraps with a mask.
constexpr int32_t kSquares = 64;
// Must not exceed kSquares: a wider span would wrap onto squares it had already visited and list a
// light twice in one square.
constexpr int32_t kMaxSpan = 8; // squares across; wider lights and boxes take the whole table

struct Span {
    int32_t x0, x1, y0, y1;
    bool narrow;
};

// The shift rounds down for negative coordinates too, so a box from -5 to 20 units covers squares
// -1 to 1. An inverted box is never narrow, which keeps wrapped light boxes out of the squares.
// Height matters only for that test.
Span spanOf(const GameVector& mn, const GameVector& mx)
{
    Span s{mn.x >> kSquareShift, mx.x >> kSquareShift, mn.y >> kSquareShift, mx.y >> kSquareShift, false};
    s.narrow = mn.x <= mx.x && mn.y <= mx.y && mn.z <= mx.z && s.x1 - s.x0 < kMaxSpan && s.y1 - s.y0 < kMaxSpan;
    return s;
}

// The mask also folds negative squares: -1 becomes 63. Squares 64 apart, or 1024 units, share one
// list, so a listed light may be far away and still needs the overlap test.
int32_t squareOf(int32_t x, int32_t y) { return (x & (kSquares - 1)) * kSquares + (y & (kSquares - 1)); }

// Freeing a light does not set this. Its stale entry stays in the lists and is turned away by
// usable() until a rebuild.
bool g_indexStale = true; // set by whatever moves a light or takes a slot
constexpr size_t kSquareCount = size_t(kSquares) * size_t(kSquares);
// The slots listed for square q are g_squareLights from g_squareStart[q] up to, but not including,
// g_squareStart[q + 1]; hence the one extra element.
std::vector<uint32_t> g_squareStart(kSquareCount + 1);
std::vector<uint16_t> g_squareLights, g_wideLights;
std::vector<Kept> g_matches;
// Holds, for each slot, the mark of the last search that tested it. Raising g_seenMark makes all
// the entries out of date without clearing them.
std::vector<uint32_t> g_seen(LIGHT_SLOTS);
uint32_t g_seenMark = 0;

template <class F> void forSquares(const Span& s, F f)
{
    for (int32_t x = s.x0; x <= s.x1; x++)
        for (int32_t y = s.y0; y <= s.y1; y++)
            f(squareOf(x, y));
}

// Lights switched off are passed on as well, so turning one on again needs no rebuild of the
// index.
template <class F> void forIndexedLights(F f)
{
    for (int32_t s = 0; s < g_count; s++)
        if (g_table[s].flags & LIGHT_IN_USE)
            f(s, spanOf(g_table[s].boxMin, g_table[s].boxMax));
}

// Builds the lists in two passes: the first counts the lights of each square, the second writes
// them in place. Both passes must see the same lights and spans, or the second would write outside
// its square's part.
void buildIndex()
{
    std::fill(g_squareStart.begin(), g_squareStart.end(), 0u);
    g_wideLights.clear();
    forIndexedLights([](int32_t s, const Span& sp) {
        // Counts go one element further on, so that the running sum turns them into start
        // positions. Squares holding 2, 0 and 3 lights give starts 0, 2, 2 and an end of 5.
        if (sp.narrow)
            forSquares(sp, [](int32_t q) { g_squareStart[size_t(q) + 1]++; });
        else
            g_wideLights.push_back(uint16_t(s));
    });
    for (size_t q = 1; q < g_squareStart.size(); q++)
        g_squareStart[q] += g_squareStart[q - 1];
    g_squareLights.assign(g_squareStart.back(), 0);
    // A copy of the starts that moves on as each square fills; g_squareStart itself must stay
    // intact for the searches.
    std::vector<uint32_t> fill(g_squareStart.begin(), g_squareStart.end() - 1);
    forIndexedLights([&fill](int32_t s, const Span& sp) {
        if (sp.narrow)
            forSquares(sp, [s, &fill](int32_t q) { g_squareLights[fill[size_t(q)]++] = uint16_t(s); });
    });
    g_indexStale = false;
}

void consider(int32_t s, const GameVector* mn, const GameVector* mx, Kept* kept, int32_t* n, int32_t limit)
{
    const LightRecord& r = g_table[s];
    if (*n < limit && usable(r) && overlaps(r, mn, mx))
        kept[(*n)++] = Kept{s, distanceTo(r, mn, mx)};
}

// Writes at most limit entries to kept, in slot order, and returns how many. A box that is too
// wide or inverted walks the table; otherwise only the wide lights and those listed in the box's
// squares are tested. Both ways must give the same result.
int32_t scanNear(const GameVector* mn, const GameVector* mx, Kept* kept, int32_t limit)
{
    const Span sp = spanOf(*mn, *mx);
    int32_t n = 0;
    if (!sp.narrow) {
        for (int32_t s = 0; s < g_count && n < limit; s++)
            consider(s, mn, mx, kept, &n, limit);
        return n;
    }
    // Rebuilding here, not at each change, means that many moves between two searches cost one
    // rebuild.
    if (g_indexStale)
        buildIndex();
    // When the counter wraps to 0, marks left by old searches could match again, so they are
    // cleared and counting restarts at 1. Zero is never a current mark.
    if (++g_seenMark == 0) {
        std::fill(g_seen.begin(), g_seen.end(), 0u);
        g_seenMark = 1;
    }
    // Each light near is tested once, as its square is read; the few that meet the
    // box are then put in slot order, as the table scan meets them.
    g_matches.clear();
    // The usable() test is needed even for indexed lights, since the index also holds lights that
    // were switched off or freed after it was built.
    auto test = [mn, mx](uint16_t s) {
        const LightRecord& r = g_table[s];
        if (usable(r) && overlaps(r, mn, mx))
            g_matches.push_back(Kept{s, distanceTo(r, mn, mx)});
    };
    // These need no seen mark: each wide light is listed once here and in no square.
    for (uint16_t s : g_wideLights)
        test(s);
    forSquares(sp, [&test](int32_t q) {
        for (uint32_t i = g_squareStart[size_t(q)]; i < g_squareStart[size_t(q) + 1]; i++) {
            const uint16_t s = g_squareLights[i];
            // A light whose box meets several squares appears in each of their lists; without this
            // test it would be selected more than once.
            if (g_seen[s] != g_seenMark) {
                g_seen[s] = g_seenMark;
                test(s);
            }
        }
    });
    // Squares are read in ground order. Sorting by slot before the cut makes the limit drop the
    // highest slots, as the table walk does.
    std::sort(g_matches.begin(), g_matches.end(), [](const Kept& a, const Kept& b) { return a.slot < b.slot; });
    n = std::min(int32_t(g_matches.size()), limit);
    std::copy(g_matches.begin(), g_matches.begin() + n, kept);
    return n;
}

// With disable set, the Direct3D lights of all slots in use are turned off first, so that those
// enabled for an earlier box do not carry over. The search runs even when there is no device.
int32_t scan(const GameVector* mn, const GameVector* mx, Kept* kept, int32_t limit, bool disable)
{
    if (GpuDevice* d = ghw_GetDevice(); disable && d)
        for (int32_t s = 0; s < g_count; s++)
            if (g_table[s].flags & LIGHT_IN_USE)
                d->LightEnable(LIGHT_FIRST_D3D + uint32_t(s), 0);
    return scanNear(mn, mx, kept, limit);
}

// Entries are sorted by distance only when there are too many, so a selection that fits stays in
// slot order and callers cannot count on the nearest coming first. The value of most must not
// exceed LIGHT_SELECT_MAX, the size of g_selection.
void selectKept(Kept* kept, int32_t n, int32_t most)
{
    if (n > most) {
        exchangeSort(kept, n);
        n = most;
    }
    for (int32_t i = 0; i < n; i++)
        g_selection[i] = LightHandle(kept[i].slot) | LIGHT_HANDLE_BIT;
    g_selCount = n;
}

// Finds the lights through their in-use flags, so it has to run before emptyTable clears them.
void tableOff()
{
    GpuDevice* d = ghw_GetDevice();
    for (int32_t s = 0; d && s < g_count; s++)
        if (g_table[s].flags & LIGHT_IN_USE)
            d->LightEnable(LIGHT_FIRST_D3D + uint32_t(s), 0);
}

// Leaves the device alone, along with the tint, the filters and the suppressed flag. The index
// must be marked stale because it still lists the old slots.
void emptyTable()
{
    std::memset(static_cast<void*>(g_table), 0, sizeof g_table);
    g_count = 0;
    g_selCount = 0;
    g_indexStale = true;
}

// The library is asked about the address before the pointer is read, since the object may be gone.
// The serial then tells our texture from a later one at the same address.
bool liveTexture(GTexture* t, uint32_t serial) { return t && ghw_IsTexture(t) && t->res.serial == serial; }
bool liveMaterial(GMaterial* m, uint32_t serial) { return m && ghw_IsMaterial(m) && m->res.serial == serial; }

// Takes the device volume away from the wrapping texture before deleting it. The wrapper itself is
// kept, so that light_CreateTextures can give it a new volume.
void freeVolume()
{
    if (liveTexture(g_volumeTexture, g_volumeSerial))
        ghw_SetTextureDevice(g_volumeTexture, nullptr);
    delete g_volume;
    g_volume = nullptr;
}

void freePixelShader()
{
    if (g_pixelShader)
        if (GpuDevice* d = ghw_GetDevice())
            d->DeletePixelShader(g_pixelShader);
    g_pixelShader = 0;
}

// A material the library has already destroyed is only forgotten, not released again.
void releaseMaterial(GMaterial** m, uint32_t* serial)
{
    if (liveMaterial(*m, *serial))
        Ghw.ReleaseMaterial(*m);
    *m = nullptr;
}

// Stores the serial together with the pointer; liveMaterial rejects a pointer whose serial was not
// updated with it.
GMaterial* keep(GMaterial* m, uint32_t* serial)
{
    *serial = m ? m->res.serial : 0;
    return m;
}

// Pixels are computed row by row. The size must suit the pixel function, as each light_Pixel
// function has its centre and border written in as constants.
GTexture* makeTexture(const char* name, int32_t size, uint32_t flags, uint32_t (*pixel)(int32_t, int32_t))
{
    std::vector<uint32_t> px(size_t(size) * size_t(size));
    for (int32_t y = 0; y < size; y++)
        for (int32_t x = 0; x < size; x++)
            px[size_t(y) * size_t(size) + size_t(x)] = pixel(x, y);
    return Ghw.CreateTextureFromPixels(name, px.data(), size, size, 0, flags);
}

// Any failure leaves g_pixelShader at 0, which makes light_CreateTextures skip the shader
// materials. The early returns do not touch the old value, so freePixelShader has to be called
// first.
void makePixelShader()
{
    GpuDevice* d = ghw_GetDevice();
    // light_TerrainPassB sets up texture stages 0 to 3, so four are required.
    if (!d || gsys_Caps().maxSimultaneousTextures < 4)
        return;
    GpuShaderCode* code = nullptr;
    if (gpu_AssembleShader(kLightShader, uint32_t(sizeof kLightShader - 1), &code, nullptr) != GPU_OK)
        return;
    if (d->CreatePixelShader(code, &g_pixelShader) != GPU_OK)
        g_pixelShader = 0;
    gpu_ReleaseShaderCode(code);
}

// The texture transform from camera space to the light's frame q = (w - lp) x s,
// followed by the caller's mapping of q.
void lightFrame(const LightRecord& r, const D3DMATRIX& mapping, GpuMatrix* out)
{
    float lp[3];
    positionOf(r, lp);
    // Scales the radius to 0.5, so that an offset of 0.5 spreads the sphere over texture
    // coordinates 0 to 1. For a radius of 8 units, s is 32768 / 524288 = 0.0625, and a point 8
    // units away lands at 0.5. A radius of 0 or less counts as 1 to avoid dividing by zero.
    float s = 32768.0f / float(r.radius > 0 ? r.radius : 1);
    D3DMATRIX q{};
    q.m[0][0] = q.m[1][1] = q.m[2][2] = s;
    q.m[3][0] = -lp[0] * s;
    q.m[3][1] = -lp[1] * s;
    q.m[3][2] = -lp[2] * s;
    q.m[3][3] = 1.0f;
    // Vectors are rows here, so the product reads left to right: camera to world, world to the
    // light's frame, then the mapping. Swapping the factors would break it. The sums build up in a
    // and b, which must start at zero.
    const D3DMATRIX& iv = gsys_InverseViewMatrix();
    D3DMATRIX a{}, b{};
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            for (int k = 0; k < 4; k++)
                a.m[i][j] += iv.m[i][k] * q.m[k][j];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            for (int k = 0; k < 4; k++)
                b.m[i][j] += a.m[i][k] * mapping.m[k][j];
    gsys_ToGpuMatrix(out, &b);
}

// Output coordinate `out` = sign x q[axis] + offset (axis 3: the constant alone).
void mapCoord(D3DMATRIX* m, int out, int axis, float sign, float offset)
{
    if (axis < 3)
        m->m[axis][out] = sign;
    m->m[3][out] = offset;
}

// Applies to lights of kind 2 and overwrites what light_SetIntensity stored: with 5 of 20 ticks
// left the intensity becomes 0.25. It runs only from the terrain passes, so other readers see the
// value of the last pass.
void fadeIntensity(LightRecord& r)
{
    // A lifetime of 0 leaves the intensity as it is.
    if (r.kind == 2 && r.life > 0)
        r.intensity = float(r.lifeLeft) / float(r.life);
}

// The light's colour travels in the ambient term; diffuse stays black and supplies only its alpha
// of 1.
void terrainMaterial(const float colour[3], float ambientScale)
{
    GpuDevice* d = ghw_GetDevice();
    if (!d)
        return;
    GpuMaterial m{};
    m.ambient = GpuColorValue{colour[0] * ambientScale, colour[1] * ambientScale, colour[2] * ambientScale, 1.0f};
    m.diffuse.a = 1.0f;
    d->SetMaterial(&m);
}

} // namespace

// ---- pixels ----

uint32_t light_Pixel2D(int32_t x, int32_t y)
{
    if (x == 0 || y == 0 || x == 63 || y == 63)
        return 0;
    double dx = std::abs(x - 32) / 32.0, dy = std::abs(y - 32) / 32.0;
    return grey(truncClamp((1.0 - (dx * dx + dy * dy)) * 255.0));
}

// The reverse of light_Pixel2D: dark in the middle, brighter outwards, white at both ends. The row
// scales the result, and the terrain passes fix the second coordinate at 1, the brightest end. At
// x = 48, y = 63 the value is 0.25 * 63 * 255 / 64, cut to 62.
uint32_t light_Pixel1D(int32_t x, int32_t y)
{
    if (x == 0 || x == 63)
        return 0xFFFFFFFFu;
    double dx = std::abs(x - 32) / 32.0;
    return grey(truncClamp(dx * dx * y * 255.0 / 64.0));
}

// Starts at about 102 in the centre and reaches zero at 0.4 / 0.45 = 0.89 of the half width, about
// 57 pixels out, so the disc ends before the edge of the texture.
uint32_t light_PixelCorona(int32_t x, int32_t y)
{
    if (x == 0 || y == 0 || x == 127 || y == 127)
        return 0;
    double dx = std::abs(x - 64) / 64.0, dy = std::abs(y - 64) / 64.0;
    return grey(truncClamp((0.4 - 0.45 * std::sqrt(dx * dx + dy * dy)) * 255.0));
}

// Falls off linearly and reaches zero 14 voxels from the centre at 16, inside the border. Halfway,
// 7 voxels along one axis, it gives 127.
uint32_t light_PixelVolume(int32_t x, int32_t y, int32_t z)
{
    if (x == 0 || y == 0 || z == 0 || x == 31 || y == 31 || z == 31)
        return 0;
    double dx = std::abs(x - 16) / 14.0, dy = std::abs(y - 16) / 14.0, dz = std::abs(z - 16) / 14.0;
    return grey(truncClamp((1.0 - std::sqrt(dx * dx + dy * dy + dz * dz)) * 255.0));
}

// ---- the table ----

LightHandle light_Create(const GameVector* p, Fixed16 radius, uint32_t colour, int32_t kind, int32_t life)
{
    const GhwCaps& c = gsys_Caps();
    if (!c.tlVertices || !c.dx6Driver || !c.dx7Driver || c.oldNvidiaDriver || !p)
        return 0;
    int32_t slot = -1;
    // The highest free slot below g_count is reused first; the count grows only when there is
    // none.
    for (int32_t s = g_count - 1; s >= 0; s--)
        if (!g_table[s].flags) {
            slot = s;
            break;
        }
    if (slot < 0) {
        if (g_count >= int32_t(LIGHT_SLOTS))
            return 0;
        slot = g_count++;
    }
    LightRecord& r = g_table[slot];
    // Clears what the previous light in this slot left, such as its chain link, owner and
    // waveform.
    r = LightRecord{};
    r.flags = LIGHT_IN_USE;
    r.pos = *p;
    r.radius = radius;
    setBox(r);
    g_indexStale = true;
    r.colour[0] = float((colour >> 16) & 255) / 256.0f;
    r.colour[1] = float((colour >> 8) & 255) / 256.0f;
    r.colour[2] = float(colour & 255) / 256.0f;
    r.intensity = 1.0f;
    r.kind = kind;
    r.lifeLeft = r.life = life;
    return LightHandle(slot) | LIGHT_HANDLE_BIT;
}

// Frees the light and all those chained after it.
void light_Free(LightHandle h)
{
    // The chain cannot be longer than the table; the bound keeps a broken one finite.
    for (uint32_t n = 0; n < LIGHT_SLOTS; n++) {
        LightRecord* r = recordOf(h);
        if (!r)
            return;
        // The link must be read before the record is cleared.
        h = r->next;
        *r = LightRecord{};
    }
}

// Appends next, with whatever is chained after it, to the end of the chain of first. If next is
// already linked there, the walk stops at that link and the store changes nothing. A light is not
// chained to itself, as that would close a loop.
void light_Chain(LightHandle first, LightHandle next)
{
    LightRecord* r = recordOf(first);
    if (!r || !recordOf(next) || first == next)
        return;
    while (recordOf(r->next) && r->next != next)
        r = recordOf(r->next);
    r->next = next;
}

void light_SetIntensity(LightHandle h, float intensity)
{
    if (LightRecord* r = recordOf(h)) {
        r->intensity = intensity;
        // Below this threshold the light also leaves selection, Direct3D and glows through
        // usable(); raising the intensity brings it back.
        if (intensity < 0.001f)
            r->flags |= LIGHT_OFF;
        else
            r->flags &= ~LIGHT_OFF;
    }
}

// Clearing happens before setting, so a bit in both masks ends up set. LIGHT_IN_USE lives in the
// same word, and a record whose flags become zero is free for light_Create.
void light_SetFlags(LightHandle h, uint32_t set, uint32_t clear)
{
    if (LightRecord* r = recordOf(h))
        r->flags = (r->flags & ~clear) | set;
}

// The controller is copied into the record; null removes it and the colour factor goes back to
// white.
void light_SetWaveform(LightHandle h, const AnimColour* controller)
{
    if (LightRecord* r = recordOf(h)) {
        r->hasWave = controller ? 1 : 0;
        r->wave = controller ? *controller : AnimColour{};
    }
}

// The owner pointer is only compared, in light_MatchesOwnerFilter, and not followed.
void light_SetOwner(LightHandle h, const dcb* owner, uint32_t value)
{
    if (LightRecord* r = recordOf(h)) {
        r->owner = owner;
        r->ownerValue = value;
    }
}

void light_SetPosition(LightHandle h, const GameVector* p)
{
    if (LightRecord* r = recordOf(h); r && p) {
        r->pos = *p;
        setBox(*r);
        g_indexStale = true;
    }
}

// A component of 64 is neutral, so 0x404040 leaves colours unchanged and 255 brightens almost
// fourfold.
void light_SetTint(uint32_t rgb)
{
    g_tint[0] = float((rgb >> 16) & 255) / 64.0f;
    g_tint[1] = float((rgb >> 8) & 255) / 64.0f;
    g_tint[2] = float(rgb & 255) / 64.0f;
}

// Suppression empties selections and skips the glows; the terrain passes and light_GetShaderParams
// do not look at it.
void light_SetSuppressed(int32_t flag) { g_suppressed = flag; }

// Counts down the timed lights and clears each one as it reaches zero: a life of 3 ends on the
// third call. A light whose count is already 0 is left alone.
void light_Tick()
{
    for (int32_t s = 0; s < g_count; s++) {
        LightRecord& r = g_table[s];
        if ((r.flags & LIGHT_IN_USE) && r.lifeLeft > 0 && --r.lifeLeft == 0)
            r = LightRecord{};
    }
    uint32_t t = sky_TerrainColour;
    // Here 128 is the neutral value, unlike the 64 of light_SetTint.
    g_terrain[0] = float((t >> 16) & 255) / 128.0f;
    g_terrain[1] = float((t >> 8) & 255) / 128.0f;
    g_terrain[2] = float(t & 255) / 128.0f;
}

int32_t light_Count() { return g_count; }
// Takes a slot number, not a handle, and also returns records that are not in use; callers check
// the flags.
const LightRecord* light_Get(int32_t slot)
{
    return slot >= 0 && slot < int32_t(LIGHT_SLOTS) ? &g_table[slot] : nullptr;
}
int32_t light_SelectedCount() { return g_selCount; }
const LightHandle* light_Selected() { return g_selection; }

// ---- selection and Direct3D slots ----

const LightHandle* light_SelectForObject(const GameVector* boxMin, const GameVector* boxMax, int32_t* count)
{
    g_selCount = 0;
    if (!g_suppressed && boxMin && boxMax) {
        // The nearest are chosen from the first 64 overlapping lights in slot order, not from the
        // whole table.
        Kept kept[64];
        selectKept(kept, scan(boxMin, boxMax, kept, 64, false), int32_t(LIGHT_SELECT_MAX));
    }
    if (count)
        *count = g_selCount;
    return g_selection;
}

void light_SelectForBox(const GameVector* boxMin, const GameVector* boxMax)
{
    g_selCount = 0;
    if (!boxMin || !boxMax)
        return;
    Kept kept[63];
    // Runs before the suppressed test on purpose of order: lights enabled earlier are turned off
    // even when no new ones will be chosen.
    int32_t n = scan(boxMin, boxMax, kept, 63, true);
    if (g_suppressed)
        return;
    selectKept(kept, n, int32_t(LIGHT_BOX_MAX));
    for (int32_t i = 0; i < g_selCount; i++)
        light_EnableD3DLight(g_selection[i]);
}

// The selection itself is kept; only the device lights are switched off.
void light_DisableSelected()
{
    GpuDevice* d = ghw_GetDevice();
    for (int32_t i = 0; d && i < g_selCount; i++)
        d->LightEnable(LIGHT_FIRST_D3D + (g_selection[i] & 0x7FFFu), 0);
}

void light_EnableD3DLight(LightHandle h)
{
    if (recordOf(h))
        if (GpuDevice* d = ghw_GetDevice())
            d->LightEnable(LIGHT_FIRST_D3D + (h & 0x7FFFu), 1);
}

void light_DisableD3DLights() { tableOff(); }

// Loads the parameters without enabling anything; light_EnableD3DLight does that for each chosen
// light. Slots that are free or switched off keep their old device values.
void light_SetD3DLights()
{
    GpuDevice* d = ghw_GetDevice();
    for (int32_t s = 0; d && s < g_count; s++) {
        GpuLight l;
        if (light_GetD3DLight(LightHandle(s), &l) == 0)
            d->SetLight(LIGHT_FIRST_D3D + uint32_t(s), &l);
    }
}

// Accepts a handle or a bare slot number, since the handle bit is masked away; light_SetD3DLights
// relies on this. Returns -1 and leaves out untouched when the light cannot be used.
int32_t light_GetD3DLight(LightHandle h, GpuLight* out)
{
    uint32_t slot = h & 0x7FFFu;
    if (slot >= LIGHT_SLOTS || !out || !usable(g_table[slot]))
        return -1;
    const LightRecord& r = g_table[slot];
    *out = GpuLight{};
    out->type = GPU_LIGHT_POINT;
    float c[3];
    scaledColour(r, 1.5f, c);
    out->diffuse = GpuColorValue{c[0], c[1], c[2], 0.0f};
    float p[3];
    positionOf(r, p);
    out->position = GpuVector3{p[0], p[1], p[2]};
    float range = rangeOf(r);
    out->range = range;
    out->attenuation0 = 1.0f;
    // Chosen so that brightness falls to 1 / (1 + 15) = 1/16 at the range. A range of 10 gives
    // 0.15, and 0.15 * 100 = 15.
    out->attenuation2 = range > 0 ? 15.0f / (range * range) : 0.0f;
    return 0;
}

int32_t light_GetShaderParams(LightHandle h, float pos[4], float colour[4], float attenuation[4])
{
    const LightRecord* r = recordOf(h);
    if (!r || !usable(*r))
        return -1;
    positionOf(*r, pos);
    // The inverse of the radius in units, 0.125 for a radius of 8, or 0 for a zero radius.
    pos[3] = r->radius ? 65536.0f / float(r->radius) : 0.0f;
    scaledColour(*r, 1.0f, colour);
    colour[3] = 1.0f;
    float range = rangeOf(*r);
    attenuation[0] = 1.0f;
    attenuation[1] = 0.0f;
    attenuation[2] = range > 0 ? 15.0f / (range * range) : 0.0f;
    attenuation[3] = 1.0f;
    return 0;
}

void light_SetOwnerFilter(const dcb* owner, uint32_t value)
{
    g_filterOwner = owner;
    g_filterValue = value;
}

void light_SetNodeFilter(uint32_t node) { g_filterNode = node; }

// Without a filter, or for a light without an owner, the light matches. Otherwise the owner must
// be the same and the value must equal the filter value, or the node filter when that value is 0.
// An invalid handle never matches.
int32_t light_MatchesOwnerFilter(LightHandle h)
{
    const LightRecord* r = recordOf(h);
    if (!r)
        return 0;
    if (!g_filterOwner || !r->owner)
        return 1;
    if (r->owner != g_filterOwner)
        return 0;
    return r->ownerValue == (g_filterValue ? g_filterValue : g_filterNode) ? 1 : 0;
}

// ---- terrain passes ----

void light_TerrainPassA(LightHandle h, int32_t choice)
{
    LightRecord* r = recordOf(h);
    if (!r || !(r->flags & LIGHT_IN_USE))
        return;
    fadeIntensity(*r);
    D3DMATRIX m0{}, m1{};
    mapCoord(&m0, 0, 0, 1.0f, 0.5f);
    mapCoord(&m0, 1, 2, 1.0f, 0.5f);
    mapCoord(&m1, 0, 1, 1.0f, 0.5f);
    mapCoord(&m1, 1, 3, 0.0f, 1.0f);
    GpuMatrix g;
    lightFrame(*r, m0, &g);
    Ghw.SetTexCoordGen(0, 12, &g);
    lightFrame(*r, m1, &g);
    Ghw.SetTexCoordGen(1, 12, &g);
    float c[3];
    scaledColour(*r, 0.66f, c);
    for (int i = 0; i < 3; i++)
        c[i] *= g_terrain[i];
    terrainMaterial(c, 0.5f);
    if (GMaterial* m = light_TerrainMaterial(choice ? 1 : 2))
        Ghw.SelectMaterial(m, 0);
}

void light_TerrainPassB(LightHandle h, int32_t choice, GTexture* normalTexture)
{
    LightRecord* r = recordOf(h);
    if (!r || !(r->flags & LIGHT_IN_USE))
        return;
    fadeIntensity(*r);
    D3DMATRIX m0{}, m2{}, m3{};
    // A direction for the cube lookup, so it has no 0.5 offset; the volume and the last stage
    // below use positions and need it.
    mapCoord(&m0, 0, 2, -1.0f, 0.0f);
    mapCoord(&m0, 1, 0, 1.0f, 0.0f);
    mapCoord(&m0, 2, 1, -1.0f, 0.0f);
    mapCoord(&m2, 0, 0, 1.0f, 0.5f);
    mapCoord(&m2, 1, 2, 1.0f, 0.5f);
    mapCoord(&m2, 2, 1, 1.0f, 0.5f);
    mapCoord(&m3, 0, 1, 1.0f, 0.5f);
    mapCoord(&m3, 1, 3, 0.0f, 1.0f);
    GpuMatrix g;
    lightFrame(*r, m0, &g);
    Ghw.SetTexCoordGen(0, 13, &g);
    lightFrame(*r, m2, &g);
    Ghw.SetTexCoordGen(2, 13, &g);
    lightFrame(*r, m3, &g);
    Ghw.SetTexCoordGen(3, 12, &g);
    float c[3];
    scaledColour(*r, 1.0f, c);
    for (int i = 0; i < 3; i++)
        c[i] *= g_terrain[i];
    terrainMaterial(c, 1.0f);
    ghw_SetMaterialOverrideTexture(3, normalTexture);
    if (GMaterial* m = light_ShaderMaterial(choice ? 1 : 2))
        Ghw.SelectMaterial(m, 0);
    ghw_SetMaterialOverride(3, 0xFFFFFFFFu);
    GpuDevice* d = ghw_GetDevice();
    if (!d)
        return;
    // Bound after SelectMaterial, because the shader materials carry the flat light texture in
    // stage 0 while the shader reads a cube there.
    if (GEnvCube* cube = gsys_ComputedCube())
        d->SetTexture(0, cube->texture);
    float k[3];
    controllerColour(*r, k);
    const float constant[4] = {c[0] * k[0], c[1] * k[1], c[2] * k[2], 1.0f};
    d->SetPixelShaderConstant(0, constant, 1);
}

// ---- glows ----

void light_DrawSprites()
{
    if (g_suppressed)
        return;
    D3DMATRIX identity;
    // The corners are computed in world space, so no world transform may apply.
    math_MatrixIdentityF(&identity);
    gsys_SetWorldMatrix(&identity);
    gsys_LightingOff();
    if (GMaterial* glow = light_GlowMaterial())
        Ghw.SelectMaterial(glow, 0x500000);
    const D3DMATRIX& iv = gsys_InverseViewMatrix();
    const D3DMATRIX& view = gsys_ViewMatrix();
    // Row 3 of the inverse view matrix is the camera position; rows 0 and 1, used below, are its
    // right and up directions.
    float cam[3] = {iv.m[3][0], iv.m[3][1], iv.m[3][2]};
    GameVector camG;
    math_D3DToGameVector(&camG, cam);
    // Each light adds 18 vertices and the batch is drawn once it holds 192 or more, so the spare
    // 18 let the last light finish. Ten lights make 180, and the eleventh makes 198 and triggers
    // the draw.
    PrimVertex batch[192 + 18];
    int32_t n = 0;
    for (int32_t s = 0; s < g_count; s++) {
        const LightRecord& r = g_table[s];
        if (!usable(r))
            continue;
        GameVector p = r.pos;
        if (r.flags & LIGHT_LOWER)
            p.z -= r.radius / 2;
        p.x += 512;
        int64_t dx = int64_t(p.x) - camG.x, dy = int64_t(p.y) - camG.y, dz = int64_t(p.z) - camG.z;
        int64_t d2 = (dx * dx + dy * dy + dz * dz) >> 16;
        // Both branches give the distance in 16.16; the near one keeps more bits by scaling before
        // the root. For 3 units d2 is 589824, times 256 has the root 12288, and times 16 gives
        // 196608.
        int64_t d = d2 > 0x800000 ? int64_t(std::llround(std::sqrt(double(d2)))) * 256
                                  : int64_t(std::llround(std::sqrt(double(d2) * 256.0))) * 16;
        // Glows stop at 100 units. A distance of 0 gives no direction towards the camera.
        if (d == 0 || d > 0x640000)
            continue;
        float pf[3];
        math_GameToD3DVector(pf, &p);
        auto depthOf = [&view](const float* q) {
            return q[0] * view.m[0][2] + q[1] * view.m[1][2] + q[2] * view.m[2][2] + view.m[3][2];
        };
        if (!(depthOf(pf) > gsys_NearPlane()))
            continue;
        float colour[3];
        scaledColour(r, 0.0625f, colour);
        float units = float(r.radius) / 65536.0f, h = units * 0.5f;
        float right[3], up[3], step[3];
        for (int i = 0; i < 3; i++) {
            right[i] = iv.m[0][i] * h;
            up[i] = iv.m[1][i] * h;
            // Points from the light to the camera and is then shortened to a tenth of the radius.
            step[i] = cam[i] - pf[i];
        }
        float len = std::sqrt(step[0] * step[0] + step[1] * step[1] + step[2] * step[2]);
        for (float& v : step)
            v = len > 0 ? v / len * 0.1f * units : 0.0f;
        // Three camera-facing quads are stacked, each a step nearer the camera and 0.66 the size
        // of the one before. With a radius of 8 units their half sizes are 4, 2.64 and about 1.74,
        // at 0.8, 1.6 and 2.4 units from the light.
        for (int q = 0; q < 3; q++) {
            for (int i = 0; i < 3; i++)
                pf[i] += step[i];
            // Dims a quad as it comes closer to the camera plane than half the radius, which
            // avoids a sudden disappearance: at depth 2 with h = 4 it has half its colour.
            // Stepping forward can make the depth negative, hence the clamp.
            float fade = h > 0 ? depthOf(pf) / h : 0.0f;
            fade = fade < 0 ? 0 : fade > 1 ? 1 : fade;
            uint32_t c = gsys_PackColour(colour[0] * fade, colour[1] * fade, colour[2] * fade);
            auto corner = [&](float sr, float su, float u, float v) {
                PrimVertex& o = batch[n++];
                o = PrimVertex{pf[0] + sr * right[0] + su * up[0],
                               pf[1] + sr * right[1] + su * up[1],
                               pf[2] + sr * right[2] + su * up[2],
                               c,
                               0,
                               u,
                               v,
                               0.5f,
                               0.5f};
            };
            corner(-1, 1, 0, 0);
            corner(1, 1, 1, 0);
            corner(-1, -1, 0, 1);
            corner(-1, -1, 0, 1);
            corner(1, 1, 1, 0);
            corner(1, -1, 1, 1);
            for (int i = 0; i < 3; i++) {
                right[i] *= 0.66f;
                up[i] *= 0.66f;
            }
        }
        if (n >= 192) {
            prim_Draw(GPU_PT_TRIANGLELIST, batch, n);
            n = 0;
        }
    }
    if (n)
        prim_Draw(GPU_PT_TRIANGLELIST, batch, n);
    // Undoes gsys_LightingOff for whatever is drawn next; the suppressed case returns before
    // lighting is changed.
    if (GpuDevice* d = ghw_GetDevice())
        d->SetRenderState(GPU_RS_LIGHTING, 1);
}

// ---- life cycle ----

void light_CreateTextures()
{
    g_tex2d = makeTexture("texlight2d", 64, 0x40001, light_Pixel2D);
    g_tex1d = makeTexture("texlight1d", 64, 0x40001, light_Pixel1D);
    g_texCorona = makeTexture("texlightcrn", 128, 1, light_PixelCorona);
    freeVolume();
    if (gsys_Caps().volumeTextures) {
        std::vector<uint32_t> voxels(32 * 32 * 32);
        for (int32_t z = 0; z < 32; z++)
            for (int32_t y = 0; y < 32; y++)
                for (int32_t x = 0; x < 32; x++)
                    voxels[size_t(z) * 1024 + size_t(y) * 32 + size_t(x)] = light_PixelVolume(x, y, z);
        g_volume = new GVolume;
        g_volume->Create(32, 32, 32, voxels.data(), 0x40001);
        // An existing wrapper is given the new volume, so pointers to it stay valid; a new one is
        // made only when the library has destroyed the old.
        if (liveTexture(g_volumeTexture, g_volumeSerial)) {
            ghw_SetTextureDevice(g_volumeTexture, g_volume->volume);
        } else {
            g_volumeTexture = ghw_CreateTextureFromDevice("", g_volume->volume, 0x40001);
            g_volumeSerial = g_volumeTexture ? g_volumeTexture->res.serial : 0;
        }
    }
    releaseMaterial(&g_terrainA, &g_terrainASerial);
    releaseMaterial(&g_terrainB, &g_terrainBSerial);
    releaseMaterial(&g_glow, &g_glowSerial);
    releaseMaterial(&g_shader1, &g_shader1Serial);
    releaseMaterial(&g_shader2, &g_shader2Serial);
    g_terrainA = keep(Ghw.CreateMaterial2(g_tex2d, g_tex1d, 0x600, 6), &g_terrainASerial);
    g_terrainB = keep(Ghw.CreateMaterial2(g_tex2d, g_tex1d, 0x602, 6), &g_terrainBSerial);
    g_glow = keep(Ghw.CreateMaterial(g_texCorona, 0x602), &g_glowSerial);
    freePixelShader();
    makePixelShader();
    // Without a pixel shader both shader materials stay null, as released above, and
    // light_ShaderMaterial returns null.
    if (g_pixelShader) {
        GStageDesc d1{}, d2{};
        d1.w[1] = 2;
        d1.w[2] = 1;
        d1.w[3] = 0;
        d2.w[1] = 2;
        d2.w[2] = 2;
        d2.w[3] = 1;
        GTexture* volume = liveTexture(g_volumeTexture, g_volumeSerial) ? g_volumeTexture : nullptr;
        g_shader1 =
            keep(ghw_CreateShaderMaterial4(g_tex2d, g_tex1d, volume, nullptr, &d1, g_pixelShader, 0), &g_shader1Serial);
        g_shader2 =
            keep(ghw_CreateShaderMaterial4(g_tex2d, g_tex1d, volume, nullptr, &d2, g_pixelShader, 0), &g_shader2Serial);
    }
}

void light_Init()
{
    emptyTable();
    g_suppressed = 0;
    light_CreateTextures();
}

// Drops only the device shader and volume. The lights, textures and materials stay, and
// light_Recreate builds the graphics objects again without touching the table.
void light_Release()
{
    freePixelShader();
    freeVolume();
}

void light_Recreate() { light_CreateTextures(); }

// Turns the device lights off while the table still says which are in use, then empties it.
// Textures and materials are kept.
void light_Reset()
{
    tableOff();
    emptyTable();
    g_suppressed = 0;
}

void light_Shutdown()
{
    tableOff();
    // Has to come before the wrapping texture is released, since it detaches the volume from that
    // texture.
    freeVolume();
    freePixelShader();
    if (liveTexture(g_volumeTexture, g_volumeSerial))
        Ghw.ReleaseTexture(g_volumeTexture);
    g_volumeTexture = nullptr;
    emptyTable();
}

// Checked on each call, as the library may have destroyed the texture since; callers must expect
// null.
GTexture* light_GetAttenuationVolume()
{
    return liveTexture(g_volumeTexture, g_volumeSerial) ? g_volumeTexture : nullptr;
}
// Takes 1 or 2; another number or a destroyed material gives null, and the terrain passes then
// skip SelectMaterial.
GMaterial* light_TerrainMaterial(int32_t n)
{
    return n == 1 && liveMaterial(g_terrainA, g_terrainASerial) ? g_terrainA
        : n == 2 && liveMaterial(g_terrainB, g_terrainBSerial)  ? g_terrainB
                                                                : nullptr;
}
GMaterial* light_GlowMaterial() { return liveMaterial(g_glow, g_glowSerial) ? g_glow : nullptr; }
GMaterial* light_ShaderMaterial(int32_t n)
{
    return n == 1 && liveMaterial(g_shader1, g_shader1Serial) ? g_shader1
        : n == 2 && liveMaterial(g_shader2, g_shader2Serial)  ? g_shader2
                                                              : nullptr;
}
uint32_t light_PixelShader() { return g_pixelShader; }

// The map environment: defaults, the environment keys of the terrain and
// environment files, the map-load steps, the per-frame fog and cloud update
// and the colour getters and setters.
#include "terrain_fx/sky/sky.h"

#include <cstdlib>
#include <cstring>

#include "foundation/files/file.h"
#include "foundation/text/str.h"
#include "render/gsys/gsys_camera.h"
#include "render/world/worldgfx.h"

// Eased values pass through stages: the defaults, file keys and header setters write file,
// sky_ResetBaseColours copies file to base, and sky_ApplyBaseColours copies base to current.
// Drawing reads current. Plain fields such as water and lightning have one stage only.
EnvSettings sky_Env;
WeatherState sky_Weather;
// These are references into sky_Env, not copies: sky_SetDefaults clears them along with the
// structure, and a write through either name is seen by both.
Fixed16& sky_WaterLevel = sky_Env.waterLevel;
Fixed16& sky_FogDistance = sky_Env.fogDistance.current;
uint32_t& sky_TerrainColour = sky_Env.terrain;
int32_t sky_WorldFlash = 0;
int32_t sky_WorldFlashDecay = 0;
uint32_t sky_FlickerPhase = 0;
int32_t sky_FlickerTable[256];
int32_t sky_SwingTable[256];
int32_t sky_FogLevel = 0;
uint32_t sky_FogColour = 0;

namespace {

constexpr Fixed16 kUnit = 65536;

// Covers an index past the count and a null entry, so callers may ask for a value the line does
// not have.
const char* tok(const DefTokens* t, uint32_t k) { return k < t->count && t->token[k] ? t->token[k] : ""; }

// Decimal integers as the files write them; no range check, but a value that
// does not fit saturates rather than wrapping.
int32_t readInt(const char* s)
{
    // Parsing stops at the first character that is not a digit, so "12abc" gives 12, and text
    // without a leading number gives 0.
    long long v = std::strtoll(s, nullptr, 10);
    if (v > INT32_MAX)
        return INT32_MAX;
    return v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// n units as Fixed16 with the product kept in range.
Fixed16 times(int32_t n, int32_t scale)
{
    // The product is formed in 64 bits before the clamp: 40000 * 65536 is 2,621,440,000, which
    // would not fit in 32 bits and becomes INT32_MAX.
    int64_t v = static_cast<int64_t>(n) * scale;
    if (v > INT32_MAX)
        return INT32_MAX;
    return v < INT32_MIN ? INT32_MIN : static_cast<Fixed16>(v);
}

// r×65536 + g×256 + b: numbers above 255 carry into the next channel, as written.
uint32_t readColour(const DefTokens* t)
{
    // Unsigned arithmetic keeps negative or huge components well defined. For example 0 1 300
    // gives 256 + 300 = 556 = 0x00022C, so green ends up as 2 and blue as 44.
    return static_cast<uint32_t>(readInt(tok(t, 1))) * 65536u + static_cast<uint32_t>(readInt(tok(t, 2))) * 256u +
        static_cast<uint32_t>(readInt(tok(t, 3)));
}

// A name that overflows its field is refused, keeping the previous value.
void setName(char* field, const char* value, const char* ext)
{
    char tmp[sky_NameLen + 8];
    if (std::strlen(value) >= sizeof tmp)
        return;
    std::strcpy(tmp, value);
    if (ext)
        str_SetExtension(tmp, ext);
    // Tested again because the extension can change the length. The longest name kept is
    // sky_NameLen - 1 characters, leaving a byte for the terminator.
    if (std::strlen(tmp) >= sky_NameLen)
        return;
    std::strcpy(field, tmp);
}

// The stage copies in sky_ResetBaseColours and sky_ApplyBaseColours run over these two tables. A
// new eased field must be added here, or its file value never reaches base and current.
EnvColor* easedColours[] = {&sky_Env.fog,   &sky_Env.skyFog,  &sky_Env.sun,   &sky_Env.sky,  &sky_Env.ground,
                            &sky_Env.cloud, &sky_Env.ceiling, &sky_Env.floor, &sky_Env.gain, &sky_Env.dimming};
EnvScalar* easedScalars[] = {&sky_Env.fogDistance, &sky_Env.fov, &sky_Env.cloudHeight, &sky_Env.cloudSpeed};

// One file, read through sky_ReadKey; 0 or -1.
int32_t readFile(const char* name, const char* ext)
{
    char path[80];
    if (std::strlen(name) + 4 >= sizeof path) // base names of more than 75 characters overflow the buffer
        return -1;
    std::strcpy(path, name);
    str_SetExtension(path, ext);
    if (!file_Exists(path))
        return -1;
    // Each line goes through sky_ReadKey, which writes straight into sky_Env, so keys read before
    // a failure stay in force.
    return def_LoadFile(path, sky_ReadKey, 0) != 0 ? -1 : 0;
}

} // namespace

// Call this before sky_LoadEnvironment, since it wipes everything read so far. Only the file stage
// of the eased values is filled; base and current stay 0 until the reset and apply steps run.
void sky_SetDefaults()
{
    EnvSettings& e = sky_Env;
    // The line handler is the one field that survives the clearing.
    const SkyLineProc keep = e.terrainLine;
    std::memset(&e, 0, sizeof e);
    e.terrainLine = keep;
    e.fog.file = e.skyFog.file = 0xC0C0FF;
    e.sun.file = 0x646440;
    e.sky.file = 0x404064;
    e.ground.file = 0x202020;
    e.cloud.file = 0x808080;
    e.ceiling.file = 0x333640;
    e.floor.file = 0x2E1A1A;
    e.gain.file = e.dimming.file = 0x404040;
    e.lightning = 0x808080;
    e.terrain = 0xFFFFFF;
    e.terrainComp = 0x808080;
    e.vertex = 0x808080;
    e.water = 0x4080C0;
    e.murk = 0x308080;
    e.fogDistance.file = 1000 * kUnit;
    e.fogType = 1;
    e.fov.file = 80 * kUnit;
    e.cloudHeight.file = 200 * kUnit;
    e.cloudSpeed.file = 0;
    e.waterLevel = 0;
    e.fogLimit = 1024 * kUnit;
    e.windGain = 256;
    e.sunSlope = 60;
    e.waterOpacity = 0;
    std::strcpy(e.cloudMap1, "cld_day1.pcx");
    std::strcpy(e.cloudMap2, "cld_day1b.pcx");
    std::strcpy(e.sunModel, "fsun.3di");
    std::strcpy(e.glareModel, "fglare.3di");
    std::strcpy(e.starModel, "fstar.3di");
}

// The terrain file is required and the environment file optional. The environment file is read
// second, so where both give the same key its value normally wins; fog_rgb's effect on the sky fog
// is the exception. The handler stays installed and is offered the lines of both files.
int32_t sky_LoadEnvironment(const char* terrain, const char* env, SkyLineProc terrainLine)
{
    sky_Env.terrainLine = terrainLine;
    if (readFile(terrain ? terrain : "", "trn") != 0)
        return -1;
    if (!env || !env[0])
        return 0;
    return readFile(env, "env");
}

int32_t sky_ReadKey(DefTokens* tokens, int32_t line)
{
    if (!tokens || tokens->count == 0)
        return 0;
    EnvSettings& e = sky_Env;
    // The handler sees each line first. A nonzero answer means it has taken the line, and the keys
    // below are then not tried.
    if (e.terrainLine && e.terrainLine(tokens, line) != 0)
        return 0;
    const char* key = tok(tokens, 0);
    const char* v1 = tok(tokens, 1);
    struct ColourKey {
        const char* key;
        uint32_t* field;
    };
    // ambient_rgb and ground_rgb share one field, so whichever comes later in the files wins.
    const ColourKey colours[] = {
        {"sun_rgb", &e.sun.file},         {"ambient_rgb", &e.ground.file}, {"ground_rgb", &e.ground.file},
        {"sky_rgb", &e.sky.file},         {"lightning_rgb", &e.lightning}, {"cloud_rgb", &e.cloud.file},
        {"ceiling_rgb", &e.ceiling.file}, {"floor_rgb", &e.floor.file},
    };
    for (const ColourKey& c : colours)
        if (str_EqualNoCase(key, c.key)) {
            *c.field = readColour(tokens);
            return 0;
        }
    if (str_EqualNoCase(key, "terrain_rgb")) {
        e.terrain = readColour(tokens);
        uint32_t comp = 0;
        for (int s = 0; s < 24; s += 8) {
            const uint32_t c = (e.terrain >> s) & 255;
            // The complement is 128 * 255 / c, limited to 255: 255 gives 128, 200 gives 163, and
            // 128 or less gives 255. Zero is handled apart to avoid the division and gives 128.
            uint32_t k = c == 0 ? 128 : 32640 / c;
            comp |= (k > 255 ? 255 : k) << s;
        }
        e.terrainComp = comp;
        return 0;
    }
    const ColourKey plain[] = {{"vertex_rgb", &e.vertex}, {"water_rgb", &e.water}, {"murk_rgb", &e.murk}};
    for (const ColourKey& c : plain)
        if (str_EqualNoCase(key, c.key)) {
            *c.field = readColour(tokens);
            return 0;
        }
    // The scales differ by key. sky_height and fog_level count whole units, water_height half
    // units (10 gives 327680, which is 5.0) and sky_speed 1/64 units (64 gives 65536).
    if (str_EqualNoCase(key, "sun_slope"))
        e.sunSlope = readInt(v1);
    else if (str_EqualNoCase(key, "sky_height"))
        e.cloudHeight.file = times(readInt(v1), kUnit);
    else if (str_EqualNoCase(key, "sky_speed"))
        e.cloudSpeed.file = times(readInt(v1), 1024);
    else if (str_EqualNoCase(key, "water_height"))
        e.waterLevel = times(readInt(v1), 32768);
    else if (str_EqualNoCase(key, "water_opacity")) {
        // This key takes a fraction: 0.5 gives 32768. The value is tested for NaN and clamped
        // before the cast, because converting a double that does not fit an integer is undefined.
        const double d = std::strtod(v1, nullptr) * 65536.0;
        e.waterOpacity = d != d ? 0 : d >= 2147483647.0 ? INT32_MAX : d <= -2147483648.0 ? INT32_MIN : (Fixed16)d;
    } else if (str_EqualNoCase(key, "sky_map1"))
        setName(e.cloudMap1, v1, "pcx");
    else if (str_EqualNoCase(key, "sky_map2"))
        setName(e.cloudMap2, v1, "pcx");
    else if (str_EqualNoCase(key, "fog_level"))
        e.fogDistance.file = times(readInt(v1), kUnit);
    else if (str_EqualNoCase(key, "fog_type"))
        e.fogType = readInt(v1);
    else if (str_EqualNoCase(key, "fog_rgb")) {
        e.fog.file = readColour(tokens);
        // The sky fog follows fog_rgb only while it still holds its default, so an earlier
        // skyfog_rgb of another colour is kept. Once a first fog_rgb has changed it, a second one,
        // for instance in the environment file, changes the ground fog alone.
        if (e.skyFog.file == 0xC0C0FF)
            e.skyFog.file = e.fog.file;
    } else if (str_EqualNoCase(key, "skyfog_rgb"))
        e.skyFog.file = readColour(tokens);
    else if (str_EqualNoCase(key, "sun_3di"))
        setName(e.sunModel, v1, nullptr);
    else if (str_EqualNoCase(key, "glare_3di"))
        setName(e.glareModel, v1, nullptr);
    else if (str_EqualNoCase(key, "star_3di"))
        setName(e.starModel, v1, nullptr);
    // Unknown keys also end here and are ignored without an error.
    return 0;
}

void sky_SetHeaderFogLevel(int32_t units)
{
    sky_FogLevel = units;
    // Shares its field with the fog_level key, so the later of the two wins. It must run before
    // sky_ResetBaseColours to have an effect on base.
    sky_Env.fogDistance.file = times(units, kUnit);
}

void sky_SetHeaderFogColour(uint32_t rgb)
{
    sky_FogColour = rgb;
    // Unlike the fog_rgb key, this leaves the sky fog colour alone.
    sky_Env.fog.file = rgb;
}

// Run after the files and header values are in, and before sky_ApplyBaseColours, which reads the
// base values filled here.
void sky_ResetBaseColours()
{
    for (EnvColor* c : easedColours)
        c->base = c->file;
    // Has to follow the loop: gain and dimming start from this fixed value whatever their file
    // stage holds.
    sky_Env.gain.base = sky_Env.dimming.base = 0x404040;
    for (EnvScalar* s : easedScalars)
        s->base = s->file;
    WeatherState& w = sky_Weather;
    w.quake = w.nearFlash = w.farFlash = 0;
    sky_WorldFlash = sky_WorldFlashDecay = 0;
    // Going back to a fixed value gives the weather state the same starting point after each
    // reset.
    w.random = 0x12333333;
}

void sky_ApplyBaseColours()
{
    for (EnvColor* c : easedColours) {
        // Current and target are made equal and the fraction cleared, so no colour is left halfway
        // through a change.
        c->current = c->target = c->base;
        c->fraction = 0;
        c->flash = 0;
    }
    for (EnvScalar* s : easedScalars)
        s->current = s->base;
    // Zero differs from any nonzero distance or height, so the next sky_UpdateFogAndClouds sends
    // both again even when the new map uses the same values.
    sky_Env.lastFogDistance = 0;
    sky_Env.lastCloudHeight = 0;
    // The steps come last so that they start from the values just copied.
    for (int i = 0; i < 255; ++i)
        sky_WeatherStep();
}

void sky_UpdateFogAndClouds()
{
    EnvSettings& e = sky_Env;
    // Distance and height are sent only on a change. A new fogType alone does not trigger a send;
    // it goes out with the next change of distance.
    if (e.fogDistance.current != e.lastFogDistance) {
        gsys_SetFogMode(0.5f, static_cast<float>(e.fogDistance.current) / 65536.0f, e.fogType);
        e.lastFogDistance = e.fogDistance.current;
    }
    if (e.cloudHeight.current != e.lastCloudHeight) {
        worldgfx_SetCloudHeight(e.cloudHeight.current);
        e.lastCloudHeight = e.cloudHeight.current;
    }
    // Sent on every call, so a colour change gets through while the distance stands still.
    gsys_SetFogColor(e.fog.current);
}

// For the staged colours the setters write base but the getters read current. After
// sky_SetFogColor, sky_GetFogColor still returns the old colour until base has been carried over
// to current. Lightning and water have a single stage and read back at once.
uint32_t sky_GetLightningColor() { return sky_Env.lightning; }
void sky_SetLightningColor(uint32_t rgb) { sky_Env.lightning = rgb; }
uint32_t sky_GetFogColor() { return sky_Env.fog.current; }
void sky_SetFogColor(uint32_t rgb) { sky_Env.fog.base = rgb; }
uint32_t sky_GetSkyFogColor() { return sky_Env.skyFog.current; }
void sky_SetSkyFogColor(uint32_t rgb) { sky_Env.skyFog.base = rgb; }
uint32_t sky_GetSunColor() { return sky_Env.sun.current; }
void sky_SetSunColor(uint32_t rgb) { sky_Env.sun.base = rgb; }
uint32_t sky_GetSkyColor() { return sky_Env.sky.current; }
void sky_SetSkyColor(uint32_t rgb) { sky_Env.sky.base = rgb; }
uint32_t sky_GetGroundColor() { return sky_Env.ground.current; }
void sky_SetGroundColor(uint32_t rgb) { sky_Env.ground.base = rgb; }
uint32_t sky_GetWaterColor() { return sky_Env.water; }
void sky_SetWaterColor(uint32_t rgb) { sky_Env.water = rgb; }
uint32_t sky_GetCloudColor() { return sky_Env.cloud.current; }
void sky_SetCloudColor(uint32_t rgb) { sky_Env.cloud.base = rgb; }
uint32_t sky_GetCeilingColor() { return sky_Env.ceiling.current; }
void sky_SetCeilingColor(uint32_t rgb) { sky_Env.ceiling.base = rgb; }
uint32_t sky_GetFloorColor() { return sky_Env.floor.current; }
void sky_SetFloorColor(uint32_t rgb) { sky_Env.floor.base = rgb; }

// Clears exactly 12 bytes, the size of three 32-bit values; the record must be at least that long.
void sky_ClearVector(void* record) { std::memset(record, 0, 12); }

void sky_IntersectWaterLevel(const GameVector* a, const GameVector* b, GameVector* out)
{
    // Walked upward: from the lower end.
    GameVector s = *a;
    // Differences are taken in 64 bits because two 32-bit coordinates can lie further apart than
    // 32 bits can hold.
    int64_t dx = static_cast<int64_t>(b->x) - a->x, dy = static_cast<int64_t>(b->y) - a->y,
            dz = static_cast<int64_t>(b->z) - a->z;
    // Starting from the lower end makes t and dz positive and gives the same point whichever way
    // round a and b are passed.
    if (dz < 0) {
        s = *b;
        dx = -dx;
        dy = -dy;
        dz = -dz;
    }
    const int64_t t = static_cast<int64_t>(sky_WaterLevel) - s.z;
    // For a level segment, or one wholly above or below the water, out is left as it was, so the
    // caller has to set it beforehand to notice this. An end exactly on the water level counts as
    // a hit.
    if (dz == 0 || t < 0 || t > dz)
        return;
    out->z = sky_WaterLevel;
    // The products can pass 64 bits for segments across the whole map.
    out->x = static_cast<int32_t>(s.x + static_cast<int64_t>(static_cast<__int128>(dx) * t / dz));
    out->y = static_cast<int32_t>(s.y + static_cast<int64_t>(static_cast<__int128>(dy) * t / dz));
}

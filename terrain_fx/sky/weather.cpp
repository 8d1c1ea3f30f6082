/*
 * Turns the mission's wind into a per-update vector and moves a fixed pool of precipitation drops
 * with it. weather_SetWind computes weather_Wind; weather_Frame adds that vector to the active
 * drops, lets them fall, ends them just above the water and restarts ended ones around the camera.
 * The drops, the mode and the last camera position live in weather_Precip, and no drop moves while
 * its mode is 0.
 */
#include "terrain_fx/sky/weather.h"

#include <algorithm>
#include <cstring>

#include "foundation/math/fixmath.h"
#include "terrain_fx/sky/sky.h"

GameVector weather_Wind = {0, 0, 0};
uint32_t weather_NoiseWord = 0;
int32_t weather_WindHeading = 0;
int32_t weather_WindSpeed = 0;
Precipitation weather_Precip;

namespace {

int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

void weather_SetWind(int32_t heading, int32_t speed)
{
    weather_WindHeading = heading;
    weather_WindSpeed = speed;
    // 64-bit throughout: speed x 65536000 passes 32 bits from a speed of 33.
    const int64_t turn = (90 - static_cast<int64_t>(heading)) * 65536 / 360;
    // Heading 0 becomes a quarter turn, and the half turn added makes the vector point away from
    // the heading.
    const BinAngle angle = static_cast<BinAngle>(static_cast<uint64_t>(turn) << 16) + 0x80000000u;
    // Speed 36 gives 10082, about 0.154 units per update.
    const int64_t s = static_cast<int64_t>(speed) * 65536000 / 60 / 60 / 65;
    Fixed22 sn = 0, cs = 0;
    math_SinCos(angle, &sn, &cs);
    weather_Wind.x = clamp32((cs * s) >> 22);
    weather_Wind.y = clamp32((sn * s) >> 22);
    weather_Wind.z = 0;
}

void weather_RandomWind()
{
    // The heading is drawn before the speed; swapping the two draws would give other winds from
    // the same stream.
    const int32_t heading = (math_Random2() * 360) >> 16;
    const int32_t speed = math_Random2() >> 11;
    weather_SetWind(heading, speed);
}

void weather_SetMode(int32_t mode) { weather_Precip.mode = mode; }

void weather_Clear()
{
    std::memset(&weather_Precip, 0, sizeof weather_Precip);
    weather_Wind = {0, 0, 0};
}

void weather_Frame(const GameVector* camera)
{
    Precipitation& p = weather_Precip;
    if (camera)
        p.camera = *camera;
    if (p.mode == 0)
        return;
    const bool rain = p.mode == 1;
    const Fixed16 fall = rain ? -20480 : -2048; // 0.3125 or 0.03125 units per update
    int32_t quota = rain ? 5 : 1;
    const int64_t floor = static_cast<int64_t>(sky_WaterLevel) + 1024; // 1/64 unit above the water
    for (PrecipDrop& d : p.drops) {
        if (d.active) {
            d.x = clamp32(static_cast<int64_t>(d.x) + weather_Wind.x);
            d.y = clamp32(static_cast<int64_t>(d.y) + weather_Wind.y);
            d.z = clamp32(static_cast<int64_t>(d.z) + fall);
            if (d.z <= floor)
                d.active = 0;
        }
        // A drop that ended in this pass can start again at once while quota is left. At 5 a pass,
        // rain needs at least 205 updates to fill the pool of 1024.
        if ((!d.active || d.z <= -65536) && quota > 0) {
            --quota;
            const BinAngle angle = static_cast<BinAngle>(math_Random3()) << 16;
            const int64_t radius = static_cast<int64_t>(math_Random3()) * 64;
            Fixed22 sn = 0, cs = 0;
            math_SinCos(angle, &sn, &cs);
            d.x = clamp32(p.camera.x + ((radius * cs) >> 22));
            d.y = clamp32(p.camera.y + ((radius * sn) >> 22));
            d.z = clamp32(static_cast<int64_t>(p.camera.z) + 16 * 65536);
            d.active = 1;
        }
    }
}

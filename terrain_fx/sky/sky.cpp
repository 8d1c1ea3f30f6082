#include "terrain_fx/sky/sky.h"

#include <cstring>

Fixed16 sky_WaterLevel = 0;
Fixed16 sky_FogDistance = 1000 * 65536; // STANDIN(environment): fixed until the environment reader lands
int32_t sky_WorldFlash = 0;
int32_t sky_WorldFlashDecay = 0;
uint32_t sky_FlickerPhase = 0;
int32_t sky_FlickerTable[256];
int32_t sky_SwingTable[256];
uint32_t sky_TerrainColour = 0xFFFFFF; // STANDIN(environment): the default until the environment reader lands

void sky_ClearVector(void* record) { std::memset(record, 0, 12); }

void sky_IntersectWaterLevel(const GameVector* start, const GameVector* end, GameVector* out)
{
    int64_t a = (int64_t)start->z - sky_WaterLevel, b = (int64_t)end->z - sky_WaterLevel;
    if ((a > 0 && b > 0) || (a < 0 && b < 0) || a == b)
        return;
    // The way from start to the plane as num / den; 128-bit keeps the products exact.
    __int128 num = a, den = a - b;
    out->x = (int32_t)(start->x + (int64_t)(((__int128)end->x - start->x) * num / den));
    out->y = (int32_t)(start->y + (int64_t)(((__int128)end->y - start->y) * num / den));
    out->z = sky_WaterLevel;
}

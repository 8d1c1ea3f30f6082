#include "foundation/platform/standin.h"
#include "terrain_fx/sky/weather.h"

int32_t weather_WindHeading = 0;
int32_t weather_WindSpeed = 0;

// STANDIN(environment): the wind is only kept as given (no per-tick vector), no drops exist; each call is noted.
void weather_SetWind(int32_t heading, int32_t speed)
{
    standin_Note("weather_SetWind", heading);
    weather_WindHeading = heading;
    weather_WindSpeed = speed;
}
void weather_RandomWind() { standin_Note("weather_RandomWind"); }
void weather_SetMode(int32_t mode) { standin_Note("weather_SetMode", mode); }
void weather_Clear() { standin_Note("weather_Clear"); }
void weather_Frame(const GameVector*) { standin_Note("weather_Frame"); }

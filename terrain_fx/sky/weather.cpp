#include "terrain_fx/sky/weather.h"

GameVector weather_Wind = {0, 0, 0}; // STANDIN(environment): still air
uint32_t weather_NoiseWord = 0;      // STANDIN(environment): fixed

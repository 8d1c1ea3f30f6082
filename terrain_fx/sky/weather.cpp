#include "terrain_fx/sky/weather.h"

GameVector weather_Wind = {0, 0, 0}; // least: still air until the weather lands
uint32_t weather_NoiseWord = 0;      // least: fixed

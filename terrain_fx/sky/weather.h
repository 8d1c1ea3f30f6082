#pragma once
// Weather values that the game world reads.
#include <cstdint>

#include "foundation/types.h"

// Wind, Fixed16 per update in game axes; rounds above the water are dragged by it.
extern GameVector weather_Wind;
// Pseudo-random word advanced by the weather step (camera shake).
extern uint32_t weather_NoiseWord;

// The wind: heading in degrees and speed, as set last (0, 0 = calm).
extern int32_t weather_WindHeading;
extern int32_t weather_WindSpeed;
void weather_SetWind(int32_t heading, int32_t speed);
// A random heading (0..360 degrees) and speed.
void weather_RandomWind();
// Precipitation: 0 none, 1 rain, 2 snow.
void weather_SetMode(int32_t mode);
// Empties the precipitation drop table (mission end).
void weather_Clear();
// Once per update: moves, kills and spawns the drops around the point.
void weather_Frame(const GameVector* around);

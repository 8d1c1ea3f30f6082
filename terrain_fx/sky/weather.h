#pragma once
// The mission's wind and the precipitation drops kept around the camera.
// Main thread only.
#include <cstdint>

#include "foundation/types.h"

// Wind, Fixed16 per update in game axes (z always 0); rounds above the water
// are dragged by it and the particles blown.
extern GameVector weather_Wind;
// Pseudo-random word advanced by the weather step (camera shake).
extern uint32_t weather_NoiseWord;

// The wind as set last: heading in degrees and speed (0, 0 = calm).
extern int32_t weather_WindHeading;
extern int32_t weather_WindSpeed;
// The wind blowing from the heading (degrees) at the speed (km/h): a vector
// pointing away from the heading, its length per game update.
void weather_SetWind(int32_t heading, int32_t speed);
// Heading 0..359 and speed 0..31 from the game's second random stream.
void weather_RandomWind();

constexpr int weather_DropCount = 1024;
struct PrecipDrop {
    Fixed16 x, y, z;
    int32_t active;
};
struct Precipitation {
    int32_t mode; // 0 none, 1 rain, 2 snow
    GameVector camera;
    PrecipDrop drops[weather_DropCount];
};
extern Precipitation weather_Precip;

// Precipitation: 0 none, 1 rain, 2 snow.
void weather_SetMode(int32_t mode);
// Mission end: drops, wind, stored camera position and mode cleared.
void weather_Clear();
// Once per update with the camera (null: the last one given): moves, ends and
// starts the drops; nothing while the mode is 0.
void weather_Frame(const GameVector* camera);

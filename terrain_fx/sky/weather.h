#pragma once
// Weather values that the game world reads.
#include <cstdint>

#include "foundation/types.h"

// Wind, Fixed16 per update in game axes; rounds above the water are dragged by it.
extern GameVector weather_Wind;
// Pseudo-random word advanced by the weather step (camera shake).
extern uint32_t weather_NoiseWord;

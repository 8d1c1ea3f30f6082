#include "terrain_fx/water/wake.h"

void wake_Update() {} // least: no wakes yet

#include "terrain_fx/water/wake.h"

void wake_Update() {} // STANDIN(water): no wakes yet

#include "mission/cine/cine.h"

int32_t cine_SkipActive = 0;

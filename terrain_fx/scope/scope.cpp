#include "terrain_fx/scope/scope.h"

int scope_IsActive() { return 0; } // least: no scope view yet

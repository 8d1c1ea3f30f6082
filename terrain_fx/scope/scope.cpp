#include "terrain_fx/scope/scope.h"

int scope_IsActive() { return 0; } // STANDIN(water): no scope view yet

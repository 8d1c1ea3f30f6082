#include "world/weapons/ammodef.h"

// STANDIN(weapons): no record is found by name.
int32_t ammodef_FindByName(const char*) { return 0; }

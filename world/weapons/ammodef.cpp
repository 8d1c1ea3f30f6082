#include "world/weapons/ammodef.h"

#include "foundation/platform/standin.h"

// STANDIN(weapons): the file is not read yet; each call is only noted.
void ammodef_Load(const char*) { standin_Note("ammodef_Load"); }
void ammodef_Free() { standin_Note("ammodef_Free"); }
// STANDIN(weapons): nothing is read, so no table is loaded
int32_t ammodef_Count() { return 0; }
// STANDIN(weapons): no records, so no check value
uint32_t ammodef_CheckValue(int32_t) { return 0; }

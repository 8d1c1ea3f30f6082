#include "ai/heli/heliblock.h"

void heliblock_Create() {} // STANDIN(heli): no shared block (as after a failed create)
void heliblock_Clear() {}  // STANDIN(heli): nothing mapped
void heliblock_Close() {}  // STANDIN(heli): nothing mapped

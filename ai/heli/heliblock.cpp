#include "ai/heli/heliblock.h"

void heliblock_Create() {} // least: no shared block (as after a failed create)
void heliblock_Clear() {}  // least: nothing mapped
void heliblock_Close() {}  // least: nothing mapped

#include "ui/input/input.h"

void input_LookupFunction(const char*, ItemDef*) {} // STANDIN(commands): no input functions bound

int32_t input_PlayerOut() { return 0; } // STANDIN(commands): the player is never out

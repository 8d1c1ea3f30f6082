#include "ui/input/input.h"

void input_LookupFunction(const char*, ItemDef*) {} // least: no input functions yet
int32_t input_PlayerOut() { return 0; }             // STANDIN(commands): the player is never out

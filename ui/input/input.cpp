#include "ui/input/input.h"

void input_LookupFunction(const char*, ItemDef*) {} // STANDIN(commands): no input functions bound

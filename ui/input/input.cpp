#include "ui/input/input.h"

void input_LookupFunction(const char*, ItemDef*) {} // least: no input functions yet

#include "world/view/target.h"

// STANDIN(world3): every line is clear.
int32_t target_ClearLine(dcb*, dcb*, const GameVector*, const GameVector*) { return 1; }

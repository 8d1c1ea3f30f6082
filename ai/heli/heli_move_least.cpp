#include "ai/heli/heli.h"

// STANDIN(heli): the helicopter does not move yet.
void heli_Move(dcb*) {}

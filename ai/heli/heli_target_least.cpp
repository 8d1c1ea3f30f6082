#include "ai/heli/heli.h"

// STANDIN(heli): the player has no target.
dcb* heli_TargetQuery() { return nullptr; }

#pragma once
// AI combat services that the AI core calls.
#include "foundation/types.h"

#include <cstdint>

struct dcb;

// Raises the alert request of the object's allies within the distance.
void ai_AlertAllies(dcb* object, Fixed16 distance);
// Sets the AI target of the object (none clears it) and keeps the targeted-by counts.
void ai_SetTargetNotify(dcb* object, dcb* target);

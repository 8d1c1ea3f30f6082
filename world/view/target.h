#pragma once
// Lines of sight between objects and points.
#include "foundation/types.h"

#include <cstdint>

struct dcb;

// 1 when nothing solid lies between the points (a and b, either none, are not counted).
int32_t target_ClearLine(dcb* a, dcb* b, const GameVector* from, const GameVector* to);
// 1 when no object of the object's near list (object and other not counted) blocks the
// line; a line under one unit, or an empty near list, is clear.
int32_t target_ClearLineNear(dcb* object, dcb* other, const GameVector* from, const GameVector* to);

#pragma once
// Four-bone vertex skinning on the processor: 60-byte skinned vertices into
// 44-byte plain model vertices in world space, written straight into the
// caller's (locked) output. Main thread only.
#include "foundation/types.h"

#include <cstdint>

// Position blended over four bones (the fourth weight is 1 minus the other
// three), normal carried by the first bone alone (not normalised), the five
// colour and texture words copied. Nothing for a count of 0 or below. A vertex
// naming a bone at or past boneCount is copied untransformed.
void gsys_SkinVertices(const uint8_t* in, uint8_t* out, int32_t count, const D3DMATRIX* bones, int32_t boneCount);

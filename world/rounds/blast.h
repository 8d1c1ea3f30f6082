#pragma once
// The three blast kinds that damage the world around a point (server message 29).
#include "foundation/types.h"

struct dcb;

// A damage blast of the strength at the point, for the source (none: nobody's).
void dcb_BlastAt(dcb* source, const GameVector* point, int32_t strength);
// A fan blast at the point.
void dcb_FanBlastAt(dcb* source, const GameVector* point);
// A burst (artillery impact) of the strength at the point.
void dcb_BurstAt(dcb* source, const GameVector* point, int32_t strength);
// A death animation id for the object (hit part a, side b) in the mode (5 drowned).
int32_t dcb_PickDeathAnim(dcb* object, int32_t a, int32_t b, int32_t mode);

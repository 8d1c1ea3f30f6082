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

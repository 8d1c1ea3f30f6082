#pragma once
// Rotor-wash emitters and the force they put on points.
#include <cstdint>

#include "foundation/types.h"

struct WashEmitter;

// Nearest emitter of strength at least 8192 whose cone holds the point within range; none: null.
WashEmitter* wash_FindNearest(const GameVector* pos, Fixed16 range);
// 0 when no wash reaches the point; else non-zero with strength (0 upward) and unit direction.
int wash_ForceAtPoint(const GameVector* point, int32_t* strength, GameVector* dir);
// The per-update rays and their dust and spray.
void wash_Frame();
// Empties the ground-effect emitter table (mission start).
void wash_Reset();
// The handle of the rotor-wash emitter whose reach holds the point (game units), or 0.
uint32_t wash_FindEmitterAt(const GameVector* pos);
// Pushes a particle's velocity (game units) by the wash of that handle.
void wash_PushParticle(uint32_t handle, GameVector* pos, GameVector* vel);

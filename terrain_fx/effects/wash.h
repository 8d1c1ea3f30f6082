#pragma once
// Rotor-wash ground effects: one emitter per rotor, registered once and updated
// every game update by its owner; once per update random rays go down from
// each active emitter and keep one dust, grass, sand, snow or spray effect at
// the last hit, a wake forms on water, and other code asks how hard the wash
// pushes at a point. Handles are index | 0x8000 (0 none). Main thread only.
#include <cstdint>

#include "foundation/types.h"

struct dcb;
struct EffectInstance;

enum : int32_t { WASH_MAX = 128, WASH_MIN_STRENGTH = 8192 };
enum : uint32_t { WASH_HANDLE_BIT = 0x8000 };

struct WashEmitter {
    dcb* owner;
    uint32_t stamp; // update counter of the last registration or update
    GameVector boxMin, boxMax;
    GameVector pos;
    GameMatrix matrix;
    Fixed16 inner, outer, reach, rayLength;
    int32_t strength; // 16.16; below 8192 the emitter is inactive
    EffectInstance* effect;
    int32_t effectId;
};

// Count 0, no current emitter (mission start).
void wash_Reset();
// The next record for the owner, its handle; 0 when all 128 are taken.
uint32_t wash_Register(dcb* owner, Fixed16 inner, Fixed16 outer, int32_t strength);
// Ignored unless the handle is below the count and the record is the owner's.
void wash_Update(uint32_t handle, dcb* owner, const GameMatrix* matrix, Fixed16 rayLength, int32_t strength);
// The per-update rays and their dust and spray, and the water wakes.
void wash_Frame();
// 0 when no wash reaches the point; else the handle with strength (65536 on
// the axis, 0 at the reach) and unit direction (16.16) written.
uint32_t wash_ForceAtPoint(const GameVector* point, int32_t* strength, GameVector* dir);
// Nearest active emitter above the point within range; none: null.
WashEmitter* wash_FindNearest(const GameVector* pos, Fixed16 range);
// The handle of the emitter a new particle at the point belongs to, or 0.
uint32_t wash_FindEmitterAt(const GameVector* pos);
// Pushes a particle (position and velocity, game units) by that emitter.
void wash_PushParticle(uint32_t handle, GameVector* pos, GameVector* vel);
// The table and its count (tests and the debug display).
const WashEmitter* wash_Table();
int32_t wash_Count();

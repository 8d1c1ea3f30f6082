#pragma once
// Destruction and wrecks: a dying object switches to its husk, throws the husk's
// sub-parts as debris pieces, lights a flash, queues a blast and starts the death
// effects its item names; by its item's death kind ("unit_type") it then falls and
// crashes, or drifts and sinks. Main thread only.
#include <cstdint>

#include "world/objects/dcb.h"

struct DebrisPiece;
struct EffectInstance;

// Emitter slots in the class area: four each for the bubbles, "Fire", "Dead" and
// "Other" points, in that order.
enum : int32_t {
    WRECK_SLOTS_PER_KIND = 4,
    WRECK_BUBBLE_SLOTS = 0,
    WRECK_FIRE_SLOTS = 4,
    WRECK_DEAD_SLOTS = 8,
    WRECK_OTHER_SLOTS = 12,
    WRECK_SLOT_COUNT = 16,
};
// The husk nodes that can be thrown: the item's 16 part-type entries (nodes 1..16).
enum : int32_t { WRECK_MAX_THROWN_NODE = 16 };
// wreck_StartDeath flag: the state is being restored, nothing is heard or shown.
enum : uint32_t { WRECK_QUIET = 0x1 };

// Wreck words of the dcb.
inline int32_t& wreck_RollRate(dcb* o) { return reinterpret_cast<int32_t&>(o->spin[0]); }
inline int32_t& wreck_PitchRate(dcb* o) { return reinterpret_cast<int32_t&>(o->spin[1]); }
inline int32_t& wreck_TargetRoll(dcb* o) { return reinterpret_cast<int32_t&>(o->spin[2]); }
inline int8_t& wreck_Bounces(dcb* o) { return o->classByte; }
inline uint32_t& wreck_ThrownMask(dcb* o) { return o->words3[0]; }
inline uint32_t& wreck_Bits(dcb* o) { return reinterpret_cast<uint32_t&>(o->charClass); }
// The emitter slot n (0..15); its handle is stored in the class area.
EffectInstance*& wreck_Slot(dcb* o, int32_t n);

// Starts the destruction by the item's death kind; WRECK_QUIET: no death sound, no death effects.
void wreck_StartDeath(dcb* object, uint32_t flags);
// Debris, flash and blast; the object then runs the update (none: no wreck motion).
void wreck_DefaultDeath(dcb* object, DcbProc update);
void wreck_StartEmitters(dcb* object, uint32_t flags);
void wreck_UpdateEmitters(dcb* object);
void wreck_RemoveEmitters(dcb* object);
// End callback of an effect whose handle is kept in a slot: the slot (its address as
// the argument's key, see wreck.cpp) becomes none.
void wreck_OnEffectEnded(EffectInstance* effect, uint32_t slot);

void wreck_StartFalling(dcb* object, DcbProc update);
void wreck_UpdateFalling(dcb* object);
void wreck_StartSwamped(dcb* object, DcbProc update);
void wreck_UpdateSwamped(dcb* object);
void wreck_StartSinkingBoat(dcb* object, DcbProc update);
void wreck_UpdateSinkingBoat(dcb* object);
void wreck_StartSinkingShip(dcb* object, DcbProc update);
void wreck_UpdateSinkingShip(dcb* object);
void wreck_StartListing(dcb* object, DcbProc update);
void wreck_UpdateListing(dcb* object);
// The named effect along the hull at the level: for bit k of the high 16 bits of the
// mask at k spacings ahead, for bit k of the low 16 bits at k + 1 spacings behind.
void wreck_SpawnHullRow(dcb* object, const char* name, Fixed16 spacing, uint32_t mask, Fixed16 level);

// The bounces a thrown piece starts with: (rand mod maximum) + 1, at least maximum >> 3,
// the maximum read as its byte; 1 for a maximum of 0; at most 127.
int8_t wreck_PieceBounces(int32_t maximum);
// The motion and update of a thrown debris piece.
void wreck_MovePiece(DebrisPiece* piece);
void wreck_UpdatePiece(DebrisPiece* piece);

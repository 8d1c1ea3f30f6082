#pragma once
// AI vehicles: helicopters ("CHel"), planes ("cpln"), ground vehicles
// ("cveh"), boats ("cbot", "cbbt", "cjbt") and trains ("ctrn"). Their class
// functions attach the AI, think, turn hits and destruction into AI messages
// and bind linked guns; their update functions fly or drive the goal that the
// AI states leave in the block. Main thread only; the think stagger and the
// cached ammunition types are emptied by ai_Init.
#include "foundation/types.h"

#include <cstdint>

struct dcb;
struct AiBlock;

// Cached ammunition types, in this order.
enum : int32_t {
    AIVEH_AI_STINGER,
    AIVEH_AI_LAW,
    AIVEH_AI_ROCKET,
    AIVEH_ROCKET,
    AIVEH_SIDEWINDER,
    AIVEH_STINGER,
    AIVEH_AMMO_COUNT
};
// The index of a cached type (resolved on the first init of a mission); 0 unknown.
int32_t aiveh_Ammo(int32_t which);
// Empties the think stagger and the cached ammunition (mission start and end).
void aiveh_Reset();
// Puts the vehicle states' handlers into the AI state table.
void aiveh_InstallStates();

// Class functions.
void aiveh_InitAir(dcb* vehicle);
void aiveh_InitGround(dcb* vehicle);
void aiveh_EventAir(dcb* vehicle, int32_t code, int32_t argument);
void aiveh_EventGround(dcb* vehicle, int32_t code, int32_t argument);
void aiveh_TargetQuery(dcb* vehicle, int32_t ignored, Placement* out, dcb** target);
// Binds up to 16 objects of the vehicle's link number to its "agun" points.
void aiveh_LinkParts(dcb* vehicle);
void aiveh_LinkedUpdate(dcb* vehicle);
// Spawns the effect at every point of that name, near the camera only.
void aiveh_SpawnHardpointEffects(dcb* vehicle, const char* name, const char* effect);
// 1 when the helicopter may fly, 0 when it sat on the ground this update.
int32_t aiveh_SpinRotor(dcb* helicopter, AiBlock* block, int32_t parkedState, int32_t updateMatrix);
void aiveh_DestroyHeli(dcb* helicopter, int32_t airborne, uint32_t deathFlags);
void aiveh_FallWreck(dcb* helicopter);
void aiveh_SettleWreck(dcb* helicopter);
// Keeps the vehicle's loop layer sounding with the item's sound set of that number,
// moving with the vehicle; a dead vehicle, a missing set or a volume of 0 keeps none.
void aiveh_SoundLayer(dcb* vehicle, int32_t layer, int32_t set, uint32_t pitch, uint32_t volume);
// The spin-up rate for a roll of 0..99.
uint32_t aiveh_SpinRate(int32_t roll);

// Update functions.
void aiveh_MoveHeli(dcb* vehicle);
void aiveh_MoveGround(dcb* vehicle);
void aiveh_MoveBoat(dcb* vehicle);
void aiveh_MoveAirboat(dcb* vehicle);
void aiveh_MoveJetBoat(dcb* vehicle);
void aiveh_MovePlane(dcb* vehicle);
// The vehicle's own phase value: its index in the pools.
uint32_t aiveh_Phase(const dcb* vehicle);
// 1 when a step of every n updates with offset k runs for the vehicle this update.
int32_t aiveh_PhaseDue(const dcb* vehicle, uint32_t n, uint32_t k);

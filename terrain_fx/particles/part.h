#pragma once
// Particle effects as the rest of the game sees them: resolve a name to an
// EffectId once, spawn it, move or stop the instance. Positions are game
// GameVectors. Until the particle system lands, these are stand-ins
// (STANDIN(particles1)): nothing is ever spawned, so every spawn gives none and
// every lookup 0.
#include <cstdint>

#include "foundation/types.h"

struct dcb;
struct ModelRecord;

using EffectId = int32_t; // 1-based index of an effect definition; 0 = none

struct EffectInstance;
using EffectEndProc = void (*)(EffectInstance* instance, uint32_t argument);

// A live effect; its first field is the owner object.
struct EffectInstance {
    dcb* owner;
};

// The spawn request.
struct SpawnRecord {
    uint32_t flags;  // bits 0-1 non-zero: direction is valid
    EffectId effect; // below 1: look the effect up by name
    const char* name;
    dcb* owner;
    GameVector pos;
    GameVector dir;
    EffectEndProc endProc; // called with the instance and endArg when it ends
    uint32_t endArg;
};

// Set by "/NOPARTICLES": no effect is found or spawned while it is set.
extern uint8_t part_Disabled;

// Stock effects, resolved by name when the particle system starts (0 until then).
extern EffectId Effect_LargeSplash, Effect_Type6Bubs, Effect_Boat01Steam, Effect_UpsFire, Effect_PDust_S,
    Effect_Boatexp_Shockm, Effect_Boatexp_Shocks, Effect_Boatexp_Bubs, Effect_Boatexp_Bub2s, Effect_Boatexp_Lastbubs,
    Effect_ManFire, Effect_ShipSmokeS, Effect_SmlSplash, Effect_sboatwake;

// 0 when the name is not an effect or effects are off.
EffectId part_FindEffect(const char* name);
// Spawns the record's effect; none while effects are off.
EffectInstance* part_SpawnEffect(const SpawnRecord* record, int reserved);
// Spawns at pos for the owner; source (when given) supplies the direction after its 24-byte head.
EffectInstance* part_SpawnEffectAt(dcb* owner, const void* source, const GameVector* pos, EffectId effect);
// The same by name; none when the name is not an effect.
EffectInstance* part_SpawnEffectNamed(dcb* owner, const void* source, Fixed16 x, Fixed16 y, Fixed16 z,
                                      const char* name);
// Spawns at every point of the model whose name matches.
void part_SpawnAtPoints(dcb* object, ModelRecord* model, const char* point, const char* effect);
// As above, at most n instances stored in slots; the number spawned.
int part_SpawnAtPointsEx(dcb* object, ModelRecord* model, const char* point, const char* effect, EffectInstance** slots,
                         int n);
// Destroys the instance and its emitters at once (null: nothing).
void part_KillEffect(EffectInstance* instance);
// Stops emission; the particles live out (null: nothing).
void part_StopEffect(EffectInstance* instance);
// Stores the end callback of an instance (null instance: nothing).
void part_SetEffectParams(EffectInstance* instance, EffectEndProc proc, uint32_t argument);
// Moves a live effect (point: a model point or null).
void part_SetEffectPos(EffectInstance* instance, const GameVector* pos, const void* point);
// Stops the object's attached effect when it owns it and clears the attachment.
void part_StopAttached(dcb* object);
// Stops every live effect of that name owned by the object.
void part_StopOwnedEffects(dcb* owner, const char* name);
// Moves the object's attached effect to its effect point or position.
void part_UpdateAttached(dcb* object);

// ---- the particle system's life with the missions
// Starts the particle system and reads the particle definition files
// (scrambled with the seed); 0 on failure.
int32_t part_Init(uint32_t seed);
// Resolves the 100 stock effect names, then the curve tables.
void part_LoadStockEffects();
// Texture pages from the graphics of every definition, and their release.
void part_BuildPages();
void part_FreePages();
// Re-resolves the curve tables and rebuilds the texture pages.
void part_ResolveTables();
// Device objects after a reset (and at mission start), released before one (and at mission end).
void part_PostResetCB();
void part_PreResetCB();
// Destroys every live effect instance and its emitters.
void part_KillAll();
// Once per update: wind and light colours to the particle manager, then 0.016 s of motion.
void part_Frame(uint32_t updateNumber);

// ---- callbacks of the particle system
struct SoundSet;
// The collision sound set of that name, or none.
SoundSet* part_FindSoundCB(const char* name);

#pragma once
// Particle effects as the rest of the game sees them: resolve a name to an
// EffectId once, spawn it, move or stop the instance. Positions are game
// GameVectors; the particle classes behind them work in floats on D3D axes.
#include <cstdint>

#include "foundation/types.h"
#include "terrain_fx/particles/ptrlist.h"

struct dcb;
struct ModelRecord;

using EffectId = int32_t; // 1-based index of an effect definition; 0 = none

struct EffectInstance;
using EffectEndProc = void (*)(EffectInstance* instance, uint32_t argument);

class EffectDef;
class ParticleManager;
class Emitter;

// A live effect made for one spawn request: its emitters, one per particle
// definition of its effect; destroyed when they have all finished.
struct EffectInstance {
    dcb* owner;
    uint32_t tags[4]; // the owner's visibility tag words
    EffectDef* def;
    ParticleManager* manager;
    PtrList emitters; // Emitter
    uint32_t visible;
    EffectEndProc endProc;
    uint32_t endArg;

    EffectInstance(EffectDef* def, ParticleManager* manager);
    // Runs the end callback, deletes every emitter without events and clears
    // the owner's attached-effect field when it holds this instance.
    ~EffectInstance();
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;
    // Moves every emitter and its bounds by the same offset (D3D axes).
    void SetPosition(const float p[3]);
    // The orientation of EMITVECTOR emitters.
    void SetDirection(const float dir[3]);
    void StopEmitting();
    // One particle from every emitter that is not a child stream.
    void EmitAt(const float p[3], const float dir[3]);
    // Every emitter unlinked (event 3) and deleted unless the hook keeps it.
    void KillEmitters();
    void RemoveEmitter(PtrListNode* node);
    void SetEndCallback(EffectEndProc proc, uint32_t argument);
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

// The 100 stock effects, each named like the effect it holds; resolved by
// part_LoadStockEffects in this order (0 until then).
extern EffectId Effect_AirExp, Effect_BigSplash, Effect_Bubble, Effect_BullVArmor, Effect_BullVCloth, Effect_BullVDirt,
    Effect_BullVFlesh, Effect_BullVFoliage, Effect_BullVGrass, Effect_BullVHDirt, Effect_BullVIce, Effect_BullVMetal,
    Effect_BullVMud, Effect_BullVSand, Effect_BullVSnow, Effect_BullVStone, Effect_BullVWood, Effect_Claymore,
    Effect_DirtExp, Effect_EjectBlast, Effect_EjectBlast2, Effect_Flame, Effect_GroundExp, Effect_PoolOfBlood,
    Effect_pover_bana, Effect_pover_cact, Effect_pover_cbls, Effect_pover_mrsh, Effect_pover_palm, Effect_pover_pine,
    Effect_pover_scrb, Effect_pover_spin, Effect_Shell_Attach, Effect_Shell_Down, Effect_Shell_Right, Effect_SmokeOrg,
    Effect_Smoke, Effect_SmkTrail, Effect_SmokePuff, Effect_Sploosh, Effect_TreeFoliageExp, Effect_TreeWoodExp,
    Effect_WaterExp, Effect_sboatwake, Effect_sboatwakef, Effect_snowmobilewake, Effect_DirtWake, Effect_WaterSplash,
    Effect_AirBoom, Effect_Boatexp_Bub2m, Effect_Boatexp_Bub2s, Effect_Boatexp_Bubm, Effect_Boatexp_Bubs,
    Effect_Boatexp_Lastbubm, Effect_Boatexp_Lastbubs, Effect_Boatexp_Oilm, Effect_Boatexp_Shockm, Effect_Boatexp_Shocks,
    Effect_DebrisExp, Effect_DebrisFlamel, Effect_DebrisFlamem, Effect_DebrisFlames, Effect_DebrisSmokel,
    Effect_DebrisSmokem, Effect_DebrisSmokes, Effect_DemoDust, Effect_DemoDustM, Effect_DemoDustS, Effect_GiantExp,
    Effect_ManFire, Effect_ManFires, Effect_MedSplash, Effect_LargeSplash, Effect_RwDust, Effect_RwWater, Effect_RwSnow,
    Effect_RwGrass, Effect_RwSand, Effect_ShipSmoke, Effect_ShipSmokeS, Effect_SmlSplash, Effect_SmlWatExp,
    Effect_VexpS, Effect_VexpM, Effect_VexpL, Effect_VexpSL, Effect_BurnScar, Effect_DustBounce, Effect_DustBounceS,
    Effect_DustBounceF, Effect_HeloGroundHit, Effect_EBoat01Exp, Effect_Type5Bubs, Effect_Type6Bubs, Effect_Boat01Steam,
    Effect_UpsFire, Effect_BoatExpSec, Effect_PDust_S, Effect_PDust_M, Effect_PDust_L;

// The one particle manager (none until part_Init) and the effect ids handed out.
extern ParticleManager* part_Manager;
extern int32_t part_EffectCount;
// Read by the emitters: the wind in world units a second on D3D axes ((1, 0, 0)
// until the first part_Frame) and the fixed light direction.
extern float part_Wind[3];
extern const float part_LightDir[3];
// The forward axis of the camera being drawn (written by the draw).
extern float part_CameraForward[3];
extern uint32_t part_DrawEnabled;

// 0 when the name is not an effect or effects are off.
EffectId part_FindEffect(const char* name);
// Spawns the record's effect; none while effects are off.
EffectInstance* part_SpawnEffect(const SpawnRecord* record, int reserved);
// Spawns at pos for the owner; source (when given) supplies the direction after its 24-byte head.
EffectInstance* part_SpawnEffectAt(dcb* owner, const void* source, const GameVector* pos, EffectId effect);
// The same by name; none when the name is not an effect.
EffectInstance* part_SpawnEffectNamed(dcb* owner, const void* source, Fixed16 x, Fixed16 y, Fixed16 z,
                                      const char* name);
// Spawns at every point of the model whose name matches; the number of matches.
int part_SpawnAtPoints(dcb* object, ModelRecord* model, const char* point, const char* effect);
// As above, at most n instances stored in slots; the number spawned.
int part_SpawnAtPointsEx(dcb* object, ModelRecord* model, const char* point, const char* effect, EffectInstance** slots,
                         int n);
// Destroys the instance and its emitters at once (null: nothing).
void part_KillEffect(EffectInstance* instance);
// Stops emission; the particles live out (null: nothing).
void part_StopEffect(EffectInstance* instance);
void part_StopEmitting(EffectInstance* instance);
// One particle from every own emitter at pos, going up; the effect stays where it is.
void part_SetEffectPosDir(EffectInstance* instance, const GameVector* pos, const void* ignored);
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
// Destroys the manager, the effect table and the stock ids (tests start afresh with it).
void part_Shutdown();
// Once per update: wind and light colours to the particle manager, then 0.016 s of motion.
void part_Frame(uint32_t updateNumber);

// Every live, visible effect drawn for the current camera, after the opaque world.
void part_Draw();
// The emitters draw every trunc(1 / scale)-th particle (0.5 for the scope's view).
void part_SetDetailScale(float scale);
// Flips part_DrawEnabled; the new value.
uint32_t part_ToggleDraw();

// ---- callbacks of the particle system
// 0 when the sphere (D3D axes) lies wholly outside the current view.
int part_CullSphereCB(const float centre[3], float radius);
struct SoundSet;
// The collision sound set of that name, or none.
SoundSet* part_FindSoundCB(const char* name);
// Plays a collision sound at a game position: set none looks the name up first; the set
// (none when there is no such set, nothing played then) is returned for reuse.
SoundSet* part_PlaySoundCB(const char* name, SoundSet* set, const GameVector* position);
// The particles' collision query: non-zero on a hit of the segment start..end (D3D axes),
// with the surface normal, hit point and surface number. The game has none (it answers 0,
// so particles with collision flags move like the others); the slot is where one goes.
using PartCollideFn = int (*)(const float start[3], const float end[3], float normal[3], float hit[3], dcb* owner,
                              int32_t* surface);
extern PartCollideFn part_CollideQuery;
// 1 when the instance has no owner or the owner's region is visible; re-copies the owner's tags.
int part_IsVisibleCB(EffectInstance* instance);

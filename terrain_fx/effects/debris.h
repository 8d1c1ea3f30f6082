#pragma once
// Flying debris pieces (a 128-piece ring), the debris part-type table, loose
// model parts thrown off with their flight, repeating object sounds and named
// model points of an object. Main thread only.
#include <cstdint>

#include "foundation/types.h"
#include "terrain_fx/particles/part.h"

struct dcb;
struct ModelRecord;

constexpr int debris_PieceCount = 128;
constexpr int debris_SoundSlots = 128;

// A row of the part-type table ("HULL" first). Effects are stock effect names
// (none: null), sounds named sounds (none: null).
struct DebrisPartType {
    char name[16];
    float speed, inherit, spinMin, spinMax, chance;
    int32_t maxBounces;
    float elasticity;
    const char* trailEffect;
    const char* bounceEffect;
    const char* bounceSound;
    const char* splashEffect;
    const char* splashSound;
    const char* restEffect;
    const char* restSound;
    uint8_t flags; // bit 0: a piece out of bounces stays on the ground
};

struct DebrisPiece;
using DebrisUpdateProc = void (*)(DebrisPiece* piece);
using DebrisDrawProc = void (*)(const void* visibleEntry, int lod);

// One debris piece; model null = free.
struct DebrisPiece {
    ModelRecord* model;
    Placement place;
    GameVector vel;   // units per update
    BinAngle spin[3]; // per update
    GameMatrix matrix;
    int8_t part; // model node shown (0: the whole model)
    int8_t bounces, bouncesStart;
    uint8_t flags;     // bit 0 as the part type's
    uint64_t partMask; // bit n hides node n in the generic draw: every node a model has (up to 64)
    Fixed16 radius;
    uint8_t visible;
    EffectInstance* effect;
    EffectId effects[5]; // land, flight, flight every other update, first-bounce pair
    const DebrisPartType* type;
    DebrisUpdateProc update; // called once per update while set
    DebrisDrawProc draw;     // replaces the generic draw when set
};

// Frees every piece and sound slot; ring position 0. Mission start.
void debris_Reset();
// The piece at the ring position, cleared; the ring advances (the oldest is reused).
DebrisPiece* debris_AllocPiece();
// Row index of the name (case-insensitive); 0 (HULL) also for an unknown name.
int debris_FindPartType(const char* name);
// The row of that index; no range test (indexes come from debris_FindPartType).
const DebrisPartType* debris_GetPartType(int index);
// max(random 0..99 / 100 x maximum, minimum) degrees as a BinAngle; the number is the
// runtime's rand (platform/crt) modulo 100.
BinAngle debris_RandomAngle(float minDegrees, float maxDegrees);
// Runs every piece's update function, in pool order, then the object sounds.
void debris_UpdateAll();
// A loose model part (0: the whole model) thrown off with that velocity (units
// per update) from the placement; it tumbles, falls and is freed where it lands
// (a scorch on land, none under water).
DebrisPiece* debris_Spawn(ModelRecord* model, int part, const GameVector* velocity, const Placement* place);
// The piece's attached effect, forgotten by the piece when the particle system
// ends it (a restart in place kills every effect). Null instance: nothing.
void debris_AttachEffect(DebrisPiece* piece, EffectInstance* instance);
// The piece pool (tests and the debug display).
const DebrisPiece* debris_Pieces();
// Counts down every object sound and plays those that are due.
void debris_UpdateObjectSounds();
// First free slot (none free: nothing, and no number drawn); the maximum is raised to 1
// when below 1; the first play waits rand modulo 62 updates.
void debris_AddObjectSound(float minSeconds, float maxSeconds, const char* sound, dcb* object);
void debris_RemoveObjectSound(dcb* object, const char* sound);
void debris_RemoveObjectSounds(dcb* object);
// 1 with the world position of the n-th point of that name written, else 0 and out untouched.
int debris_GetObjectPoint(dcb* object, ModelRecord* model, const char* name, GameVector* out, int n);

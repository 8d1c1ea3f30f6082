#pragma once
// Actions: named, data-driven pieces of behaviour written as "action" ... "end"
// blocks of "weapon.def" and "powerup.def". One fixed table of 255 records for
// the whole run (records are reset and reused by name, never freed), a table of
// action functions looked up by name, the default performer, and 30 ramps that
// pulse model channels. Main thread only.
#include <cstdint>

struct Action;
struct WeaponState;
struct WeaponDef;
struct SoundSet;
struct SpawnRecord;
struct ModelPoint;
struct DefTokens;
struct GameVector;
struct dcb;
struct EffectInstance;

// (action, weapon state or none, object or none); the result is not used.
using ActionFunc = int32_t (*)(Action* action, WeaponState* state, dcb* object);
// The end callback of an attached particle (instance, weapon state).
using ActionEndProc = void (*)(EffectInstance* instance, WeaponState* state);

enum : int32_t { ACTTAB_RECORDS = 255, ACTTAB_RAMPS = 30, ACTTAB_FUNCS = 15 };

struct Action {
    ActionFunc function; // default: the performer
    uint32_t params;     // packed by "function"
    const SoundSet* soundSet;
    const SoundSet* soundSetEnd;
    uint16_t particle; // EffectId; 0 = none
    int32_t animId;    // -1 until the weapon resolves it
    int32_t ctrlReg;   // model channel; 0 = none
    int32_t ctrlRegInc;
    int32_t delayStart; // updates before the main work; -1 = auto
    int32_t delay;      // updates after it; -1 = auto
    int8_t userPoint1st, userPoint3rd;
    char animName[64];
    char name[64]; // empty = free
    char particleUserPoint[18];
};

struct ActionRamp {
    const Action* action; // none = free
    int32_t cycles;
    int32_t value;
    int32_t step;
};

// The action table (initialised on first use) and the ramps.
Action* acttab_Table();
const ActionRamp* acttab_Ramps();

// The first record whose name equals name (case ignored); none for an empty name.
Action* acttab_Find(const char* name);
// All zero, the performer, no sound sets, animId -1, ctrlRegInc 8192.
void acttab_ResetRecord(Action* action);
// The first free record, or none.
Action* acttab_FindFree();
// One line of an action block; prefix is the owner's name or none. 1 when an
// error was logged (the readers ignore it), else 0.
int32_t acttab_ParseLine(DefTokens* tokens, int32_t line, const char* prefix);
// The action being parsed, or none.
Action* acttab_GetCurrent();
// Forgets the action being parsed (a reader that starts over).
void acttab_ClearCurrent();
// The function of the row of that name (case ignored), or none.
ActionFunc acttab_FindFunction(const char* name);

// The default performer (the "null" row): ramp, sound sets, particle, head sound.
int32_t acttab_Perform(Action* action, WeaponState* state, dcb* object);
void acttab_StartRamp(Action* action, WeaponState* state, dcb* object);
int32_t acttab_PlaySoundSet(Action* action, int32_t ignored, dcb* object, const GameVector* position);
int32_t acttab_PlaySoundSetEnd(Action* action, int32_t ignored, dcb* object, const GameVector* position);
// Spawns the action's particle at its user point; with an end callback and a
// weapon state the instance is attached to the state.
int32_t acttab_SpawnParticle(Action* action, WeaponState* state, dcb* object, ActionEndProc end);
// Position and direction of the action's user point into record; the point, or
// none (the record then holds the object's position).
const ModelPoint* acttab_GetUserPoint(SpawnRecord* record, dcb* object, const Action* action, const WeaponDef* def);
// Steps all ramps (once per game update).
void acttab_UpdateRamps();

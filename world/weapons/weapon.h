#pragma once
// Weapon definitions from "weapon.def" (25 records, 0 is "null"), their
// mission-start resolution, and the weapon state machine that every owned
// weapon runs (idle, fire, recoil, reload, empty, switch). Indexes follow the
// file's order; clients and the server load the same file to agree on them.
// Main thread only.
#include "foundation/types.h"

#include <cstdint>

struct Action;
struct AnimState;
class GTexture;
class GMaterial;
struct HudImage;
struct ModelRecord;
struct SoundSet;
struct EffectInstance;
struct DefTokens;
struct dcb;

enum : int32_t {
    WEAPON_RECORDS = 25,
    WEAPON_STATES = 9,
    WEAPON_SIGHTS = 4,
    WEAPON_AMMO_CLASSES = 21,
    WEAPON_CATEGORIES = 12,
    WEAPON_RANKS = 7,
    WEAPON_DEF_CRC_BYTES = 560,
};

enum : uint32_t {
    WPN_SCOPED = 0x1,
    WPN_SIGHTED = 0x2,
    WPN_UNDERWATER = 0x4,
    WPN_AUTOLOB = 0x8,
    WPN_NOCLIPSNODRAW = 0x10,
    WPN_BURST = 0x20,
    WPN_NOTDROPABLE = 0x40,
    WPN_EMPLACED = 0x80,
    WPN_AUTO = 0x100,
    WPN_NORANGECHECK = 0x200,
    WPN_PRIMARY = 0x400,
    WPN_SECONDARY = 0x800,
};

// The nine states, numbered as the definition's actions.
enum : int32_t {
    WS_IDLE = 0,
    WS_EMPTYIDLE = 1,
    WS_FIRE = 2,
    WS_RECOIL = 3,
    WS_RELOAD = 4,
    WS_EMPTY = 5,
    WS_SWITCHTO = 6,
    WS_SWITCHFROM = 7,
    WS_SWITCHRANK = 8,
};
// Phases of a state.
enum : uint8_t { WP_FRESH = 0, WP_ENTERING = 1, WP_RUNNING = 2, WP_DONE = 4, WP_CHAINED = 0x40 };

struct WeaponSight {
    GTexture* texture;
    GMaterial* material; // made only when the texture loaded
    int32_t x1, y1, x2, y2;
    int32_t scale;
};

struct WeaponDef {
    int32_t category, rank;
    int32_t clipSize;    // -1 = no clip
    int32_t startRounds; // -1 = not given
    int32_t roundType;   // AmmoDef index
    uint32_t flags;
    int32_t scopeLimit1, scopeLimit2;
    int32_t recoilBobble;
    Fixed16 errorUp, errorHip;
    int32_t pickupItemId;
    int32_t ammoClass; // 1..20
    int32_t clipSlot;  // 0, or shared clip counter 1..9
    int32_t unitsPerRound;
    int32_t posX, posY, posZ;
    BinAngle posYaw, posPitch, posRoll;
    BinAngle targetPitchMax, targetPitchMin, targetYawMax, targetYawMin;
    float renderFov;
    ModelRecord *gfx1, *gfx1a, *gfx3, *gfxHands;
    AnimState* animObject;
    HudImage *crosshair, *hudIcon;
    WeaponSight sights[WEAPON_SIGHTS];
    int32_t sightCount;
    HudImage* hudClipImage;
    int32_t hudClipX, hudClipY;
    HudImage* hudRoundImage;
    int32_t hudRoundParams[4];
    const SoundSet *fireLoopSound, *trailOffSound, *headSound;
    Action* actions[WEAPON_STATES];
    uint8_t launchPoint, scopePoint; // 1-based points of gfx3; 0 = none
    uint8_t hudRoundCount;
    char name[32];
    char launchUserPoint[16];
    char fireLoopSoundName[24], trailOffSoundName[24], headSoundName[24];
    char loadoutIcon[37];
    char loadoutText[32];
    int32_t weaponClass; // 1 primary, 2 secondary, 3 grenade, 0 accessory
    int32_t hasLoadoutInfo;
};

struct WeaponState {
    int32_t delay;
    int32_t burst;
    int32_t scopeCounter1, scopeCounter2;
    int32_t raiseOffset; // 0 up, -900 lowered
    int32_t clipRounds;  // loaded rounds when clipSlot is 0
    EffectInstance* effect;
    int32_t effectState;
    int32_t state;
    int32_t next;
    int32_t previous;
    const WeaponDef* def; // none = empty slot
    dcb* owner;
    int32_t remoteAim[6];
    uint8_t remoteFire;
    uint8_t phase;
    uint8_t firstShot;
};

// The state names as "action" blocks give them.
extern const char* const weapon_StateNames[WEAPON_STATES];
// The class limits by AmmoClass (not cleared between missions).
extern int32_t weapon_ClassLimits[WEAPON_AMMO_CLASSES];

// ---- definitions
// Empties the table, names record 0 "null" and completes it (its default actions).
void weapon_ClearDefs();
// Reads the file; the result of the definition reader (0 read, 1 not found).
// Afterwards no more pickup item types are made for the rest of the run.
int32_t weapon_LoadDefs(const char* file);
int32_t weapon_ParseLine(DefTokens* tokens, int32_t line);
// The block end: default actions and functions, automatic delays, pickup item.
void weapon_FinishDef(WeaponDef* def);
void weapon_MakePickupItem(WeaponDef* def);
// After the models: launch and scope points, action user points, sound sets.
void weapon_ResolveModelPoints();
// Record 1..24 in use, or none.
const WeaponDef* weapon_GetDef(int32_t index);
// 0..24 or -1 (case ignored, records in use; "null" gives 0).
int32_t weapon_FindByName(const char* name);
const WeaponDef* weapon_FindDefByName(const char* name);
// Its index, -1 for anything that is not a record of the table.
int32_t weapon_IndexOf(const WeaponDef* def);
// For 0..24; 0 for any other index.
int32_t weapon_GetRoundType(int32_t index);
uint32_t weapon_GetFlags(int32_t index);
// 1..20, 0 when unknown.
int32_t weapon_FindAmmoClass(const char* name);
// CRC-32 of the 560-byte record with its run-time handles zeroed; 0 for an
// index outside 1..24 or a record not in use.
uint32_t weapon_DefCrc(int32_t index);
// The whole-table check value: fixed, whatever the table holds.
uint32_t weapon_TableCrc();
// The reader's error line (only while weapon_LoadDefs runs).
void weapon_Error(const char* weapon, const char* item, const char* value, const char* message);
// The record of an index 0..24 in use or not (tests, the reader), none outside.
WeaponDef* weapon_Record(int32_t index);

// ---- the state machine
// All fields 0 (idle, fresh), def and owner set.
void weapon_InitState(WeaponState* state, const WeaponDef* def, dcb* owner);
// One update of the machine; nothing for none or an empty slot.
void weapon_StepState(WeaponState* state);
// 1 accepted, 0 refused.
int32_t weapon_RequestFire(WeaponState* state);
void weapon_RequestReload(WeaponState* state);
void weapon_RequestPutAway(WeaponState* state);
void weapon_RequestSwitchRank(WeaponState* state);
// 1 can fire; 0 cannot (next becomes empty).
int32_t weapon_CheckFire(WeaponState* state, dcb* object);
// The loaded rounds of the weapon (carried rounds for a weapon without clip).
int32_t weapon_LoadedRounds(const WeaponState* state, dcb* object);
// The end callback of an attached effect.
void weapon_EffectEnded(EffectInstance* instance, WeaponState* state);

// The state functions (action functions).
int32_t wpn_std_null(Action* action, WeaponState* state, dcb* object);
int32_t wpn_std_idle(Action* action, WeaponState* state, dcb* object);
int32_t wpn_std_emptyidle(Action* action, WeaponState* state, dcb* object);
int32_t wpn_std_fire(Action* action, WeaponState* state, dcb* object);
int32_t wpn_std_recoil(Action* action, WeaponState* state, dcb* object);
int32_t wpn_std_reload(Action* action, WeaponState* state, dcb* object);
int32_t wpn_std_empty(Action* action, WeaponState* state, dcb* object);
int32_t wpn_std_switchto(Action* action, WeaponState* state, dcb* object);
int32_t wpn_std_switchfrom(Action* action, WeaponState* state, dcb* object);
int32_t wpn_std_switchrank(Action* action, WeaponState* state, dcb* object);

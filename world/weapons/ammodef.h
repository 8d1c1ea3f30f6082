#pragma once
// Ammunition records from "ammo.def", read at every mission start (at most 75,
// in file order, addressed by index; clients and the server index the same
// file), with per-surface impact effects and sounds. Main thread only.
#include "foundation/types.h"

#include <cstdint>

struct SoundSet;
struct RoundRay;
struct DefTokens;
struct dcb;

enum : int32_t {
    AMMODEF_MAX = 75,
    AMMODEF_TAGS = 24,          // surface tags 0..23
    AMMODEF_RECORD_BYTES = 160, // the record as the check value takes it
    AMMODEF_MAX_MOVE_EFFECT = 200,
};

enum KillZoneType : uint16_t {
    KZ_NULL = 0,
    KZ_M406HE = 1,
    KZ_KNIFE = 2,
    KZ_LAWR = 3,
    KZ_BITE = 4,
    KZ_SATCHEL = 5,
    KZ_MEDIC = 6,
    KZ_RADIUSBLAST = 7,
    KZ_C4 = 8,
    KZ_ORGANICBLAST = 9,
    KZ_MITEMBLAST = 10,
    KZ_DITEMBLAST = 11,
    KZ_BULLETS = 12,
    KZ_DEBRISBLAST = 13,
    KZ_SLASH = 14,
};

enum : uint32_t {
    AMMO_IGNOREDMG = 0x1,
    AMMO_IGNORE = 0x2,
    AMMO_MUZZLE1 = 0x4,
    AMMO_MUZZLE2 = 0x8,
    AMMO_SHRAPNEL = 0x10,
    AMMO_SILENCED = 0x20,
    AMMO_WATER = 0x40,
    AMMO_NOSMOKE = 0x100,
    AMMO_NOCOLLIDE = 0x200,
    AMMO_NOGRAVITY = 0x400,
    AMMO_HASITEM = 0x800,
    AMMO_INSTANTKILLZONE = 0x1000,
    AMMO_OWNERIMMUNE = 0x2000,
    AMMO_USEOWNMOVE = 0x8000,
    AMMO_M406HE = 0x20000,
    AMMO_LAWR = 0x40000,
    AMMO_FGRENADE = 0x80000,
    AMMO_TGRENADE = 0x100000,
    AMMO_SHOTGUN = 0x200000,
    AMMO_IGNORE_VS = 0x400000,
};

struct AmmoEffectRow {
    uint32_t tag;    // surface tag 1..23
    uint16_t effect; // EffectId; 0 = none
    const SoundSet* sound;
    uint16_t damageZone; // always 0
};

struct AmmoDef {
    uint32_t flags;
    int32_t velocity; // world units a second
    int32_t maxAge;   // updates
    int32_t armAge;
    int32_t itemIndex;
    Fixed16 error, drag, mass, radius;
    int32_t impactDamage;
    uint16_t killZoneType;
    uint16_t killZoneDamage;
    int32_t spreadCount;
    Fixed16 killZoneMinRadius, killZoneMaxRadius;
    const SoundSet* launchSound;
    int32_t launchEffect, secondaryEffect;
    const SoundSet* killZoneSound;
    BinAngle turnRatePitch, turnRateYaw, boresightMaxAngle, climbAngle;
    int32_t climbTime;
    int16_t heatDetectRange, radarDetectRange;
    AmmoEffectRow* effects;
    uint16_t effectCount;
    uint32_t moveEffect;
    uint16_t scorchId, scarType;
    Fixed16 moveLightRadius;
    uint32_t moveLightColour, impactLightColour;
    Fixed16 impactLightRadius;
    int32_t impactLightTime;
    char name[16];
    uint8_t secondaryAnim, killZonePhysics;
};

// What a hit hands to the impact effects (the rounds' record).
struct ImpactFx {
    RoundRay* ray; // or none
    dcb* hit;      // or none
    GameVector point;
    uint32_t flags; // bit 31 sound, bit 30 visuals
};
enum : uint32_t { IMPACTFX_SOUND = 0x80000000u, IMPACTFX_VISUALS = 0x40000000u };

// Loads the file. A missing file gives no records.
void ammodef_Load(const char* file);
// Frees the effect blocks and the array; count and used count become 0.
void ammodef_Free();
// The record; an index outside the table gives the first record; none while
// no record is loaded (callers then have nothing to read).
const AmmoDef* ammodef_Get(int32_t index);
// The first record of that name (case ignored); 0 when none matches (also the
// first record's index).
int32_t ammodef_FindByName(const char* name);
// Plays the surface effects of a hit (effect code = surface tag; 24 and up count as "obj").
void ammodef_PlayImpact(const AmmoDef* record, int32_t effectCode, const ImpactFx* fx);
// The sound of the record's "dirt" row, or of the default table's row 5; none
// for an index outside the records.
const SoundSet* ammodef_GetBlastSound(int32_t index);
// Records loaded (0 while none).
int32_t ammodef_Count();
// The check value of a record: the CRC-32 of its 160 bytes with its run-time
// handles zeroed; 0 for an index outside the table.
uint32_t ammodef_CheckValue(int32_t index);
// The loader's steps.
AmmoDef* ammodef_NewRecord(const char* name);
int32_t ammodef_CountLine(DefTokens* tokens, int32_t line);
int32_t ammodef_ParseLine(DefTokens* tokens, int32_t line);
void ammodef_TransferEffects(AmmoDef* record);
void ammodef_EnableItems();
// The number of a surface tag name (1..23), 0 when it is none of them; the
// number of a kill-zone name (0..14), -1 when unknown.
int32_t ammodef_FindTag(const char* name);
int32_t ammodef_FindKillZone(const char* name);

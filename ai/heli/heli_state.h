#pragma once
// The attack helicopter's class state, the pilot's control block and the
// control file's values. The class fields live in a table beside the object
// pools, one record per object index; heli_Init clears the object's record.
// Main thread only.
#include "foundation/types.h"

#include <cstdint>

struct dcb;
struct WeaponState;

enum : uint32_t {
    HELI_GEAR_DOWN = 0x8,
    HELI_ENGINE = 0x10,
    HELI_WINGS = 0x40,
    HELI_BAYS_OPEN = 0x400,
    HELI_BAYS_USABLE = 0x800,
    HELI_FREE_LOOK = 0x4000,
    HELI_LANDED = 0x10000,
    HELI_COLL_AXIS = 0x20000,
    HELI_FARP_LATCH = 0x40000,
    HELI_GEAR_CMD = 0x80000,
};

enum : uint16_t {
    HELI_DMG_LOW = 0x1,
    HELI_DMG_ROTOR = 0x2,
    HELI_DMG_TAIL = 0x4,
    HELI_DMG_ENGINE = 0x8,
    HELI_DMG_GEAR = 0x10,
    HELI_DMG_BAYS = 0x20,
    HELI_DMG_DESTROYED = 0xFFFF,
};

enum : int32_t { HELI_STATIONS = 14 };
constexpr uint32_t HELI_ROTOR_FULL = 298261600u;

struct HeliState {
    uint32_t heliFlags;
    uint32_t rotorSpeed;
    uint32_t rotorAngle;
    int32_t lastCollectiveAxis;
    int32_t collective;
    int32_t collectiveTarget;
    int32_t previousCollective;
    Fixed16 groundClearance;
    dcb* lastTarget;
    int16_t rudder;
    uint16_t engineLoad;
    uint16_t gearDoors, gear, gearB;
    uint16_t bayDoors;
    int16_t pilotYaw, pilotPitch;
    int16_t pilotYawDelta, pilotPitchDelta;
    int16_t copilotYaw, copilotPitch;
    int16_t gunYaw, gunPitch;
    uint16_t cannonRounds;
    uint8_t stations[HELI_STATIONS];
    GameVector aimPoint;
    uint16_t washHandle;
    uint16_t damageFlags;
    uint16_t firedCountdown;
    uint8_t cannonCountdown;
    uint8_t flares;
    Placement netPlacement;
    // Beside the text's fields: the displacement the ticks of one update apply,
    // the selected kind and weapon, and the time of the last re-orthonormalisation.
    GameVector displacement;
    uint16_t selectedKind;
    int32_t currentWeapon;
    uint32_t lastOrtho;
    uint32_t rotorLoad; // the last load value of the sound layers (feedback block)
};

// The record of a helicopter object; none for anything outside the pools.
HeliState* heli_State(const dcb* helicopter);
// 1 when the object is the local player's helicopter (the vehicle the player uses).
bool heli_IsPlayers(const dcb* helicopter);
// The local player's helicopter, none when the player flies none.
dcb* heli_PlayerHeli();

// The pilot's control block, filled by the commands of one update.
struct PilotControls {
    uint32_t mode;
    uint32_t command;
    uint32_t keys;
    int16_t pitch, roll, collective, collectiveStep, rudder, lookPitch, lookTurn;
    uint8_t inputMode;
};
extern PilotControls heli_Controls;
// The input step's clearing before each update's commands.
void heli_ClearControls();

struct HeliFlightParams {
    int32_t maxVertSpeed, minVertSpeed, maxVertAccel, maxFwrdAccel, maxForward, minForward, maxSide, minSide;
    int32_t altAdjust, altTime;
    float fdrag, ldrag;
    Fixed16 lowAlt, medAlt, highAlt;
    int32_t spinUp, spinDown; // whole seconds, at least 1
    int32_t medFadeInStart, medFadeInEnd, medFadeOutStart, medFadeOutEnd;
    int32_t medPitchStart, medPitchEnd, medPitchStartP, medPitchEndP;
    int32_t crsFadeInStart, crsFadeInEnd, crsPitchStartP, crsPitchEndP;
};
extern HeliFlightParams heli_Params;
// The defaults of every value.
void heli_ResetParams();

// Program-wide helicopter words.
struct HeliGlobals {
    int32_t missileWarning; // updates
    const struct SoundSet* warningSet;
    uint32_t lastFlare, firstFlare;
    uint16_t damageReport; // a client's damage not yet sent to the host
    int32_t artillery;     // fire missions left
    int32_t unlimited;     // the unlimited-ammunition debug toggle
    int32_t keptLoadout;   // a rearming-point loadout is kept for the next init
    uint8_t keptKinds[HELI_STATIONS];
};
extern HeliGlobals heli_Globals;
// The player's current and flare weapon states.
WeaponState* heli_CurrentWeapon();
WeaponState* heli_FlareWeapon();

// Mission-start reset of every helicopter record and word (not the control file's values).
void heli_ResetAll();

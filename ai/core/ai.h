#pragma once
// AI profiles, AI blocks, the AI state table and the timed AI messages. Every
// AI vehicle carries a block; its state changes only after a delivered message
// or a think, always as exit of the old state then enter of the new one.
// Main thread only.
#include "foundation/types.h"

#include <cstdint>

struct dcb;
struct DefTokens;

// Profiles.
enum : int32_t { AI_TYPE_NONE = 0, AI_TYPE_HELO = 1, AI_TYPE_GROUND = 2, AI_TYPE_ORGANIC = 3 };
enum : int32_t { AI_SUB_STD = 0, AI_SUB_BOAT = 1, AI_SUB_PLANE = 2, AI_SUB_TRAIN = 3 };
enum : uint32_t { AI_WEAPON_TURRET = 1, AI_WEAPON_SLOW = 2, AI_WEAPON_FAST = 4 };
enum : uint32_t { AI_FOLLOW_WP = 1, AI_NO_ACTION = 2, AI_FLEE = 4, AI_NO_CAP = 8, AI_COUNTER = 16 };
constexpr int32_t AI_MAX_PROFILES = 128;

struct AiWeaponProfile {
    int32_t ammo;  // ammunition index
    int32_t count; // rounds
    int32_t rate;  // updates between shots
    BinAngle fov;
    Fixed16 range;
    uint32_t flags; // AI_WEAPON_*
    BinAngle facing;
};

// Tail words by type. Helicopters: hunt flags, hunt limit, patrol speed, patrol
// altitude, patrol climb, combat speed, combat altitude, combat climb, turn rate,
// acceleration time, minimum height, minimum speed, radio distance, radio delay.
// Ground: patrol speed, combat speed, turn rate, acceleration time, radio
// distance, radio delay.
enum : int32_t {
    AI_HELO_HUNT_FLAGS,
    AI_HELO_HUNT_LIMIT,
    AI_HELO_PATROL_SPEED,
    AI_HELO_PATROL_ALT,
    AI_HELO_PATROL_CLIMB,
    AI_HELO_COMBAT_SPEED,
    AI_HELO_COMBAT_ALT,
    AI_HELO_COMBAT_CLIMB,
    AI_HELO_TURN_RATE,
    AI_HELO_ACCEL_TIME,
    AI_HELO_MIN_AGL,
    AI_HELO_MIN_SPEED,
    AI_HELO_RADIO_DIST,
    AI_HELO_RADIO_DELAY,
};
enum : int32_t {
    AI_GROUND_PATROL_SPEED,
    AI_GROUND_COMBAT_SPEED,
    AI_GROUND_TURN_RATE,
    AI_GROUND_ACCEL_TIME,
    AI_GROUND_RADIO_DIST,
    AI_GROUND_RADIO_DELAY,
};

struct AiProfile {
    char name[16];
    int32_t type, subtype, defaultState, aimSkill, driveSkill, alert;
    int32_t categoryOrder[4]; // target categories (0 air, 1 ground, 2 organics, 3 decorations), best first
    int32_t useWaypointZ, rank;
    BinAngle viewFov;
    Fixed16 viewDist;
    BinAngle radarFov;
    Fixed16 radarDist;
    int32_t priority[4];
    uint32_t evadeFlags, combatFlags;
    int32_t reactTime;
    Fixed16 checkSixRate, targetEvalRate, tetherDist;
    AiWeaponProfile primary, secondary;
    Fixed16 minChaseDist, maxChaseDist;
    int32_t tail[14];
};

// The profile of that file name (case-insensitive), read on first use; a file
// that is missing leaves it zero. None when the name is new and 128 are held.
// Names of more than 15 characters are cut to 15.
AiProfile* ai_FindProfile(const char* name);
// The definition-file callback of a profile; always 0.
int32_t ai_ParseProfileLine(DefTokens* tokens, int32_t line);
int32_t ai_ProfileCount();

// States.
enum : int32_t {
    AI_STATE_NULL = 0,
    AI_HELO_LAND = 6,
    AI_HELO_FOLLOWWP,
    AI_HELO_COMBAT,
    AI_HELO_HUNT,
    AI_HELO_EVADE,
    AI_HELO_FORMATION,
    AI_HELO_RETURNTOBASE,
    AI_HELO_DYING,
    AI_HELO_PRETTY,
    AI_HELO_DEAD,
    AI_HELO_WINGMAN,
    AI_GROUND_FOLLOWWP,
    AI_GROUND_COMBAT,
    AI_GROUND_EVADE,
    AI_GROUND_FORMATION,
    AI_GROUND_RETURNTOBASE,
    AI_GROUND_DYING,
    AI_GROUND_PRETTY,
    AI_GROUND_DEAD,
    AI_STATE_COUNT
};

struct AiMessage {
    uint32_t code;
    uint16_t sender; // 0 from mission actions, scripts and commands
    uint16_t block;  // index of the addressed AiBlock
    float delay;     // seconds
    uint32_t argument, argument2;
};

struct AiStateHandlers {
    void (*enter)(dcb* object);
    void (*think)(dcb* object);
    void (*exit)(dcb* object);
    int32_t (*message)(dcb* object, const AiMessage* message); // non-zero: consumed
};
// The 25 states by id; rows without handlers of their own hold the empty ones.
extern AiStateHandlers ai_StateTable[AI_STATE_COUNT];

struct AiStateName {
    const char* name;
    int32_t id;
};
// {"NULL", 0} ... ended by {"STATE_END_OF_LIST", -1}.
extern const AiStateName ai_StateNames[];
// The id of a state name (case-insensitive); 0 when not found.
int32_t ai_StateByName(const char* name);

struct AiAnimChannel {
    int32_t direction; // -1, 0, 1
    int32_t rate;
    int32_t value; // 0..65536
};

constexpr int32_t AI_MAX_BLOCKS = 256;
constexpr int32_t AI_HARDPOINTS = 16;
constexpr int32_t AI_QUEUE_SIZE = 1024;

struct AiWingmanOrders {
    int32_t mode;
    Placement a, b;
    dcb* followed;
};

// The part of a block that the AI vehicles' states, movement and classes use.
struct AiVehicle {
    // The goal the states write and the movement flies.
    Fixed16 goalX, goalY, goalZ;
    BinAngle goalHeading;
    int32_t goalAttitude[2];
    int32_t rollOffset; // the evade side << 14, or 0; the movement's side demand
    Fixed16 goalSpeed;  // per update, negative = backwards
    Fixed16 climbRate;  // vertical speed limit per update
    // The current waypoint, as ai_GetWaypoint leaves it.
    dcb* waypoint;
    BinAngle wpBearing;
    Fixed16 wpDistance, wpRadius;
    BinAngle wpHeading;
    // Combat.
    int32_t evadeSide, engageTimer, reactCountdown, reevalCounter, slowTick;
    int32_t fireTimer[2]; // primary, secondary
    int32_t unarmed, burstWeapon;
    uint8_t fireFlags; // 0x40: fired this update
    // Maneuver record: the row, the ground evasion's turning flag, heading offset and
    // active flag, the last result, the step counter, the side.
    int32_t maneuver;
    int32_t turning;
    uint32_t headingOffset;
    int32_t active;
    int32_t result, counter, side;
    // Linked parts.
    void (*savedUpdate)(dcb* object);
    int32_t linkCount;
    int32_t linkMount[16]; // model point index, 0 = none
    dcb* link[16];
    // Class and movement fields.
    uint32_t rotorSpeed, rotorAngle, spinRate;
    uint32_t washHandle;
    int32_t gearBit, gearValue;
    Fixed16 groundHeight;  // refreshed every 8 updates
    Fixed16 groundSpeed;   // ground vehicles
    uint32_t wheelAngle;
    int32_t steerAngle;
    uint32_t deathTime;
};

struct AiBlock {
    dcb* owner; // none = free
    AiProfile* profile;
    AiWingmanOrders* wingman; // the wingman helicopter only
    int32_t state, nextState, orderedState;
    int32_t thinkInterval;
    int32_t alarmTimer, flareIndex, thinkCount;
    Fixed16 heightOffset[2]; // intact and husk model
    int32_t followPath, path, pathPoint;
    dcb* orderedTarget;
    dcb* target;
    dcb* lastAttacker;
    int32_t aimSkill, driveSkill, alertRequest, alertLevel;
    Fixed16 combatSpeed, patrolSpeed;
    Fixed16 phase;
    int32_t primaryLeft, secondaryLeft;
    int32_t hardpoint[3][AI_HARDPOINTS]; // "prim", "sec", "flare": model point indices
    int32_t hardpointCount[3];
    int32_t hardpointCycle;
    int32_t useWaypointZ;
    AiAnimChannel anim[2];
    int32_t turretYaw, turretPitch;
    GameVector aimPos;
    int32_t aimYaw, aimPitch;
    int32_t lastHardpoint;
    Placement home;
    uint32_t work[32]; // the state handlers' working values
    int32_t hold;      // set and cleared by mission actions
    AiVehicle veh;     // the AI vehicles' steering, combat and class fields
};

// Empties the message queue, the profiles and every block (mission start).
void ai_Init();
// Gives the object the first free block with the profile of that file name;
// nothing when no block is free. No enter handler runs.
void ai_Attach(dcb* object, const char* profileName);
// The block at an index of the pool; none outside it.
AiBlock* ai_GetBlock(int32_t index);
int32_t ai_BlockIndex(const AiBlock* block);
// Queues a copy; dropped when 1024 are queued.
void ai_PostMessage(const AiMessage* message);
int32_t ai_MessageCount();
// One delivery pass: each message's delay goes down by 0.016 s; due ones go to
// their block's current state, each followed by its own state change.
void ai_ProcessMessages();
// The think of an AI vehicle: the current state's think, the think counter,
// the object's think delay, then a pending state change.
void ai_Think(dcb* object);
// Applies a pending change: exit of the current, enter of the next state.
void ai_ApplyStateChange(AiBlock* block);
// Orders 1..5 by profile type; the state becomes next and ordered state.
void ai_SetOrder(AiBlock* block, int32_t order);
void ai_ClearTarget(AiBlock* block, int32_t keep);
// Messages 6..12; 1 when consumed.
int32_t ai_HandleOrderMessage(dcb* object, const AiMessage* message);
// Messages 13..19 of the wingman; 1 when consumed.
int32_t ai_HandleWingmanOrder(dcb* object, const AiMessage* message);
// Forgets the object in every AI block and every person's Aidata target.
void ai_ForgetObject(dcb* object);
void ai_StepAnimChannels(dcb* object);
struct ObjNetContext;
// The network state of the AI vehicle classes. Mode 1 writes, mode 2 reads; the
// flag byte picks the items: 1 the target (its pool-0 index, -1 none), 0 the full
// state (position, angles, velocity, turret angles, current and next state).
// A write is refused (-1) without an AI block or for a dead object; 0 otherwise,
// -1 for other modes and kinds.
int32_t ai_NetState(ObjNetContext* context);
// The channel's rate for a run of seconds (16.16): max(1, 65536 / seconds x 0.016).
int32_t ai_AnimChannelRate(Fixed16 seconds);
// km/h to 16.16 units per update, as the speed messages convert.
Fixed16 ai_SpeedFromKmh(uint32_t kmh);
// Gives the block its wingman order record (the wingman helicopter's init);
// placement A becomes the owner's placement.
AiWingmanOrders* ai_WingmanOrders(AiBlock* block);

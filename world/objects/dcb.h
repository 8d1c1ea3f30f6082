#pragma once
// Object records and their pools. Every thing in the world is a dcb in one of
// five fixed pools cut from one block, plus the per-object AI data blocks.
// A record is free while its item index is 0. Objects are named on the wire by
// their object index: the record's position counted from pool 0 through the
// contiguous pools. Main thread only.
#include "foundation/types.h"
#include "world/route/route.h"

#include <cstdint>

struct ItemDef;
struct ModelRecord;
struct AiBlock;
struct AiSquadMember;
struct WeaponState;
struct EffectInstance;
struct AnimState;
struct dcb;

using DcbProc = void (*)(dcb* object);
// (object, ObjEvent code, argument)
using DcbEventProc = void (*)(dcb* object, int32_t event, int32_t argument);

enum : uint32_t {
    DCB_NETPLAYER = 0x1,
    DCB_INACTIVE = 0x2,
    DCB_DEAD = 0x4,
    DCB_HUSK = 0x8,
    DCB_MOVED = 0x100,
    DCB_ROUTE1 = 0x4000,
    DCB_STATIC = 0x80000,
    DCB_NOTARGET = 0x100000,
    DCB_SHIFTED = 0x200000,
    DCB_ROUTE2 = 0x8000000,
    DCB_ONBUILDING = 0x20000000,
};

struct dcb {
    uint32_t item; // index into the item table; 0 = free record
    Fixed16 radius;
    Placement pos; // heading, pitch, roll in ang[0..2]
    uint32_t flags;
    ItemDef* itemDef;
    ModelRecord* model;
    ModelRecord* huskModel;
    ModelRecord* thirdModel;
    AiBlock* aiBlock;
    struct Aidata* aidata;
    uint32_t eye[3]; // class words (persons: eye offset)
    uint32_t netId;
    uint32_t missionId;
    uint32_t word1;
    Placement prevPos;
    GameVector velocity;
    uint32_t spin[4]; // class words after the velocity
    GameMatrix matrix;
    char name[16];
    uint32_t classFlags;
    WeaponState* weapon;
    int16_t group;
    int16_t hp;
    int16_t mana;
    int16_t missionValue;
    uint8_t bytes14[14];
    uint8_t team;
    int32_t spawnProtect;
    uint8_t bytes8[8]; // persons: state word in the last four
    uint32_t brokenParts;
    uint32_t words3[3];
    uint32_t removeCountdown;
    int32_t markerWait;
    int8_t playerSlot; // -1 = none
    int8_t classByte;  // 16 = a dropped carried object
    uint8_t bytes6[6];
    Fixed16 scale; // 0 = the item's scale
    dcb* used;
    dcb* user;
    uint32_t lastAttacker; // class word after the user
    dcb* parent;
    uint8_t byteA, byteB;
    uint16_t heatSig;
    uint16_t radarSig;
    uint32_t desiredHeading; // class word after the radar signature
    uint32_t destroyTime;
    uint32_t destroyTiming;
    uint16_t light;
    uint16_t shadow;
    int32_t classNumber;
    int32_t moveState;
    int32_t deathAnim;
    uint32_t tracerColour;
    uint32_t ammo;
    dcb* carried;
    uint32_t words5[5];
    uint32_t classArea[21]; // 84 bytes of class state
    uint8_t classBytes[44];
    int32_t thinkDelay;
    dcb** nearList;
    int32_t nearCount;
    DcbProc update;
    DcbProc tick;
    DcbEventProc event;
    EffectInstance* effect;
    uint32_t contact[4];
    int32_t charClass;
    int32_t personWord;
    uint32_t words7[7];
    GameVector boundCentre;
    Fixed16 boundRadius;
    int32_t halfExtent[3]; // of the model's box, 1/16 of the Fixed16 half sizes (times the scale)
    uint16_t mapMarker;    // map-marker kind, 0 = none
    uint16_t mapMarkerWords[2];
    uint32_t markerWord;
    AnimState* anim;
    uint32_t word2;
    uint8_t attachSlot; // 255 = starts destroyed
    uint8_t link;       // 0 = none
    uint8_t scoreTarget;
    uint8_t isNew;
    int8_t textureFrame; // the frame its model's animated textures show (the renderer's frame counter 4)
    uint32_t words2[2];
    uint32_t lastHostAction;
};

// Class-area words of two classes: the links of a train car (object indices,
// 0 = none; train cars are items, never object 0) and the 16 zone-handle slots of a building.
enum : int32_t { DCB_TRAIN_LINK0 = 2, DCB_ZONE_FIRST = 5, DCB_ZONE_SLOTS = 16 };
inline uint32_t& dcb_TrainLink(dcb* o, int32_t n) { return o->classArea[DCB_TRAIN_LINK0 + (n & 1)]; }
inline uint32_t& dcb_ZoneSlot(dcb* o, int32_t n) { return o->classArea[DCB_ZONE_FIRST + (n & 15)]; }

// The per-object AI data of persons and AI vehicles. Free while owner is none.
struct Aidata {
    dcb* owner;
    uint32_t flags; // behaviour flags; 0x40 = has a target
    dcb* target;
    GameVector pendingPos; // the pose to take (flags: their home)
    BinAngle pendingHeading;
    // Values of the mission record.
    Fixed16 aiScale;
    int32_t aiComplement;
    Fixed16 sightFactor;
    Fixed16 value2;
    Fixed16 range2;
    Fixed16 baseRange;
    Fixed16 range1;
    uint32_t fov;    // 1/65536 turns
    int32_t time[5]; // updates
    int8_t byte1, byte2;
    uint8_t angle; // 256ths of a turn
    uint32_t wordA, wordB;
    uint8_t alert;
    uint32_t followPath;
    int32_t path;
    int32_t pathPoint;
    AiSquadMember* squadMember;
    PersonRoute route; // route following's own fields
    // The motion of the last round that hit the object: its velocity and the three
    // class words after it; a wreck's blast throws the debris along it.
    GameVector lastHitMotion;
    uint32_t lastHitWords[3];
    uint32_t ai[48]; // the AI subsystem's own words
    // Values the mission actions set, and the state words a mission save copies whole.
    struct Mission {
        int32_t value1;
        Fixed16 angle1; // turn fraction
        Fixed16 reciprocal, fraction;
        int32_t angle2;
        int32_t delay[3]; // updates
        int32_t alertTimer;
        uint32_t state[5];       // word P0, kind, words P1..P3
        uint32_t interrupted[4]; // kind, P1..P3 of the interrupted state
        uint32_t wordD, wordF;
        int8_t byteE;
    } mission;
};

enum { DCB_POOLS = 5, DCB_COUNTED_POOLS = 4 };
constexpr int32_t DCB_POOL_SIZE[DCB_POOLS] = {256, 1200, 1200, 512, 128};
constexpr int32_t DCB_POOL_BASE[DCB_POOLS] = {0, 256, 1456, 2656, 3168};
constexpr int32_t DCB_TOTAL = 3296;
constexpr int32_t AIDATA_POOL_SIZE = 1456;
constexpr int32_t DCB_SPAWN_MAX = 66;

// The pools: base pointers (null before dcb_AllocPools) and high-water counts
// of pools 0..3 (one past the highest record used since the last reset).
struct DcbPools {
    dcb* pool[DCB_POOLS];
    int32_t count[DCB_COUNTED_POOLS];
};
extern DcbPools dcb_Pools;

// Object index of a record of the pools (0..3295); -1 for anything else.
int32_t dcb_Index(const dcb* object);
// The record of an object index, none outside 0..3295 or before the pools exist.
dcb* dcb_FromIndex(int32_t index);
// Pool 0..4 that holds the record; -1 when it is none of them.
int32_t dcb_PoolOf(const dcb* object);

// Takes and clears the pool block; 0, or -1 when the memory manager has no room.
int32_t dcb_AllocPools();
// Releases the block; the pool pointers become none.
void dcb_FreePools();
// Clears every pool and the per-mission tables; the mission name becomes
// "No Name Loaded".
void world_Reset();
// Copies the template into the first free record of its item type's pool.
// None for a template without item, a type without pool, a full pool, or (the
// record then cleared again) a full Aidata pool.
dcb* dcb_Alloc(const dcb* templ);
// Builds a network player's object in pool 0; none when the pool is full or the
// class names no item.
dcb* dcb_SpawnPlayer(int32_t slot, uint32_t tracerColour, uint32_t ignored, int8_t charClass);
// Releases everything the object holds and clears it; none is ignored.
void dcb_Free(dcb* object);
dcb* dcb_MarkNew(dcb* object);
void dcb_ClearNew(dcb* object);
void dcb_SetBaseHitPoints(dcb* object);
// As dcb_SetBaseHitPoints, tripled in single player on easy (saturating at 32767).
void dcb_SetStartHitPoints(dcb* object);
ModelRecord* dcb_GetModel(const dcb* object);
// The matrix of the object's placement, scaled by its own scale, else its item's, else unscaled.
void dcb_BuildMatrix(GameMatrix* out, const dcb* object);
// The point others aim at: 1 the TARGET hardpoint, 2 the bound centre, 3 the position.
int32_t dcb_GetTargetPoint(GameVector* out, dcb* object);
inline int32_t dcb_GetFirePos(GameVector* out, dcb* object) { return dcb_GetTargetPoint(out, object); }
// The point the object looks from: 1 the LOOK hardpoint, 2 position + 0.75, 3 the position.
int32_t dcb_GetViewPos(GameVector* out, dcb* object);
// 1 the bound centre in world space, 2 the position (no model).
int32_t dcb_GetBoundCentre(GameVector* out, const dcb* object);
// 1 when the object was moved to its Aidata's pending pose, else 0.
int32_t dcb_ApplyPendingPose(dcb* object);
void dcb_ResetPersonState(dcb* person, int32_t moveState);
void dcb_PickUpCarried(dcb* person, dcb* object);
void dcb_DropCarried(dcb* person);
void dcb_BuildSpawnPointList();
bool dcb_HasSpawnPoints();
int32_t dcb_SpawnPointCount();
// None at or past the count (and for a negative index).
dcb* dcb_GetSpawnPoint(int32_t index);
void dcb_GetSpawnBounds(GameVector* min, GameVector* max);
// A cleared block owned by the object, or none when all 1456 are in use.
Aidata* bms_AllocAidata(dcb* object);
// Blocks of the Aidata pool in use (tests, statistics).
int32_t dcb_AidataInUse();

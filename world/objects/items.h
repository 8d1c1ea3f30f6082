#pragma once
// Item types read from "items.def" (and "*.nsi" with loose files first), and
// the door table that buildings with doors fill. Item ids are what files and
// messages carry; item indices (positions in the table, 0 never given to an
// object) are what objects hold. Every text field is cut to its size and
// terminated. Main thread only.
#include "foundation/types.h"
#include "world/objects/dcb.h"

#include <cstdint>

struct TextTable;

enum ItemType : uint32_t {
    ITEM_NONE = 0,
    ITEM_VEHICLE = 1,
    ITEM_DECORATION = 2,
    ITEM_PERSON = 3,
    ITEM_MARKER = 4,
    ITEM_BUILDING = 5,
    ITEM_OBJECT = 6,
    ITEM_EFFECT = 8,
};

enum ItemAttrib : uint32_t {
    ATTR_GOOD = 0x1,
    ATTR_EVIL = 0x2,
    ATTR_AIDATA = 0x4,
    ATTR_FO = 0x8,
    ATTR_MOVECB = 0x10,
    ATTR_POWERUP = 0x20,
    ATTR_FLESH = 0x40,
    ATTR_NOAK = 0x80,
    ATTR_NOTOOL = 0x100,
    ATTR_SNAP = 0x200,
    ATTR_PFOIL = 0x400,
    ATTR_TRAIN = 0x800,
    ATTR_SND = 0x1000,
    ATTR_NOCTOOL = 0x2000,
    ATTR_4TEAM = 0x4000,
    ATTR_EWEAP = 0x8000,
    ATTR_PLAYERCONTROL = 0x10000,
    ATTR_DOOR = 0x20000,
    ATTR_NOTARGET = 0x40000,
    ATTR_LANDABLE = 0x80000,
    ATTR_REFLECT = 0x100000,
    ATTR_MISSILE = 0x200000,
    ATTR_NOSHADOW = 0x400000,
    ATTR_TIRE = 0x800000,
    ATTR_EASY = 0x1000000,
    ATTR_ARMORY = 0x2000000,
    ATTR_LEAVECORPSE = 0x4000000,
    ATTR_NODISMEMBER = 0x8000000,
    ATTR_SPAWNPOINT = 0x10000000,
};

struct SoundSet;
using ItemSoundRef = const SoundSet*; // a resolved sound set; none = null

// (object, ignored word, out placement, out target)
using ObjTargetProc = void (*)(dcb* object, int32_t word, Placement* out, dcb** target);
struct ObjNetContext;
using ObjNetStateProc = int32_t (*)(ObjNetContext* context);
struct RenderPart;
// Pose callbacks (world/classes/pose.h): draw (mesh, unused word, object,
// level), channels (object), part matrices (mesh, object; none for none).
using PoseProc = void (*)(const RenderPart* mesh, int32_t word, dcb* object, int32_t level);
using PoseChannelProc = void (*)(dcb* object);
using PoseMatricesProc = GameMatrix* (*)(const RenderPart* mesh, dcb* object);
using InputProc = void (*)();

// Bits of an item's mission word.
enum : uint32_t {
    ITEM_HARDPOINTS_FOUND = 0x1, // the model's hardpoint indices are taken for this mission
};

struct ItemDeathFx {
    uint8_t used;
    char name[32];
    char name2[19];
    float fraction;
};

struct ItemDef {
    char name[32];
    char sid[8]; // "sid": 8 characters, terminated only when shorter
    int32_t id;
    uint32_t attrib;
    uint32_t type;
    char graphic[16];
    char husk[16];
    char defaultAip[16]; // "default_aip" without a ".aip": the AI vehicles' profile name
    char shadowTex[16];
    char huskShadow[16];
    char animDef[16];
    char virtualDisplay[16];
    ModelRecord* model;
    ModelRecord* huskModel;
    ModelRecord* thirdModel;
    uint8_t huskParts;
    uint8_t huskPartTypes[16];
    uint32_t shadowMaterial;
    ModelRecord* huskShadowModel;
    float shadow[4];
    uint32_t missionWord; // ITEM_* bits, cleared with every mission
    ModelRecord* virtualModel;
    char classTag[8];
    DcbEventProc event;
    char poseCode[4];
    PoseProc poseDraw; // none when the item names no pose class
    PoseChannelProc poseChannel;
    DcbProc init;
    ObjTargetProc target;
    char funcName[8];
    DcbProc update;
    DcbProc tick;
    ObjNetStateProc netState;
    char inputName[20];
    InputProc input[3]; // bound by the input code
    int16_t radarSig;
    int16_t heatSig;
    int16_t hp;
    int16_t mana;
    int16_t armour2;
    int16_t armour1;
    int16_t score;
    uint8_t unitType;
    float huskSwap;
    float huskSwapTime;
    int32_t destroyTiming[3];
    int16_t reverb;
    int16_t music;
    int32_t effectLife;
    Fixed16 scale;
    char loopSound[7][24];
    ItemSoundRef loopSet[7];
    char eweapPoint[4][11];
    int32_t eweapItem[4];
    uint8_t eweapIndex[4]; // 1-based hardpoints, found per mission
    char interruptSound[24];
    char interruptSound2[24];
    uint32_t foliageDebris; // kind 1..8 of the stock effect (items_FoliageDebrisEffect); 0 = none
    char particleFx[32];
    char particleFx2[16];
    char particleDeath[32];
    char particleFire[32];
    char particleOther[32];
    char particleFinale[32];
    char particleSpawn[32];
    char textId[32];
    char soundDeath[32];
    ItemDeathFx deathFx[5];
    char launchFx[55];
    int8_t targetPoint;
    int8_t lookPoint;
    uint8_t parent;
    char primaryWeapon[16];
    char aiAmmo[4][16];
    char aiLaunch[3][16];
    char personSound[13][24];
    ItemSoundRef deathSet;
    ItemSoundRef personSet[13];
    uint8_t kind[20]; // kind block, see the accessors below
};

// Door-set view of the kind block.
inline uint8_t& item_DoorCount(ItemDef* d) { return d->kind[0]; }
inline uint8_t& item_FirstDoor(ItemDef* d) { return d->kind[1]; }
uint32_t item_DoorDirMask(const ItemDef* d);
uint32_t item_DoorTypeMask(const ItemDef* d);
Fixed16 item_OpenRate(const ItemDef* d);
BinAngle item_MaxAngle(const ItemDef* d);
// Kind-block word n (0..4) as a signed 32-bit value.
int32_t item_KindWord(const ItemDef* d, int32_t n);

constexpr int32_t ITEMS_START_CAPACITY = 1000;
constexpr int32_t ITEMS_GROWTH = 50;
constexpr int32_t DOOR_TABLE_SIZE = 38400;

struct DoorRecord {
    uint32_t state; // 2 = open
    uint32_t opening;
    Fixed16 openRate;
    BinAngle maxAngle;
    dcb* building;
    uint32_t door; // 1..door count
};

// The table: records in file order. Valid until the next items_Load.
extern ItemDef* items_Table;
extern int32_t items_Count;
extern int32_t items_Capacity;
extern DoorRecord items_Doors[DOOR_TABLE_SIZE];
extern int32_t items_DoorCount;

// Makes the table and reads the files. 1, or 0 when no table could be made. A
// main file that is missing, cannot be read, holds no item or holds lines that
// are not understood is told on the standard error stream (and the error log);
// whatever was read stays.
int32_t items_Load(const char* file, uint32_t seed);
// Appends a cleared record; its index, -1 when the table cannot grow.
int32_t items_Add();
ItemDef* items_NewRecord();
// The first record with the id; 0 when none.
int32_t items_FindById(int32_t id);
// The first record with the name (case ignored); -1 when none.
int32_t items_FindByName(const char* name);
// The record of an index; none outside 0..count-1.
ItemDef* items_Get(int32_t index);
// Names from "STR_ITM%04i" of section "Item Names" (cut to the field).
void items_LoadNames(const TextTable* table);
void items_ResetPerMission();
void dcb_EnableItemType(int32_t index);
void dcb_EnableExtraItems();
// Enables the fixed item types 4500-4504, 4402 and 4403, reads the helicopter
// controls and enables the rearming pad.
void items_EnableFixedTypes();
// Item indices of the ids 7037 and 7038 kept by dcb_EnableExtraItems.
extern int32_t items_Extra[2];
void items_ResolveSounds();
// 0, or -1 for an index of 0 or at or past the count.
int32_t items_BindObject(dcb* object);
// The stock effect that the item's "foliagedebris" names ("Effect_pover_cact" ...);
// none when it names none. Effects are looked up by name once the particles exist.
const char* items_FoliageDebrisEffect(const ItemDef* item);
// The next door entry, -1 when all are handed out.
int32_t items_AllocDoorSlot();
// Fills the program's graphics-layer table (version 3).
void items_InitGhwTable();
// 1 for "talvek" or "talvek2" in any case, else 0 (also for none).
int32_t items_IsHelicopterName(const char* name);
// Frees the table (shutdown, tests).
void items_Free();

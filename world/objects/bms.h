#pragma once
// Mission files (".bms"): a 616-byte header, four lists of 176-byte object
// records (items, decorations, markers, persons), 128 paths, 64 group records,
// a skipped block, the mission events and the zone boxes. The loader checks
// every count and length against the file before it makes any object; a
// truncated or damaged file, or one whose lists exceed their pools, is refused.
// Main thread only.
#include "world/objects/dcb.h"

#include <cstdint>

struct TextTable;

constexpr uint32_t BMS_HEADER_SIZE = 616;
constexpr uint32_t BMS_OBJECT_SIZE = 176;
constexpr int32_t BMS_VERSION = 16;
constexpr int32_t BMS_PATHS = 128;
constexpr uint32_t BMS_PATH_SIZE = 136;
constexpr uint32_t BMS_PATH_POINTS = 32;
constexpr uint32_t BMS_GROUP_RECORD_SIZE = 32;
constexpr uint32_t BMS_SKIP_SIZE = 32 * 20;
constexpr uint32_t BMS_BOX_SIZE = 36;
constexpr int32_t BMS_MAX_BOXES = 128;
constexpr uint32_t BMS_EVENT_SIZE = 24, BMS_TRIGGER_SIZE = 32, BMS_ACTION_SIZE = 32;

enum : uint32_t {
    BMSF_TERRAIN_VALUE = 0x1,
    BMSF_FOG_LEVEL = 0x2,
    BMSF_FOG_COLOUR = 0x4,
    BMSF_PRECIP = 0x8,
    BMSF_0X10 = 0x10,
    BMSF_LOW_SIGHT = 0x100000,
};

struct BmsHeader {
    char magic[3];
    int8_t version;
    char name[64];
    char terrain[16];
    char sound[32];
    char loadout[16];
    int32_t camo;
    uint32_t flags;
    uint8_t unread140[8];
    int32_t fireMissions;
    int32_t terrainValue;
    int32_t fogLevel;
    uint32_t fogColour;
    int32_t itemCount;
    int32_t decoCount;
    int32_t markerCount;
    int32_t organicCount;
    int32_t tuneMax;
    int32_t precip;
    uint8_t winMsg[8];
    uint8_t loseMsg[8];
    uint8_t unread204[16];
    char terrain2[31];
    uint8_t quorum;
    int32_t windSpeed;
    int32_t windHeading;
    uint8_t unread260[2];
    uint8_t winMask;
    uint8_t loseMask;
    int32_t hpRate;
    int32_t manaRate;
    int32_t music1;
    int32_t reverb;
    char mapImage[32];
    uint8_t unread312[244];
    uint8_t winPoints[8];
    uint8_t unread564[52];
};

// One object record as the file holds it.
struct BmsObject {
    int32_t itemId;
    int32_t nameNumber;
    uint32_t missionId;
    uint32_t placeFlags;
    GameVector pos;
    int32_t radius;
    int32_t aiPercent;
    int32_t aiSight;
    int32_t aiValue2;
    int32_t aiRange2;
    int32_t aiBaseRange;
    int16_t heading;
    int16_t pitch;
    int16_t aiFov;
    int16_t aiTime[4];
    uint8_t alert;
    uint8_t team;
    int8_t maxPlayers;
    int8_t minPlayers;
    int8_t aiByte1;
    int8_t aiByte2;
    int8_t group;
    int8_t path;
    int8_t pathPoint;
    int8_t aiAngle;
    int8_t missionValue;
    int32_t aiTime5;
    int32_t waypoint;
    uint32_t markerWord;
    uint32_t aiWordA;
    uint32_t aiWordB;
    char markerText[32]; // 31 characters in the file, terminated here
    uint8_t link;
    uint8_t scoreTarget;
    int32_t aiRange1;
};

struct BmsPath {
    uint32_t flags;                   // bit 0: stop at the end
    uint32_t count;                   // 0..32
    uint32_t marker[BMS_PATH_POINTS]; // indices into pool 3
};

struct ZoneBox {
    GameVector min, max; // stored in order
    uint32_t kind;
    uint32_t value[2];
    char mission[9]; // kind 3: the two value words as a terminated name
};

// The settings of the game being started that the loader reads (the session's
// game-start settings and the network words).
struct BmsGameView {
    int32_t multiplayer;
    int32_t maxPlayers;
    int32_t gameType;
    int32_t numTeams;
    uint32_t options; // game option word
    int32_t charClass;
    int32_t difficulty;
    int32_t shadowQuality; // the shadow_quality detail value
};
BmsGameView bms_GameView();

extern BmsHeader bms_Header; // the mission's header

// Header bytes to fields and back (network, tests); texts come out terminated.
void bms_ParseHeader(const uint8_t* bytes, BmsHeader* out);
void bms_PackHeader(const BmsHeader* header, uint8_t* out);
void bms_ParseObject(const uint8_t* bytes, BmsObject* out);

// Reads a header alone, archives first: 1 for "BMS" version 16, else 0 (cleared).
int32_t bms_ReadHeader(const char* file, BmsHeader* out);
// Reads the header into the mission header: 1 when it is a mission file whose
// lists fit their pools, 0 otherwise (each list over its pool shows its box).
int32_t bms_CheckCounts(const char* file, int32_t plain);
// Resets the world and loads the whole file: 1, or 0 (world left reset) for a
// missing, damaged, truncated or oversized file.
int32_t bms_Load(const char* file, int32_t plain);
// Loads from bytes in memory as bms_Load does (tests, fuzzing, the loader itself).
int32_t bms_LoadBytes(const uint8_t* bytes, uint32_t size, const char* name);
// Turns one record into an object (the record is changed for id 5305); an
// excluded record leaves the object clear.
void bms_MakeDcb(dcb* object, BmsObject* record, const TextTable* table);
void bms_SetupDcb(dcb* object);
void bms_SetupAllDcbs();

// Per-mission tables.
void bms_ResetMission();
const BmsPath* bms_GetPath(int32_t path);
int32_t bms_BoxCount();
const ZoneBox* bms_GetBox(int32_t index);
// Link numbers 1..255; 0 when all are taken.
int32_t bms_AllocLink();
void bms_MarkLink(uint8_t link);

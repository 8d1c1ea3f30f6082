#pragma once
// Writer of mission files (".bms"): the 616-byte header, the four object lists
// of 176-byte records, 128 paths, 64 group records, the skipped block, an event
// block and the zone boxes, little-endian, field by field.
#include <cstdint>
#include <string>
#include <vector>

struct DkBmsObject {
    int32_t itemId = 0;
    int32_t nameNumber = 0;
    uint32_t missionId = 0;
    uint32_t placeFlags = 0;
    int32_t x = 0, y = 0, z = 0; // Fixed16
    int32_t radius = 0;
    int32_t aiPercent = 0, aiSight = 0, aiValue2 = 0, aiRange2 = 0, aiBaseRange = 0;
    int16_t heading = 90, pitch = 0, aiFov = 0;
    int16_t aiTime[4] = {};
    uint8_t alert = 0, team = 0;
    int8_t maxPlayers = 0, minPlayers = 0, aiByte1 = 0, aiByte2 = 0;
    int8_t group = 0, path = 0, pathPoint = 0, aiAngle = 0, missionValue = 0;
    int32_t aiTime5 = 0, waypoint = 0;
    uint32_t markerWord = 0, aiWordA = 0, aiWordB = 0;
    std::string markerText;
    uint8_t link = 0, scoreTarget = 0;
    int32_t aiRange1 = 0;
};

struct DkBmsPath {
    uint32_t flags = 0;
    std::vector<uint32_t> markers; // indices into the marker list
    int32_t countOverride = -1;    // not -1: the count written instead of the list size
};

struct DkBmsBox {
    int32_t min[3] = {}, max[3] = {};
    uint32_t kind = 0;
    uint32_t value[2] = {};
};

// Mission events: each event's triggers and actions are laid out one run after
// another; the overrides write damaged records for the tests of the reader.
struct DkBmsTrigger {
    uint32_t flags = 0;
    int32_t kind = 0, sub = 0, a = 0, b = 0, t = 0;
};
struct DkBmsAction {
    int32_t type = 0, sub = 0;
    int32_t op[5] = {};
};
struct DkBmsEvent {
    uint8_t flags = 0; // 1 repeating, 2 at mission start, 4 at mission end
    uint16_t rearmCountdown = 0, rearmInterval = 0, delayCountdown = 0, delay = 0;
    uint8_t fired = 0;
    std::vector<DkBmsTrigger> triggers;
    std::vector<DkBmsAction> actions;
    int64_t firstTrigger = -1, firstAction = -1; // not -1: written instead of the run's start
    int32_t triggerCount = -1, actionCount = -1; // not -1: written instead of the run's size
};
// The event block: three counts, the events, the triggers, the actions.
std::vector<uint8_t> dkbms_EventBlock(const std::vector<DkBmsEvent>& events);

struct DkBmsMission {
    std::string name = "Mission";
    std::string terrain, sound, loadout, terrain2, mapImage;
    int8_t version = 16;
    int32_t camo = 0;
    uint32_t flags = 0;
    int32_t fireMissions = 0, terrainValue = 0, fogLevel = 0;
    uint32_t fogColour = 0;
    int32_t tuneMax = 0, precip = 0;
    uint8_t winMsg[8] = {}, loseMsg[8] = {}, winPoints[8] = {};
    uint8_t quorum = 0, winMask = 0, loseMask = 0;
    int32_t windSpeed = 0, windHeading = 0, hpRate = 0, manaRate = 0, music1 = 0, reverb = 0;
    int32_t countOverride[4] = {-1, -1, -1, -1}; // not -1: header count written instead
    std::vector<DkBmsObject> items, decorations, markers, organics;
    std::vector<DkBmsPath> paths;                   // up to 128; the rest are empty
    std::vector<uint32_t> groupWords[3];            // per group: bytes 0-3, 8-11, 12-15
    uint32_t events = 0, triggers = 0, actions = 0; // empty records of these counts
    std::vector<DkBmsEvent> eventList;              // when not empty: written in place of the empty records
    std::vector<DkBmsBox> boxes;
};

std::vector<uint8_t> dkbms_Build(const DkBmsMission& mission);
// A 176-byte record on its own (tests of the record reader).
std::vector<uint8_t> dkbms_Object(const DkBmsObject& object);
// Puts an 8-character mission name into a box's two value words.
void dkbms_SetBoxMission(DkBmsBox& box, const std::string& name);
// The sample mission: a player, a group of soldiers, markers with a box,
// a path, a building with doors, a vehicle with a mounted gun, the flags.
// A sample object of an item at a place given in whole world units, standing
// on the sample terrain; y is given as its distance south, since the terrain
// lies at negative y.
DkBmsObject dkbms_SamplePlaced(int32_t itemId, uint32_t missionId, int32_t x, int32_t y);
DkBmsMission dkbms_Sample();

#pragma once
// Mission save slots (".bmx"): blocks applied over the same mission freshly
// loaded from its file: the player, the objects' state, the mission facts,
// events, triggers, actions, doors, groups and the items persons use. A save
// is bound to its mission file (name and CRC) and to the pilot that made it.
// Written whole to a temporary file and renamed over the slot, so a failed
// save keeps the previous one. Main thread only.
#include <cstdint>

struct dcb;

enum : uint32_t {
    SAVE_HEADER_SIZE = 340,
    SAVE_PLAYER_SIZE = 2108,
    SAVE_OBJECT_SIZE = 236,
    SAVE_USED_ITEM_SIZE = 76,
    SAVE_GROUP_SIZE = 64,
};

// The header as read (texts terminated).
struct MissionSaveHeader {
    char missionFile[33]; // the saved mission's file name (23 characters at most)
    char title[25];
    int32_t playerIndex;
    uint32_t objectSize, objectCount, playerSize;
    uint32_t factAt[14], factSize[14]; // in the order of the file's data (the fact tables' own order)
    uint32_t winMask, loseMask, loadParity, playClock;
    // events, triggers, actions, doors, groups, used items
    uint32_t blockAt[6], blockCount[6], blockSize[6];
    uint32_t check; // CRC of the mission file
};

// 0 when the file is a save (its header filled), 1 otherwise.
int32_t mission_ProbeSave(const char* file, MissionSaveHeader* header);
// Parses a 340-byte header: 1 for a save's header (size and magic), else 0.
int32_t mission_ParseSaveHeader(const uint8_t* bytes, MissionSaveHeader* header);

// Writes the running mission: 1, or 0 with an existing file of that name untouched.
int32_t mission_WriteSave(const char* file, const char* title);
// Applies a save to the running mission: 1, or 0. A file that is not a save
// of this mission file and pilot, or that is short or damaged, is refused
// before anything changes. With restart the mission is first rebuilt in place;
// without (the mission start applies a save from the menus) it is applied over
// the mission just started.
int32_t mission_ReadSave(const char* file, int32_t restart);
// Checks a whole save file in memory against the blocks the running mission
// holds: 1 when every block lies within the bytes (fuzzing, the reader).
int32_t mission_CheckSaveBytes(const uint8_t* bytes, uint32_t size, MissionSaveHeader* header);

// The slot file name of a pilot, mission file and slot: "<pilot>_<mission up
// to its first '.'>_<slot>.bmx". The separators keep two pilots, missions or
// slots from sharing a name. The menus and the overlay lists build it here.
void mission_SlotFileName(char* out, uint32_t size, int32_t pilot, const char* missionFile, int32_t slot);

// Single player, the player alive: saves into the slot; 1 when saved (a message either way).
int32_t mission_SaveSlot(int32_t slot, const char* title);
// Load command from a running mission: the mission restarts and the save is applied; 1 when loaded.
int32_t mission_LoadSlot(const char* file);
// The same as the mission start applies a save chosen in the menus (no restart).
int32_t mission_LoadSlotAtStart(const char* file);
// The message colour: white, flipping to light grey and back after each save or load message.
uint32_t mission_SaveMessageColour();

// The object in use with the mission id in pools 0, 1, 2 and the round pool; none for 0.
dcb* mission_FindObjectById(uint32_t id);

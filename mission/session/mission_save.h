#pragma once
// Mission save slots (".bmx") as the mission start reads them.
#include <cstdint>

// What the mission start takes from a save's 340-byte header.
struct MissionSaveHeader {
    char missionFile[33]; // the saved mission's file name
    uint32_t playClock;   // play time in updates
};

// 0 when the file is a mission save (its header filled), else non-zero.
int32_t mission_ProbeSave(const char* file, MissionSaveHeader* header);
// Applies a save file to the running mission (after the player and the near-object lists exist).
void mission_LoadSlot(const char* file);
// Saves the running mission into slot 1..9 under the name given.
// STANDIN(session): nothing is written yet; the slot asked for is noted
void mission_SaveSlot(int32_t slot, const char* name);

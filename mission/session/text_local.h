#pragma once
// The localized text lookups: every visible text of the game is looked up by
// section and key in one of three string tables, each lookup with its own
// answer when the table is not loaded or the key is missing. Answers point into
// the loaded table (valid until it is freed) or at a static empty string, never
// null. Main thread only.
#include <cstdint>

struct TextTable;

// The running mission's table: the mission file's name with extension "bin",
// else "medmssn.bin"; loaded by every full mission start, kept until the next.
extern TextTable* text_MissionTable;

// Game texts ("gametext.bin"): "" when missing; "&" for every key while the
// debug option word has bit 0x2000.
const char* text_GetLocalized(const char* section, const char* key);
// Game texts: the caller's default when missing.
const char* text_GetLocalizedOr(const char* section, const char* key, const char* fallback);
// Mission texts: "" when missing (both give the same answer).
const char* text_GetMissionText(const char* section, const char* key);
const char* text_GetMissionText2(const char* section, const char* key);
// Key-help texts ("keyhelp.bin"): the caller's default when missing.
const char* text_GetKeyText(const char* section, const char* key, const char* fallback);

// Frees the mission table (if any) and loads the one for the mission file:
// "<mission>.bin" when that file exists, else "medmssn.bin". Null when neither loads.
TextTable* text_LoadMissionTable(const char* missionFile);
// Frees the mission table; nothing when none is loaded.
void text_FreeMissionTable();

#pragma once
// The front end's list of up to 128 entries, shared by the host, join,
// campaign, archive and load-game screens and shown in rows of buttons.
#include <cstdint>

struct TextTable;

constexpr int32_t MENU_LIST_SIZE = 128;
constexpr int32_t MENU_LIST_ROWS = 10; // rows of the single-player and load-game screens

struct MenuListEntry {
    char file[260];       // mission file name, or the join list's game type text
    int32_t campaign;     // single-player lists
    int32_t mission;      // single-player lists
    char display[512];    // mission file with extension "bin" (cut at its "." without a title), or session name
    TextTable* table;     // the mission's string table, owned by the entry
    const char* title;    // key "TITLE" of section "Info", or null
    const char* briefing; // key "BRIEFING" of section "Info", else the menu string "NO_BRIEFING"; may be null
    uint32_t extra;       // copied to the game-start settings with the mission name
    uint32_t sessionId, sessionGameType;
    uint32_t fileTime[2]; // low, high
};

struct MenuList {
    MenuListEntry entries[MENU_LIST_SIZE];
    int32_t count;
    int32_t top;      // entry shown in the first row
    int32_t selected; // -1 none
    char scrollName[32];
};
extern MenuList menus_List;

// Count 0, selection none; the entries' tables are released first.
void menus_ClearList();
// Releases (and forgets) every entry's text table, with the texts that pointed into it.
void menus_ReleaseListTables();
// Fills one single-player or host entry from a mission file name: display
// name, string table (from the first archive, at most 8192 bytes), title and
// briefing.
void menus_FillMissionEntry(MenuListEntry* entry, const char* missionFile);
// The text a row shows: the title, else the display name (at most 255 characters).
const char* menus_EntryText(const MenuListEntry* entry);
// The entry at index, or null when index is outside the list.
MenuListEntry* menus_ListEntry(int32_t index);

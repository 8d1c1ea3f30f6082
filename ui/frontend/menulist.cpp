/*
 * Builds and tears down the one shared list that the menu screens show in rows. A mission entry
 * starts from a file name, takes its title and briefing from a string table it owns, and is read
 * back by index. Callers fill the entries and set the count themselves, since filling an entry
 * leaves the count alone.
 */
#include "ui/frontend/menulist.h"

#include "foundation/files/file.h"
#include "foundation/files/pff.h"
#include "foundation/memory/mem.h"
#include "foundation/text/str.h"
#include "foundation/text/text.h"
#include "ui/frontend/frontend.h"

#include <cstdio>
#include <cstring>

MenuList menus_List = {};

namespace {

// The mission tables the lists read are small; a bigger file is not one of them.
constexpr int32_t kMaxMissionTable = 8192;

} // namespace

void menus_ReleaseListTables()
{
    for (MenuListEntry& e : menus_List.entries) {
        if (!e.table)
            continue;
        // The texts lie inside the table: they go with it.
        const char* begin = reinterpret_cast<const char*>(e.table);
        if (e.title)
            e.title = nullptr;
        if (e.briefing && e.briefing >= begin && e.briefing < begin + kMaxMissionTable)
            e.briefing = nullptr;
        mem_FreeMem(e.table);
        e.table = nullptr;
    }
}

void menus_ClearList()
{
    // The tables must go first: the loop below overwrites the pointers, and nothing could free
    // them afterwards.
    menus_ReleaseListTables();
    for (MenuListEntry& e : menus_List.entries)
        e = MenuListEntry{};
    menus_List.count = 0;
    menus_List.selected = -1;
}

void menus_FillMissionEntry(MenuListEntry* e, const char* missionFile)
{
    std::snprintf(e->file, sizeof e->file, "%.31s", missionFile);
    std::snprintf(e->display, sizeof e->display, "%s", e->file);
    str_SetExtension(e->display, "bin");
    e->extra = 0;
    e->table = nullptr;
    // For "TDMM_01a.bms" the name looked up is "TDMM_01a.bin"; without a title the row falls back
    // to "TDMM_01a".
    PffArchive* first = file_GetArchiveSlot(0);
    if (first && pff_FileExists(e->display, first)) {
        int32_t size = file_FileSizeEx(e->display);
        if (size > 0 && size <= kMaxMissionTable)
            e->table = text_LoadTable(e->display, TEXT_ID_MENUS);
    }
    e->title = text_GetString(e->table, "Info", "TITLE");
    if (!e->title)
        if (char* dot = std::strrchr(e->display, '.'))
            *dot = 0;
    e->briefing = text_GetString(e->table, "Info", "BRIEFING");
    if (!e->briefing)
        e->briefing = menus_MenuString("NO_BRIEFING");
}

const char* menus_EntryText(const MenuListEntry* e)
{
    // One static buffer serves every call, so a caller that needs two rows must copy the first
    // text.
    static char text[256];
    std::snprintf(text, sizeof text, "%.255s", e->title ? e->title : e->display);
    return text;
}

MenuListEntry* menus_ListEntry(int32_t index)
{
    if (index < 0 || index >= menus_List.count || index >= MENU_LIST_SIZE)
        return nullptr;
    return &menus_List.entries[index];
}

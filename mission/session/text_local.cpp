/*
 * Looks up game, mission and key-help texts by section and key, and swaps the mission table. The
 * five lookups share one helper and differ in the table they pass and in their answer when nothing
 * is found. Loading and freeing go through text_MissionTable, which the mission lookups read.
 */
#include "mission/session/text_local.h"

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/gamerun.h"
#include "foundation/text/def.h"
#include "foundation/text/str.h"
#include "foundation/text/text.h"
#include "mission/session/game.h"

#include <cstdio>

TextTable* text_MissionTable = nullptr;

namespace {

constexpr uint32_t kDebugAmpersand = 0x2000;
const char kEmpty[] = "";

const char* lookup(const TextTable* table, const char* section, const char* key, const char* fallback)
{
    // Null stands for no entry; an entry whose text is empty is returned as it is.
    const char* s = text_GetString(table, section, key);
    return s ? s : fallback;
}

} // namespace

const char* text_GetLocalized(const char* section, const char* key)
{
    if (game_StartSettings.debugOptions & kDebugAmpersand)
        return "&";
    return lookup(game_TextTable, section, key, kEmpty);
}

const char* text_GetLocalizedOr(const char* section, const char* key, const char* fallback)
{
    return lookup(game_TextTable, section, key, fallback);
}

const char* text_GetMissionText(const char* section, const char* key)
{
    return lookup(text_MissionTable, section, key, kEmpty);
}

const char* text_GetMissionText2(const char* section, const char* key)
{
    return lookup(text_MissionTable, section, key, kEmpty);
}

const char* text_GetKeyText(const char* section, const char* key, const char* fallback)
{
    return lookup(game_KeyHelpTable, section, key, fallback);
}

void text_FreeMissionTable()
{
    if (text_MissionTable)
        mem_FreeMem(text_MissionTable);
    text_MissionTable = nullptr;
}

TextTable* text_LoadMissionTable(const char* missionFile)
{
    // Texts handed out from the old table end here, before the new file is looked for.
    text_FreeMissionTable();
    char name[80];
    // At most 63 characters are kept: with ".bin" and the terminator that makes 68 bytes, inside
    // the 80.
    std::snprintf(name, sizeof name, "%.63s", missionFile ? missionFile : "");
    str_SetExtension(name, "bin");
    text_MissionTable = text_LoadTable(file_Exists(name) ? name : "medmssn.bin", TEXT_ID_MISSION);
    return text_MissionTable;
}

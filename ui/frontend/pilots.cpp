/*
 * Runs the pilot screen: choosing, renaming and resetting pilot records, the pilot's face and
 * character, and the statistics pages. pilots_BindStatFields ties the text elements to the buffers
 * of pilot_StatTexts, and pilot_BuildStatsText rewrites those buffers in place, so it has to run
 * again whenever the pilot, the shown campaign or the statistics change. config_Block.player_index
 * and pilot_Current name the chosen pilot in two ways and are changed together in change_player.
 */
#include "ui/frontend/pilots.h"

#include "foundation/memory/mem.h"
#include "foundation/platform/gamerun.h"
#include "foundation/text/config.h"
#include "foundation/text/profile.h"
#include "foundation/text/str.h"
#include "foundation/text/text.h"
#include "ui/frontend/frontend.h"
#include "ui/frontend/optbutton.h"
#include "ui/menulib/mnu.h"

#include <cstdio>
#include <cstring>

// Text elements are bound to this memory, so it has to stay in place as long as they are in use.
PilotStatTexts pilot_StatTexts;
PilotScreen pilot_Screen = {0, 1};

namespace {

struct Rank {
    const char* name;
    // The score at which the rank ends, not where it begins.
    int32_t threshold;
};
// Has to stay in rising order, as the first threshold above the score decides.
const Rank kRanks[] = {{"RANK_WO", 5000},   {"RANK_WO2", 15000},   {"RANK_WO3", 24000},   {"RANK_WO4", 45000},
                       {"RANK_MWO", 60000}, {"RANK_MAJOR", 86000}, {"RANK_LTCO", 115000}, {"RANK_CO", 165000}};

// A text of the front end's strings (the menu's string table, else section "Menu" of the game text); null when missing.
const char* menuText(const char* key)
{
    if (const char* s = menus_MenuString(key))
        return s;
    return text_GetString(game_TextTable, "Menu", key);
}
// The name of a new pilot, as the pilot file names one: the game text, else the key in question marks.
const char* noName()
{
    // One shared buffer, rewritten by each call; a name beyond 15 characters is cut.
    static char name[16];
    const char* t = text_GetString(game_TextTable, "Menu", "CS_NONAME");
    std::snprintf(name, sizeof name, "%s", t ? t : "??CS_NONAME??");
    return name;
}

// Sums kept within their field's width: a total too large to show stays at its limit.
int32_t saturate(int64_t v, int64_t lo, int64_t hi) { return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v); }

// Held wide so that a sum can pass its field's limit before saturate brings it back: 120 + 10
// gives 130 in w8 and is stored as 127.
struct Totals {
    int64_t best = 0;
    int64_t w8[2] = {};  // offsets 20, 21
    int64_t w16[7] = {}; // offsets 8, 10, 12, 14, 16, 18, 22
};

// The signed values of a slot, by their offset in the file's 24 bytes.
int32_t v8(const PilotMissionStat& s, int32_t at) { return static_cast<int8_t>(at == 20 ? s.objectives : s.teams); }
// The two arrays run in parallel and must change together. The cast makes the word signed, so
// 65535 reads as -1; an offset not listed gives 0.
int32_t v16(const PilotMissionStat& s, int32_t at)
{
    const uint16_t* words[] = {&s.hitCounts[0],   &s.hitCounts[1],   &s.hitCounts[2], &s.enemyCounts[0],
                               &s.enemyCounts[1], &s.enemyCounts[2], &s.hits14};
    const int32_t offsets[] = {8, 10, 12, 14, 16, 18, 22};
    for (int32_t i = 0; i < 7; ++i)
        if (offsets[i] == at)
            return static_cast<int16_t>(*words[i]);
    return 0;
}
// Place in Totals::w16: 8 gives 0, 18 gives 5, and 22 gives 6, because offset 20 belongs to the
// 8-bit values.
int32_t index16(int32_t at) { return at == 22 ? 6 : (at - 8) / 2; }

// A format with a single %d ignores b, so callers pass 0 for it. Text too long for the field is
// cut.
void setText(char* t, const char* format, int32_t a, int32_t b)
{
    std::snprintf(t, PILOT_STAT_TEXT, format, static_cast<int>(a), static_cast<int>(b));
}

// Mode 1 shows the statistics and details windows, mode 0 the two summary ones; one pair is hidden
// as the other is shown.
void showPages()
{
    const bool details = pilot_Screen.mode == 1;
    (details ? mnu_HideWindow : mnu_ShowWindow)("wCP_SUMMARY");
    (details ? mnu_HideWindow : mnu_ShowWindow)("wCP_SSTATS");
    (details ? mnu_ShowWindow : mnu_HideWindow)("wCP_STATS");
    (details ? mnu_ShowWindow : mnu_HideWindow)("wCP_DETAILS");
}

int32_t index() { return config_Block.player_index; }
bool validIndex() { return index() >= 0 && index() < PILOT_COUNT; }

void campaignText(MnuButton* b)
{
    // Only a button whose PARAM2 is 1 carries the campaign name; others that call
    // player_change_camp keep their text.
    if (opt_Number(b->param2) == 1) {
        char name[32];
        // Campaign 3 looks up campaign03, then CAMPAIGN_UNK, and failing both shows the plain
        // number.
        std::snprintf(name, sizeof name, "campaign%02d", static_cast<int>(pilot_Screen.campaign));
        const char* s = menus_MenuString(name);
        if (!s)
            s = menus_MenuString("CAMPAIGN_UNK");
        if (s)
            std::snprintf(b->text, sizeof b->text, "%s", s);
        else
            std::snprintf(b->text, sizeof b->text, "Campaign %d", static_cast<int>(pilot_Screen.campaign));
    }
}

} // namespace

// Returns a string key, not a name to show. A score of 4999 gives RANK_WO and 5000 already
// RANK_WO2; from 165000 on no threshold is above the score, so the last rank is used.
const char* pilot_RankName(int32_t score)
{
    for (const Rank& r : kRanks)
        if (r.threshold > score)
            return r.name;
    return kRanks[sizeof kRanks / sizeof kRanks[0] - 1].name;
}

// Each call loads and frees the mission's text table. A missing title falls back to MISSION_UNK
// and then to the number, so out is filled unless size is 0.
void menus_GetMissionTitle(int32_t campaign, int32_t mission, char* out, uint32_t size)
{
    if (!size)
        return;
    char file[32];
    // Campaign 1, mission 2 gives c01m02.bin; the masks keep both numbers in 0..255.
    std::snprintf(file, sizeof file, "c%02dm%02d.bin", static_cast<int>(campaign & 0xFF),
                  static_cast<int>(mission & 0xFF));
    TextTable* t = text_LoadTable(file, TEXT_ID_MENUS);
    const char* title = t ? text_GetString(t, "Info", "TITLE") : nullptr;
    if (title)
        std::snprintf(out, size, "%s", title);
    else if (const char* unk = menus_MenuString("MISSION_UNK"))
        std::snprintf(out, size, "%s", unk);
    else
        std::snprintf(out, size, "Mission %d", static_cast<int>(mission));
    // Freed last, after the title read from it has been copied to out.
    if (t)
        mem_FreeMem(t);
}

// Until pilot_BuildStatsText runs, each field holds its own index as filler. Element names count
// from 1 for the totals, but from 0 for the table's columns and rows.
void pilots_BindStatFields()
{
    char name[32];
    for (int32_t i = 0; i < PILOT_STAT_TOTALS; ++i) {
        std::snprintf(pilot_StatTexts.totals[i], PILOT_STAT_TEXT, "%d", static_cast<int>(i));
        std::snprintf(name, sizeof name, "tPilotsStatS_%d", static_cast<int>(i + 1));
        mnu_BindText(name, pilot_StatTexts.totals[i], PILOT_STAT_TEXT, nullptr, nullptr);
    }
    for (int32_t k = 0; k < PILOT_STAT_COLUMNS; ++k)
        for (int32_t r = 0; r < PILOT_STAT_ROWS; ++r) {
            std::snprintf(pilot_StatTexts.table[k][r], PILOT_STAT_TEXT, "%d",
                          static_cast<int>(k * PILOT_STAT_ROWS + r));
            std::snprintf(name, sizeof name, "tStatSP_%d_%d", static_cast<int>(k), static_cast<int>(r));
            mnu_BindText(name, pilot_StatTexts.table[k][r], PILOT_STAT_TEXT, nullptr, nullptr);
        }
}

// The totals cover every used slot of the pilot, the table only the campaign in pilot_Screen.
// Without a pilot the table is blanked and the totals keep their last text.
void pilot_BuildStatsText()
{
    PilotStatTexts& t = pilot_StatTexts;
    for (auto& column : t.table)
        for (auto& cell : column)
            cell[0] = 0;
    const PilotProfile* p = pilot_Current;
    if (!p)
        return;
    Totals sum;
    for (const PilotMissionStat& s : p->stats) {
        // Mission 0 marks an unused slot.
        if (s.mission == 0)
            continue;
        sum.best = saturate(sum.best + s.bestPoints, INT32_MIN, INT32_MAX);
        for (int32_t at : {20, 21})
            sum.w8[at - 20] = saturate(sum.w8[at - 20] + v8(s, at), INT8_MIN, INT8_MAX);
        for (int32_t at : {8, 10, 12, 14, 16, 18, 22})
            sum.w16[index16(at)] = saturate(sum.w16[index16(at)] + v16(s, at), INT16_MIN, INT16_MAX);
    }
    for (int32_t m = 1; m <= PILOT_STAT_ROWS; ++m) {
        const PilotMissionStat* slot = nullptr;
        // Here the slot's mission field is matched with the shown campaign, and its difficulty
        // field with the mission number m. The first match wins; without one the row stays blank.
        for (const PilotMissionStat& s : p->stats)
            if (s.mission != 0 && s.mission == pilot_Screen.campaign && s.difficulty == m) {
                slot = &s;
                break;
            }
        if (!slot)
            continue;
        const int32_t r = m - 1;
        menus_GetMissionTitle(pilot_Screen.campaign, m, t.table[0][r], PILOT_STAT_TEXT);
        // 5 played with 2 failed shows 3/5.
        setText(t.table[1][r], "%d/%d", slot->played - slot->failed, slot->played);
        setText(t.table[2][r], "%d", slot->bestPoints, 0);
        setText(t.table[3][r], "%d/%d", v8(*slot, 20), v8(*slot, 21));
        setText(t.table[4][r], "%d/%d", v16(*slot, 10), v16(*slot, 14));
        // totals[4] adds up the same offsets, so the two must change together.
        setText(t.table[5][r], "%d/%d", v16(*slot, 12) + v16(*slot, 8), v16(*slot, 18) + v16(*slot, 16));
        setText(t.table[6][r], "%d", v16(*slot, 22), 0);
    }
    // Progress does not come from the slots but from the sum of the record's missionDifficulty
    // bytes.
    int32_t progress = 0;
    for (uint8_t b : p->missionDifficulty)
        progress += b;
    auto w16 = [&](int32_t at) { return static_cast<int32_t>(sum.w16[index16(at)]); };
    setText(t.totals[0], "%d", progress, 0);
    setText(t.totals[1], "%d", static_cast<int32_t>(sum.best), 0);
    setText(t.totals[2], "%d/%d", static_cast<int32_t>(sum.w8[0]), static_cast<int32_t>(sum.w8[1]));
    setText(t.totals[3], "%d/%d", w16(10), w16(14));
    setText(t.totals[4], "%d/%d", w16(12) + w16(8), w16(18) + w16(16));
    setText(t.totals[5], "%d", w16(22), 0);
    const char* rank = menus_MenuString(pilot_RankName(static_cast<int32_t>(sum.best)));
    std::snprintf(t.totals[6], PILOT_STAT_TEXT, "%s", rank ? rank : "");
    std::snprintf(t.totals[7], PILOT_STAT_TEXT, "%d", static_cast<int>(p->spKills));
    std::snprintf(t.totals[8], PILOT_STAT_TEXT, "%d", static_cast<int>(p->spDeaths));
    std::snprintf(t.totals[9], PILOT_STAT_TEXT, "%d", static_cast<int>(p->spMissions));
}

// Entering the screen returns to the summary page. The entry's text is the prefix of the pilot
// buttons' names, completed by 0 to PILOT_COUNT - 1; when it is empty, only the pages and
// statistics are set up.
void initChangePlayer(MnuScreenEntry* entry)
{
    pilot_Screen = PilotScreen{0, 1};
    showPages();
    if (entry && entry->text[0]) {
        char name[48];
        // Each pilot's button shows the pilot's name through the text its STRING names.
        for (int32_t i = 0; i < PILOT_COUNT; ++i) {
            std::snprintf(name, sizeof name, "%s%d", entry->text, static_cast<int>(i));
            if (const MnuButton* b = mnu_FindButton(name))
                mnu_BindText(b->stringName, pilot_Profiles[i].name, sizeof pilot_Profiles[i].name, nullptr, nullptr);
        }
        std::snprintf(name, sizeof name, "%s%d", entry->text, static_cast<int>(index()));
        if (MnuButton* b = mnu_FindButton(name))
            mnu_InitGroup(static_cast<int32_t>(b->group & ~MNU_GROUP_DEPENDENT), b->name);
    }
    pilot_BuildStatsText();
}

// The texts are rebuilt before the windows change over, so the page that appears is up to date.
int32_t player_toggle_mode(MnuButton*, int32_t arg)
{
    if (arg == 0)
        return 0;
    pilot_Screen.mode ^= 1;
    pilot_BuildStatsText();
    showPages();
    return 0;
}

int32_t change_player(MnuButton* b, int32_t arg)
{
    if (arg == 0) {
        PilotProfile* p = pilot_Current;
        const char* code = menuText("HY_PIURTZHPOJ");
        // Tested on a refresh and only for the pressed button. A missing or empty text never
        // matches, so an unnamed pilot is not caught.
        if (b->state == MNU_STATE_PRESSED && p && code && code[0] && str_EqualNoCase(p->name, code)) {
            std::memset(p->missionDifficulty, 100, sizeof p->missionDifficulty);
            p->campaignEnd = 1;
        }
        return static_cast<int32_t>(opt_Number(b->param1) == index());
    }
    const int32_t n = opt_Number(b->param1);
    if (n < 0 || n >= PILOT_COUNT)
        return 0;
    // Both must change together: delete_player goes by the index, changeface by the pointer.
    config_Block.player_index = n;
    pilot_Current = &pilot_Profiles[n];
    pilot_BuildStatsText();
    return 1;
}

int32_t rename_player(MnuButton* b, int32_t arg)
{
    PilotProfile* p = pilot_Current;
    if (!p || !validIndex())
        return 0;
    if (arg == 0) {
        // An empty name is filled in only when no text entry runs and the button is not pressed;
        // otherwise the default would appear while the player is still typing.
        if (!mnu_IsTextEntryActive() && b->state != MNU_STATE_PRESSED && !p->name[0])
            std::snprintf(p->name, sizeof p->name, "%s", noName());
        return 0;
    }
    // A pilot who still has the default name starts from an empty field; a chosen name stays for
    // editing.
    if (noName()[0] && std::strcmp(p->name, noName()) == 0)
        p->name[0] = 0;
    char name[48];
    std::snprintf(name, sizeof name, "%s%d", b->param1, static_cast<int>(index()));
    if (mnu_BindText(name, p->name, sizeof p->name, nullptr, nullptr))
        mnu_BeginTextEntry(name);
    return 0;
}

// Resets the slot in place: the other pilots do not move and player_index stays, so the fresh
// record is still the chosen one.
int32_t delete_player(MnuButton*, int32_t arg)
{
    if (arg == 0 || !validIndex())
        return 0;
    // The written zero and the literal's own put two at the end, so an empty string follows the
    // one name.
    static const char kWeapons[] = "WPN_CAR15\0";
    PilotProfile* p = &pilot_Profiles[index()];
    pilot_InitRecord(p, kWeapons);
    std::snprintf(p->name, sizeof p->name, "%s", noName());
    pilot_BuildStatsText();
    return 0;
}

// Swaps mpOption between 3 and 5; any other stored value becomes 3 on a press. The value itself
// serves as the list index.
int32_t changecharacter(MnuButton* b, int32_t arg)
{
    PilotProfile* p = pilot_Current;
    if (!p)
        return 0;
    if (arg != 0)
        p->mpOption = p->mpOption == 3 ? 5 : 3;
    b->listIndex = static_cast<int32_t>(p->mpOption);
    return b->listIndex;
}

// Faces form a ring of 0 to 2: back from 0 gives 2, on from 2 gives 0. The remainder brings a
// larger stored value into range first, so 7 counts as 1.
int32_t changeface(MnuButton* b, int32_t arg)
{
    PilotProfile* p = pilot_Current;
    if (!p)
        return 0;
    if (arg != 0) {
        const int32_t d = opt_Number(b->param1);
        int32_t f = static_cast<int32_t>(p->faceIndex % 3);
        if (d == -1)
            f = f - 1 < 0 ? 2 : f - 1;
        else if (d == 1)
            f = (f + 1) % 3;
        p->faceIndex = static_cast<uint32_t>(f);
    }
    b->listIndex = static_cast<int32_t>(p->faceIndex % 3);
    return b->listIndex;
}

// The campaign stops at 1 and 255 and does not wrap: 1 with a step of -1 stays 1. campaignText
// comes after the change so that it shows the new number.
int32_t player_change_camp(MnuButton* b, int32_t arg)
{
    if (arg != 0) {
        const int32_t c = pilot_Screen.campaign + opt_Number(b->param1);
        pilot_Screen.campaign = c < 1 ? 1 : c > 255 ? 255 : c;
        pilot_BuildStatsText();
    }
    campaignText(b);
    return 0;
}

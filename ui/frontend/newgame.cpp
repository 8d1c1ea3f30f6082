/*
 * Runs the single-player mission lists: fills menus_List from the campaign table, paints its rows,
 * shows the chosen mission's briefing and starts the game. Row buttons call newgame_SelMisson,
 * which hands a chosen row to menus_SelectRow; that routine stores the mission in
 * game_StartSettings and g_record, where newgame_Start picks it up. The scroll handlers keep the
 * bars, menus_List.top and the briefing's first line in step. menus_List.selected marks the row to
 * highlight, g_shown the briefing already set up and g_chosen the entry to play, so initList
 * resets all three.
 */
#include "ui/frontend/newgame.h"

#include "foundation/text/profile.h"
#include "foundation/text/str.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "net/server.h"
#include "ui/frontend/frontend.h"
#include "ui/frontend/mainact.h"
#include "ui/frontend/menulist.h"
#include "ui/frontend/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The empty file name ends the table; the list is built up to it.
const CampaignRow menus_CampaignTable[] = {{"sptmr_12.bms", 1, 1, 0}, {"", 0, 0, 0}};

namespace {

// Selection state beside the list.
char g_briefScroll[MNU_NAME_SIZE] = {};
int32_t g_briefScrollPresent = 0;
int32_t g_briefFirstLine = 0;
int32_t g_chosen = -1;
// The row whose briefing is shown: the refresh runs every frame, the selection routine once.
int32_t g_shown = -1;
int32_t g_listPosition = -1;
GameMissionRecord g_record = {};
char g_rowText[MENU_LIST_ROWS][256];

bool isSet(const char* s) { return s && s[0] && !str_EqualNoCase(s, "NULL"); }

int32_t paramNumber(const char* s) { return static_cast<int32_t>(std::strtol(s, nullptr, 10)); }

// A TEXT element made to show a text that is not its own (its font resolved
// first): false when it has no font to draw with.
bool showText(const char* name, const char* text)
{
    MnuText* t = mnu_FindText(name);
    if (!t)
        return false;
    if (!t->resolved) {
        t->resolved = 1;
        t->font = mnu_FindFont(t->fontName);
        t->string = mnu_FindString(t->stringName);
    }
    if (!t->font || !t->font->font)
        return false;
    // The element keeps this pointer and no copy, so the text must outlive its display. A bound
    // field keeps its own buffer.
    if (!t->bound) {
        t->buffer = const_cast<char*>(text); // shown, never edited: the field is not bound
        t->capacity = 0;
    }
    t->firstLine = 0;
    return true;
}

// The pilot's last mission done in a campaign: the highest mission number with a result.
int32_t progressOf(const PilotProfile* p, int32_t campaign)
{
    if (campaign != 1)
        return 0;
    // The search runs down from 32, so gaps do not matter: results for 1 and 3 give 3.
    for (int32_t n = 32; n >= 1; --n)
        if (p->missionResult[n])
            return n;
    return 0;
}

void initList(MnuScreenEntry* entry, const char* prompt, const char* promptText)
{
    if (pilot_Current && pilot_Current->controlLayout == 0)
        options_InitControls();
    showText(prompt, menus_MenuString(promptText));
    menus_List.top = 0;
    menus_List.selected = -1;
    // With g_shown at -1 the next refresh sets the briefing up again even when the same row number
    // is selected.
    g_shown = -1;
    g_chosen = -1;
    g_listPosition = -1;
    const int32_t count = menus_BuildCampaignList();
    menus_FillListRows(0, entry ? entry->text : "");
    menus_ReentrySelection = count;
    game_StartSettings.missionFile[0] = 0;
}

MnuScrollBar* listBar(const MnuButton* b) { return b->scroll ? b->scroll : mnu_FindScrollBar(menus_List.scrollName); }

} // namespace

int32_t menus_BuildCampaignList()
{
    menus_ClearList();
    int32_t n = 0;
    for (const CampaignRow* row = menus_CampaignTable; row->file[0] && n < MENU_LIST_SIZE; ++row, ++n) {
        MenuListEntry& e = menus_List.entries[n];
        menus_FillMissionEntry(&e, row->file);
        e.campaign = row->campaign;
        e.mission = row->mission;
    }
    menus_List.count = n;
    return n;
}

void menus_FillListRows(int32_t first, const char* prefix)
{
    for (int32_t d = 0; d < MENU_LIST_ROWS; ++d) {
        char name[MNU_NAME_SIZE];
        // The prefix "bHost_Mis" gives "bHost_Mis0" to "bHost_Mis9"; a row without a button is
        // skipped.
        std::snprintf(name, sizeof name, "%.30s%d", prefix, d);
        MnuButton* b = mnu_FindButton(name);
        if (!b)
            continue;
        const int32_t index = first + d;
        const MenuListEntry* e = menus_ListEntry(index);
        // Each row needs its own lasting copy: menus_EntryText reuses one buffer, and the row's
        // text field is bound to this one. Rows past the list get an empty text.
        std::snprintf(g_rowText[d], sizeof g_rowText[d], "%s", e ? menus_EntryText(e) : "");
        b->listIndex = index;
        // A row shows its text through the TEXT field its STRING names.
        if ((b->flags & MNU_BUTTON_TEXT_ENTRY) && mnu_FindText(b->stringName))
            mnu_BindText(b->stringName, g_rowText[d], sizeof g_rowText[d], nullptr, nullptr);
    }
}

const MenuListEntry* menus_ChosenEntry() { return menus_ListEntry(g_chosen); }

void menus_SelectRow(MnuButton* b, int32_t row)
{
    MenuListEntry* e = menus_ListEntry(row);
    if (!e)
        return;
    MnuText* t = mnu_FindText(b->param2);
    // Nothing is selected when the briefing cannot be shown. The call also resolves the font that
    // the line count below needs.
    if (!t || !showText(b->param2, e->briefing))
        return;
    menus_List.selected = row;
    g_shown = row;
    std::snprintf(game_StartSettings.missionFile, sizeof game_StartSettings.missionFile, "%.31s", e->file);
    game_StartSettings.extraWord = e->extra;
    g_chosen = row;
    g_record.number = e->mission;
    g_record.difficulty = 0;
    if (pilot_Current)
        pilot_Current->campaignState = static_cast<uint32_t>(e->campaign);
    // The choice is complete at this point; a missing briefing bar only skips the scrolling setup.
    MnuScrollBar* bar = mnu_FindScrollBar(g_briefScroll);
    if (!bar)
        return;
    int32_t fitting = 0, total = 0;
    if (e->briefing)
        mnu_CountWrappedLines(e->briefing, t->font, t->width, t->height, t->scale, &fitting, &total);
    // When no line was counted as fitting, as with a null briefing, the bar still gets one visible
    // line.
    bar->visible = fitting > 0 ? fitting : 1;
    mnu_SetScrollCount(bar->name, total);
    mnu_ScrollByEx(bar, -bar->position, 0);
    g_briefFirstLine = 0;
    t->firstLine = 0;
}

void initcampaign(MnuScreenEntry* entry)
{
    g_briefScrollPresent = 0;
    initList(entry, "tCAMP_MisBrief", "SELECT_CAMPAIGN");
    // Only the index is set; the first query of that row finds g_shown different and calls
    // menus_SelectRow.
    if (pilot_Current && pilot_Current->campaignEnd && menus_List.count > 0)
        menus_List.selected = menus_List.count - 1;
}

void initarchive(MnuScreenEntry* entry) { initList(entry, "tARC_MisBrief", "SELECT_MISSION"); }

void uninitnewgame(MnuScreenEntry*)
{
    menus_ReleaseListTables();
    g_shown = -1;
}

int32_t newgame_SelMisson(MnuButton* b, int32_t arg)
{
    const int32_t row = paramNumber(b->param1) + menus_List.top;
    const MenuListEntry* e = menus_ListEntry(row);
    if (arg != 0) {
        if (e)
            menus_SelectRow(b, row);
        return 0;
    }
    if (!e) {
        b->state = MNU_STATE_DISABLED;
        return 0;
    }
    bool selected = row == menus_List.selected;
    // With nothing selected, the next mission of the pilot's current campaign is chosen by itself:
    // with results up to 3 in campaign 1, the row of mission 4 is taken. This waits for the
    // briefing bar's setup call, since menus_SelectRow finds the bar by the name stored there.
    if (!selected && menus_List.selected < 0 && g_briefScrollPresent && e->campaign > 0 && pilot_Current &&
        e->campaign == static_cast<int32_t>(pilot_Current->campaignState) &&
        e->mission == progressOf(pilot_Current, e->campaign) + 1)
        selected = true;
    if (selected) {
        b->state = MNU_STATE_PRESSED;
        // The query runs every frame; without this test the briefing would jump back to its first
        // line each time.
        if (g_shown != row)
            menus_SelectRow(b, row);
        return 1;
    }
    if (b->state == MNU_STATE_DISABLED || b->state == MNU_STATE_PRESSED)
        b->state = MNU_STATE_NORMAL;
    return 0;
}

int32_t newgame_HoverOut(MnuButton* b, int32_t)
{
    showText(b->param2, menus_MenuString("SELECT_MISSION"));
    return 0;
}

int32_t QuickHoverIn(MnuButton* b, int32_t)
{
    b->state = MNU_STATE_PRESSED;
    return 0;
}

int32_t QuickHoverOut(MnuButton* b, int32_t)
{
    b->state = MNU_STATE_NORMAL;
    return 0;
}

int32_t newgame_scroll(MnuScrollBar* bar, int32_t position)
{
    if (position == -1) {
        bar->position = 0;
        g_listPosition = 0;
        std::snprintf(menus_List.scrollName, sizeof menus_List.scrollName, "%s", bar->name);
        return menus_List.count;
    }
    // An unchanged position is ignored, which spares the rows a refill on each call.
    if (position != g_listPosition) {
        g_listPosition = position;
        menus_List.top = position;
        menus_FillListRows(position, bar->buttonName);
    }
    return 0;
}

int32_t newgame_ScrollRows(MnuButton* b, int32_t arg)
{
    if (arg == 0)
        return 0;
    MnuScrollBar* bar = listBar(b);
    if (!bar)
        return 0;
    mnu_ScrollByEx(bar, arg, 0);
    menus_List.top = bar->position;
    // Storing the position here too keeps newgame_scroll from filling the rows again for the same
    // move.
    g_listPosition = bar->position;
    menus_FillListRows(bar->position, b->param1);
    return 0;
}

int32_t briefing_scroll(MnuScrollBar* bar, int32_t position)
{
    if (position == -1) {
        bar->position = 0;
        std::snprintf(g_briefScroll, sizeof g_briefScroll, "%s", bar->name);
        g_briefScrollPresent = 1;
        g_briefFirstLine = 0;
        return 1;
    }
    if (position != g_briefFirstLine) {
        g_briefFirstLine = position;
        if (MnuText* t = mnu_FindText(bar->buttonName))
            t->firstLine = position;
    }
    return 0;
}

int32_t briefing_adjust(MnuButton* b, int32_t arg)
{
    if (arg == 0)
        return 0;
    MnuScrollBar* bar = mnu_FindScrollBar(g_briefScroll);
    if (!bar)
        return 0;
    mnu_ScrollByEx(bar, paramNumber(b->param1), 0);
    g_briefFirstLine = bar->position;
    if (MnuText* t = mnu_FindText(b->param2))
        t->firstLine = g_briefFirstLine;
    return 0;
}

int32_t newgame_Start(MnuButton* b, int32_t arg)
{
    GameStartSettings& g = game_StartSettings;
    if (arg == 0) {
        // Two different parameters mean the button starts the mission picked in the list. With
        // param1 alone, or both equal, the mission is fixed: the query itself writes it, so
        // "sptmr_12" becomes "sptmr_12.bms" and replaces whatever missionFile held.
        const bool one = isSet(b->param1), two = isSet(b->param2);
        if (one && two && !str_EqualNoCase(b->param1, b->param2)) {
            if (!g.missionFile[0])
                b->state = MNU_STATE_DISABLED;
            else if (b->state == MNU_STATE_DISABLED)
                b->state = MNU_STATE_NORMAL;
        } else if (one) {
            std::snprintf(g.missionFile, sizeof g.missionFile, "%.31s", b->param1);
            str_SetExtension(g.missionFile, "bms");
            if (!two && b->state == MNU_STATE_DISABLED)
                b->state = MNU_STATE_NORMAL;
        } else {
            b->state = MNU_STATE_DISABLED;
        }
        return 0;
    }
    if (!g.missionFile[0])
        return 0;
    if (str_EqualNoCase(g.missionFile, "Deror.MMX")) {
        change_screen(b, 2);
        return 0;
    }
    menus_StopMusic();
    menus_ApplyGameOptions();
    g.pendingSave = 0;
    g.multiplayer = 0;
    g.host = 1;
    g.hostPlays = 1;
    g.playerLimit = 1;
    g.modeWord = 1;
    g.gameType = 2;
    server_ResetCharAttrOptions();
    // The record is a static variable, so the pointer stays valid after the screen and its list
    // are gone; a start without a chosen row passes null.
    game_CurrentMission = menus_ChosenEntry() ? &g_record : nullptr;
    menus_FrontEnd.returnIndex = state_GetHistoryIndex();
    // Leaving the screen can release the list's tables through uninitnewgame; the file name and
    // the record were copied earlier, so the start does not depend on them.
    if (const StateHistoryEntry* h = state_GetHistoryEntry(state_GetHistoryIndex()))
        mnu_LeaveScreen(h->menu);
    state_Set(&game_LoopState);
    menus_FrontEnd.leave = 1;
    return 0;
}

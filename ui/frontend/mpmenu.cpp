/*
 * Drives the multiplayer menus through handlers called with 0 to query and with a nonzero argument
 * to act; several queries also set the button's state or write status texts. On the join side a
 * search fills the net session chain, the pump copies it into menus_List, and a selected row
 * becomes the session to join. On the host side the handlers edit config_Block, and starthosting
 * saves it, copies it into game_StartSettings and builds the server's mission rotation. Both sides
 * share menus_List, so the init routines empty or rebuild it before its rows are used.
 */
#include "ui/frontend/mpmenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/platform/gamerun.h"
#include "foundation/platform/winmain.h"
#include "foundation/text/config.h"
#include "foundation/text/profile.h"
#include "foundation/text/str.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "net/client.h"
#include "net/netdrv.h"
#include "net/netgame.h"
#include "net/server.h"
#include "ui/frontend/frontend.h"
#include "ui/frontend/mainact.h"
#include "ui/frontend/menulist.h"
#include "ui/frontend/newgame.h"
#include "ui/frontend/pregame.h"

namespace {

struct BuiltInMission {
    char name[32];
    uint8_t present;
};
const BuiltInMission kHostMissions[] = {{"TDMM_01a.bms", 1}, {"TDMM_01b.bms", 1}, {"TDMM_01c.bms", 1}, {"", 0}};

int32_t g_search = 0;  // a search is active
int32_t g_counter = 0; // calls of mp_joingame
int32_t g_dots = 0;    // 0..7

int32_t number(const char* s) { return static_cast<int32_t>(std::strtol(s, nullptr, 10)); }

bool isSet(const char* s) { return s && s[0] && !str_EqualNoCase(s, "NULL"); }

// Presses the named button as the player would (its handler with its row's argument).
bool press(const char* name, int32_t arg)
{
    MnuButton* b = isSet(name) ? mnu_FindButton(name) : nullptr;
    if (!b)
        return false;
    // A button of another handler kind is left alone and still counts as pressed: the result only
    // says whether the button was found.
    if (b->onActivate.kind == MnuHandlerKind::Button)
        b->onActivate.fn.button(b, arg);
    return true;
}

void applyBuild()
{
    // The service cycles between 1 and 2: a step up from 2 gives 3 and becomes 1, a step down from
    // 1 gives 0 and becomes 2. With sys_LanOnly set, any value becomes 2.
    int32_t& s = config_Block.mp_service;
    if (sys_LanOnly)
        s = 2;
    else if (s < 1)
        s = 2;
    else if (s > 2)
        s = 1;
}

int32_t wrap(int32_t v, int32_t lo, int32_t hi)
{
    // Overshoot lands on the opposite end whatever its size: with a range of 1 to 16, both 17 and
    // 20 give 1, and 0 gives 16. It is no modulo.
    if (v < lo)
        return hi;
    if (v > hi)
        return lo;
    return v;
}

const char* gameTypeKey(uint32_t type)
{
    static const char* const keys[] = {
        "DEATHMATCH_MP",       "TEAM_DEATHMATCH_MP",    "COOPERATIVE_MP",       "TEAM_KING_OF_THE_HILL_MP",
        "KING_OF_THE_HILL_MP", "SEARCH_AND_DESTROY_MP", "ATTACK_AND_DEFEND_MP", "CAPTURE_THE_FLAG_MP",
        "FLAGBALL_MP",         "FLAGMATCH_MP"};
    return type < 10 ? keys[type] : "UNKNOWN_GAME_TYPE_MP";
}

void writeLimits()
{
    const ConfigBlock& c = config_Block;
    MenusTexts& t = menus_Texts;
    std::snprintf(t.playerLimit, sizeof t.playerLimit, "%d", c.maxplayers);
    if (c.time_limit == 0) {
        const char* inf = menus_LookupText(game_TextTable, "Menu", "INFINITE");
        std::snprintf(t.timeLimit, sizeof t.timeLimit, "%s", inf);
    } else {
        std::snprintf(t.timeLimit, sizeof t.timeLimit, "%d", c.time_limit);
    }
    std::snprintf(t.scoreLimit, sizeof t.scoreLimit, "%d", c.max_kills);
}

// The option of row argument n (4..16): whether its button shows checked.
int32_t optionShown(int32_t n)
{
    // Bits 0x200, 0x400 and 0x8 are stored inverted, a set bit showing as unchecked. With mpattrib
    // 0x204, row 4 gives 0, row 5 gives 1 and row 6 gives 1.
    const ConfigBlock& c = config_Block;
    switch (n) {
    case 4:
        return (c.mpattrib & 0x200) ? 0 : 1;
    case 5:
        return (c.mpattrib & 0x400) ? 0 : 1;
    case 6:
        return (c.mpattrib & 0x4) ? 1 : 0;
    case 7:
        return (c.mpattrib & 0x8) ? 0 : 1;
    case 9:
        return c.allow_cannon;
    case 10:
        return c.allow_hydra;
    case 11:
        return c.allow_stinger;
    case 12:
        return c.allow_hellfire;
    case 13:
        return c.allow_efams;
    case 14:
        return c.allow_artillery;
    case 15:
        return c.allow_autotargeting;
    case 16:
        return (c.mpattrib & 0x2000) ? 1 : 0;
    default:
        return 0;
    }
}

int32_t* allowField(int32_t n)
{
    ConfigBlock& c = config_Block;
    // Rows 9 to 15 map to indices 0 to 6, so the order here must match the cases of optionShown:
    // row 11 reaches fields[2], allow_stinger.
    int32_t* const fields[] = {&c.allow_cannon, &c.allow_hydra,     &c.allow_stinger,      &c.allow_hellfire,
                               &c.allow_efams,  &c.allow_artillery, &c.allow_autotargeting};
    return n >= 9 && n <= 15 ? fields[n - 9] : nullptr;
}

void startSearch(MnuButton* b)
{
    b->listIndex = 1;
    bool opened = true;
    // Only service 2 needs a connection first; it goes to the broadcast address, on the default
    // port when none is configured. For the other service opened stays true.
    if (config_Block.mp_service == 2) {
        const uint32_t port =
            static_cast<uint32_t>(config_Block.mp_gameport ? config_Block.mp_gameport : NET_DEFAULT_PORT);
        opened = client_Connect(2, 0, 0, "255.255.255.255", port) == 1;
    }
    net_ClearSessions();
    if (opened)
        net_EnumSessions();
    g_search = opened ? 1 : 0;
}

void fillJoinList()
{
    menus_List.count = 0;
    int32_t n = 0;
    for (NetSession* s = net_State.first; s && n < MENU_LIST_SIZE; s = s->next, ++n) {
        MenuListEntry& e = menus_List.entries[n];
        // The entry is overwritten without freeing a table, which relies on initmp having released
        // the tables through menus_ClearList.
        e = MenuListEntry{};
        const char* type = menus_LookupText(game_TextTable, "MENU", gameTypeKey(s->user[0]));
        std::snprintf(e.file, sizeof e.file, "%.259s", type);
        std::snprintf(e.display, sizeof e.display, "%.255s", s->name ? s->name : "");
        // The title points into the entry itself, so a copied entry would still refer to the text
        // of the one it came from.
        e.title = e.display;
        e.sessionId = static_cast<uint32_t>(s->index);
        e.sessionGameType = s->user[0];
    }
    menus_List.count = n;
    if (menus_List.selected >= menus_List.count)
        menus_List.selected = -1;
}

void searchStatus(MnuButton* b, int32_t arg)
{
    MenusTexts& t = menus_Texts;
    // The counter passes 256 on the 257th call, which adds a dot; after seven dots the mask brings
    // the count back to 0.
    if (++g_counter > 256) {
        g_counter = 0;
        g_dots = (g_dots + 1) & 7;
    }
    const int32_t service = config_Block.mp_service;
    const char* text = nullptr;
    if (service == 1) {
        text = menus_MenuString("MP_STATUS_KEST");
    } else if (g_search) {
        const char* s = menus_MenuString("MP_STATUS_SEARCHING");
        std::snprintf(t.searchStatus, sizeof t.searchStatus, "%s%.*s", s ? s : "", g_dots, ".......");
    } else {
        g_dots = 0;
        text = menus_MenuString("MP_STATUS_NOTHING");
    }
    if (service == 1 || !g_search)
        std::snprintf(t.searchStatus, sizeof t.searchStatus, "%s", text ? text : "");
    if (arg != 0)
        return;
    // While a search runs the button is held disabled, and it is enabled again on the first query
    // after the search ends. Below, service 2 with an empty list disables it again, while service
    // 1 leaves it usable because it needs no listed session.
    if (g_search) {
        b->listIndex = 1;
        b->state = MNU_STATE_DISABLED;
    } else if (b->state == MNU_STATE_DISABLED) {
        b->listIndex = 0;
        b->state = MNU_STATE_NORMAL;
    }
    if (menus_List.count == 0) {
        if (service == 1) {
            mnu_HideWindow("MP_LAN");
            return;
        }
        b->state = MNU_STATE_DISABLED;
    }
    if (service == 2)
        mnu_ShowWindow("MP_LAN");
    else
        mnu_HideWindow("MP_LAN");
}

void refreshRow(MnuButton* b, int32_t row)
{
    if (!menus_ListEntry(row)) {
        b->state = MNU_STATE_DISABLED;
        return;
    }
    if (row == menus_List.selected) {
        b->state = MNU_STATE_PRESSED;
        menus_SelectRow(b, row);
    } else if (b->state == MNU_STATE_DISABLED || b->state == MNU_STATE_PRESSED) {
        b->state = MNU_STATE_NORMAL;
    }
}

} // namespace

int32_t mp_SearchActive() { return g_search; }

void initmp(MnuScreenEntry*)
{
    applyBuild();
    menus_ClearList();
}

void uninitmp(MnuScreenEntry* entry)
{
    for (const char* w : {"MP_HGAME", "MP_HWEAP", "MP_HTEAM", "MP_HOSTSLIDER"})
        mnu_HideWindow(w);
    // The screen entry's text names the button to press; with a search running, pressing a
    // searchgames button turns it off.
    if (g_search && entry)
        press(entry->text, 1);
}

void pumpmpgamesearch()
{
    if (!g_search)
        return;
    net_EnumSessions();
    fillJoinList();
}

int32_t connecttype(MnuButton* b, int32_t arg)
{
    if (arg == 0)
        return config_Block.mp_service;
    config_Block.mp_service += number(b->param2);
    if (g_search)
        press(b->param1, 1);
    // Until this call mp_service may hold 0 or 3; the value returned is wrapped.
    applyBuild();
    return config_Block.mp_service;
}

int32_t searchgames(MnuButton* b, int32_t arg)
{
    if (arg == 0)
        return b->listIndex;
    // One handler is both start and stop, decided by g_search and not by the argument. Other
    // handlers therefore test g_search before they press this button, or they would start a
    // search.
    if (g_search) {
        g_search = 0;
        b->listIndex = 0;
        net_CurrentDriver()->StopEnumSessions();
        return 0;
    }
    startSearch(b);
    return b->listIndex;
}

int32_t mp_joingame(MnuButton* b, int32_t arg)
{
    searchStatus(b, arg);
    if (arg == 0)
        return b->listIndex;
    if (config_Block.mp_service == 1) {
        state_EnterMenu("Skyloom"); // the online service's pages
        return 0;
    }
    if (MnuButton* join = mnu_FindButton("bMPSearch"))
        mp_JoinSelected(join, 1);
    return 0;
}

int32_t mp_JoinSelected(MnuButton* b, int32_t arg)
{
    if (arg == 0) {
        if (menus_List.selected < 0)
            b->state = MNU_STATE_DISABLED;
        else if (b->state == MNU_STATE_DISABLED)
            b->state = MNU_STATE_NORMAL;
        return 0;
    }
    // A running search is stopped first, so that the list no longer changes under the selected
    // index; when its button cannot be found, the join is given up.
    if (g_search && !press(b->param1, 1))
        return 0;
    if (menus_List.selected < 0)
        return 0;
    mp_SelectSession(menus_List.selected);
    GameStartSettings& g = game_StartSettings;
    g.multiplayer = 1;
    g.connectionType = config_Block.mp_service;
    g.host = 0;
    g.hostPlays = 1;
    g.dedicated = 0;
    config_Block.game_password[0] = 0;
    config_Block.squad_password[0] = 0;
    pregame_ResetProgress();
    change_screen(b, 2);
    return 0;
}

int32_t joingame_slct(MnuButton* b, int32_t arg)
{
    // The row button's number is relative to the scrolled list: param1 "3" with top 10 means entry
    // 13.
    const int32_t row = number(b->param1) + menus_List.top;
    if (arg == 0) {
        refreshRow(b, row);
        return 0;
    }
    // The search is stopped before the choice is stored, because its refills could put another
    // session at this index.
    if (g_search)
        press(b->param2, 1);
    if (menus_ListEntry(row))
        menus_List.selected = row;
    return 0;
}

int32_t joingame_scroll(MnuScrollBar* bar, int32_t position)
{
    // Position -1 is the bar's setup call: it stores the bar's name, by which other routines find
    // the bar later. Both paths return the entry count.
    if (position == -1) {
        bar->position = 0;
        std::snprintf(menus_List.scrollName, sizeof menus_List.scrollName, "%s", bar->name);
        return menus_List.count;
    }
    menus_List.top = position;
    menus_FillListRows(position, bar->buttonName);
    return menus_List.count;
}

void inithostgame(MnuScreenEntry* entry)
{
    mnu_ShowWindow("MP_HGAME");
    mnu_ShowWindow("MP_HOSTSLIDER");
    mnu_HideWindow("MP_HWEAP");
    mnu_HideWindow("MP_HTEAM");
    const int32_t count = menus_BuildHostMissionList();
    menus_List.top = 0;
    menus_List.selected = -1;
    menus_FillListRows(0, entry ? entry->text : "");
    if (menus_List.scrollName[0])
        mnu_SetScrollCount(menus_List.scrollName, count);
    menus_ReentrySelection = count;
}

int32_t menus_BuildHostMissionList()
{
    menus_ClearList();
    int32_t n = 0;
    for (const BuiltInMission* m = kHostMissions; m->present && n < MENU_LIST_SIZE; ++m, ++n) {
        MenuListEntry& e = menus_List.entries[n];
        menus_FillMissionEntry(&e, m->name);
        e.extra = 0;
    }
    menus_List.count = n;
    return n;
}

int32_t hostgame_inc_players(MnuButton* b, int32_t arg)
{
    ConfigBlock& c = config_Block;
    if (arg == 0) {
        // Type 2 caps the players at 4 on each query, so a higher value picked on activation is
        // lowered again at the next one.
        if (c.mp_gametype == 2 && c.maxplayers > 4)
            c.maxplayers = 4;
        writeLimits();
        return 0;
    }
    c.maxplayers = wrap(c.maxplayers + number(b->param1), 1, 16);
    writeLimits();
    return 0;
}

int32_t hostgame_option(MnuButton* b, int32_t arg)
{
    // The argument picks the option on activation, where param1 is the step for rows 2, 3 and 8;
    // on a query param1 itself is read as the row number.
    ConfigBlock& c = config_Block;
    if (arg == 0) {
        writeLimits();
        const int32_t n = number(b->param1);
        return n >= 4 && n <= 16 ? optionShown(n) : 0;
    }
    const int32_t step = number(b->param1);
    switch (arg) {
    case 2:
        c.time_limit = wrap(c.time_limit + step, 0, 100);
        break;
    case 3:
        c.max_kills = wrap(c.max_kills + step, 1, 500);
        break;
    case 4:
        c.mpattrib ^= 0x200;
        break;
    case 5:
        c.mpattrib ^= 0x400;
        break;
    case 6:
        c.mpattrib ^= 0x4;
        break;
    case 7:
        c.mpattrib ^= 0x8;
        break;
    case 8:
        c.max_team_lives += step;
        if (c.max_team_lives < 1)
            c.max_team_lives = 1;
        break;
    case 16:
        c.mpattrib ^= 0x2000;
        break;
    default:
        if (int32_t* f = allowField(arg))
            *f = *f ? 0 : 1;
        break;
    }
    writeLimits();
    return arg >= 4 && arg <= 16 ? optionShown(arg) : 0;
}

int32_t hostgame_OptionTab(MnuButton* b, int32_t arg)
{
    if (arg == 0)
        return 0;
    const int32_t tab = number(b->param2);
    // Hiding all four first leaves at most one tab open; an unknown number leaves none. The slider
    // window goes with tab 1 only.
    mnu_HideWindow("MP_HGAME");
    mnu_HideWindow("MP_HOSTSLIDER");
    mnu_HideWindow("MP_HWEAP");
    mnu_HideWindow("MP_HTEAM");
    if (tab == 1) {
        mnu_ShowWindow("MP_HGAME");
        mnu_ShowWindow("MP_HOSTSLIDER");
    } else if (tab == 2) {
        mnu_ShowWindow("MP_HWEAP");
    } else if (tab == 3) {
        mnu_ShowWindow("MP_HTEAM");
    }
    return 0;
}

int32_t hostsrvplay(MnuButton*, int32_t arg)
{
    if (arg != 0)
        config_Block.dedicated = config_Block.dedicated ? 0 : 1;
    return config_Block.dedicated;
}

int32_t hostslcttype(MnuButton* b, int32_t)
{
    config_Block.mp_gametype = 1;
    b->state = MNU_STATE_DISABLED;
    return 1;
}

int32_t select_team(MnuButton* b, int32_t arg)
{
    if (arg == 0) {
        if (b->state == MNU_STATE_DISABLED)
            b->state = MNU_STATE_NORMAL;
        return config_Block.team_req;
    }
    // Adding 3 before the second % keeps a step back in range: from 0 by -1, -1 % 3 is -1 and the
    // result is 2.
    config_Block.team_req = ((config_Block.team_req + number(b->param2)) % 3 + 3) % 3;
    return config_Block.team_req;
}

int32_t set_replay(MnuButton* b, int32_t arg)
{
    if (arg != 0)
        config_Block.replay = ((config_Block.replay + number(b->param1)) % 3 + 3) % 3;
    return config_Block.replay;
}

int32_t set_delay(MnuButton* b, int32_t arg)
{
    if (arg != 0) {
        // The cast drops the fraction, so "0.5" is a step of 0 and "1.5" a step of 1.
        const int32_t step = static_cast<int32_t>(std::strtod(b->param1, nullptr));
        config_Block.startdelay = ((config_Block.startdelay + step) % 4 + 4) % 4;
    }
    return config_Block.startdelay;
}

int32_t hostgame_diff(MnuButton* b, int32_t arg)
{
    ConfigBlock& c = config_Block;
    if (arg == 0) {
        // Difficulty applies only to type 2: otherwise the button and the label named by param2
        // are disabled together.
        if (c.mp_gametype != 2) {
            b->state = MNU_STATE_DISABLED;
            if (MnuText* t = mnu_FindText(b->param2))
                t->state = MNU_STATE_DISABLED;
        } else {
            b->state = MNU_STATE_NORMAL;
            if (MnuText* t = mnu_FindText(b->param2))
                t->state = MNU_STATE_NORMAL;
        }
        return c.mp_difficulty;
    }
    c.mp_difficulty = wrap(c.mp_difficulty + number(b->param1), -1, 1);
    return c.mp_difficulty;
}

int32_t hostgame_SelMisson(MnuButton* b, int32_t arg)
{
    const int32_t row = number(b->param1) + menus_List.top;
    if (arg == 0) {
        refreshRow(b, row);
        return 0;
    }
    if (menus_ListEntry(row))
        menus_List.selected = row;
    return 0;
}

int32_t mp_ScrollList(MnuButton*, int32_t arg)
{
    if (arg == 0)
        return 0;
    if (MnuScrollBar* bar = mnu_FindScrollBar(menus_List.scrollName)) {
        mnu_ScrollBy(bar, arg);
        // The top row is read back from the bar, so list and bar agree even if the bar moved less
        // than asked.
        menus_List.top = bar->position;
    }
    menus_FillListRows(menus_List.top, "bHost_Mis");
    return 0;
}

int32_t starthosting(MnuButton* b, int32_t arg)
{
    const MenuListEntry* e = menus_ListEntry(menus_List.selected);
    if (arg == 0) {
        if (!e)
            b->state = MNU_STATE_DISABLED;
        else if (b->state == MNU_STATE_DISABLED)
            b->state = MNU_STATE_NORMAL;
        const char* s = menus_MenuString(e ? "MP_HO_NO_ERROR" : "MP_HO_SELECT_GAME");
        std::snprintf(menus_Texts.hostStatus, sizeof menus_Texts.hostStatus, "%s", s ? s : "");
        return 0;
    }
    if (!e)
        return 0;
    const ConfigBlock& c = config_Block;
    config_Write();
    menus_ApplyGameOptions();
    GameStartSettings& g = game_StartSettings;
    g.hostPlays = c.dedicated ? 0 : 1;
    g.dedicated = c.dedicated ? 1 : 0; // the server's and the session's word for the same choice
    g.multiplayer = 1;
    g.host = 1;
    g.gameType = c.mp_gametype;
    g.playerLimit = c.mp_gametype == 2 ? 4 : c.maxplayers;
    std::snprintf(g.missionFile, sizeof g.missionFile, "%.63s", e->file);
    g.extraWord = e->extra;
    // The whole list goes into the rotation, and the chosen mission is then picked from it by file
    // name, so it must be added before it is selected.
    server_RotationCreate(menus_List.count);
    for (int32_t i = 0; i < menus_List.count; ++i)
        server_RotationAdd(menus_List.entries[i].file);
    server_RotationSelect(e->file);
    pregame_ResetProgress();
    menus_FrontEnd.returnIndex = state_GetHistoryIndex();
    change_screen(b, 1);
    return 0;
}

void mp_EndSession()
{
    // The report goes out before the settings are cleared and the server is shut down. Server and
    // client stop before the session and the connection are closed, and are made ready again only
    // after both closing calls.
    server_ReportToLobby(1);
    GameStartSettings& g = game_StartSettings;
    g.multiplayer = 0;
    g.connectionType = config_Block.mp_service;
    g.host = 0;
    g.hostPlays = 0;
    g.dedicated = 0;
    g.playerLimit = 0;
    g.gameType = 2;
    net_ApplySession(); // single player again
    g_search = 0;
    server_Shutdown();
    client_Shutdown();
    net_ClearSessions();
    net_CloseSession();
    net_CloseConnection();
    server_Init();
    client_Reset();
}

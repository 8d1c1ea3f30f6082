/*
 * Holds the score side of a multiplayer client: frame counters, the end-of-game text log and the
 * two score displays. client_State is the shared source, so the log and the drawing show only what
 * has already been put there. client_DrawScorePanel picks the display by scoreMode.
 * client_WriteScores appends one entry per game and then stays idle until client_ResetScoreState
 * clears its flag. The host takes some values, such as the game name, from its own start settings
 * instead of client_State.
 */
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "mission/session/game.h"
#include "mission/session/text_local.h"
#include "net/client.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/roster.h"
#include "net/server.h"
#include "platform/files.h"
#include "render/draw2d/draw2d.h"
#include "render/gsys/uibox.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"

PlayerRoster* client_Roster = nullptr;
// Frames counted by client_CountFrame: [0] all, [1] those not paused, [2] those neither paused nor
// frozen. 100 frames with 10 paused and 5 more frozen give 100, 90 and 85.
uint32_t client_TimeCounters[7] = {};
SmStats* client_Stats = nullptr;

void client_FreeGameStats()
{
    // Deleting null does nothing, and the pointer is cleared afterwards, so a repeated call has no
    // effect.
    delete client_Stats;
    client_Stats = nullptr;
}

void client_CreateHostRoster()
{
    // An existing roster is kept: a second call neither replaces nor leaks it.
    if (!net_MultiplayerGame || !net_OwnsSimulation || client_Roster)
        return;
    const int32_t limit = game_StartSettings.playerLimit;
    client_Roster = roster_Create(limit < CLIENT_SLOTS ? limit : CLIENT_SLOTS, 16, 16);
}

void client_ResetScoreState()
{
    client_State.killCount = 0;
    client_State.scoresWritten = 0;
    client_State.pullIndex = CLIENT_NO_PULL;
}

void client_ClearTimeCounters() { std::memset(client_TimeCounters, 0, sizeof client_TimeCounters); }

void client_CountFrame()
{
    ++client_TimeCounters[0];
    if (obj_Paused)
        return;
    ++client_TimeCounters[1];
    if (!obj_Frozen)
        ++client_TimeCounters[2];
}

// A null or empty clan leaves out the separating space too. Names too long for size are cut, and
// the result stays terminated.
void client_RowName(char* out, int32_t size, const char* clan, const char* name)
{
    if (!out || size <= 0)
        return;
    if (clan && clan[0])
        std::snprintf(out, static_cast<size_t>(size), "%s %s", clan, name ? name : "");
    else
        std::snprintf(out, static_cast<size_t>(size), "%s", name ? name : "");
}

namespace {
// Null for a type without a line here, such as 2; the caller then writes no game type at all.
const char* gameTypeLine(int32_t type)
{
    switch (type) {
    case 0:
        return "  Game type: Deathmatch\n";
    case 1:
        return "  Game type: Team Deathmatch\n";
    case 3:
        return "  Game type: Team King of the Hill\n";
    case 4:
        return "  Game type: King of the Hill\n";
    case 5:
        return "  Game type: Search and Destroy\n";
    case 6:
        return "  Game type: Attack and Defend\n";
    case 7:
        return "  Game type: Capture the Flag\n";
    case 8:
        return "  Game type: FlagBall\n";
    default:
        return nullptr;
    }
}
const char* winnerLine(int32_t team)
{
    switch (team) {
    case 1:
        return "  Winner: Team Blue\n";
    case 2:
        return "  Winner: Team Red\n";
    case 3:
        return "  Winner: Team Yellow\n";
    case 4:
        return "  Winner: Team Violet\n";
    default:
        return "  Winner: None\n";
    }
}
} // namespace

// Returns 0 when the entry was written, 1 when there was nothing to do, and -1 when the file could
// not be opened, synced or closed.
int32_t client_WriteScores()
{
    if (!client_SaveScores || !net_MultiplayerGame || client_State.scoresWritten)
        return 1;
    // Set before the file is opened, so a failed attempt also counts and is not repeated until the
    // next reset.
    client_State.scoresWritten = 1;
    FILE* f = plat_FileOpenStream("scores.txt", "at");
    if (!f)
        return -1;
    const char* game = net_OwnsSimulation ? game_StartSettings.gameName : client_State.gameName;
    std::fprintf(f, "Game Stats for Game: %s\n", game);
    const std::time_t now = std::time(nullptr);
    // Zeroed so that a failing localtime still leaves defined values to print.
    std::tm lt{};
    if (const std::tm* p = std::localtime(&now))
        lt = *p;
    std::fprintf(f, "  Date: %i/%i/%i, %i:%02i\n", lt.tm_mon + 1, lt.tm_mday, lt.tm_year + 1900, lt.tm_hour, lt.tm_min);
    const int32_t type = net_GameType;
    if (const char* line = gameTypeLine(type))
        std::fputs(line, f);
    // Only these types get a winner line; 0 and 4 are played without teams.
    if (type == 1 || type == 3 || type == 5 || type == 6 || type == 7 || type == 8)
        std::fputs(winnerLine(client_State.winner), f);
    std::fputs("  Players ( rank, name, score, kills, deaths )\n", f);
    for (int32_t i = 0; i < client_State.reportCount; ++i) {
        const ClientReportRow& r = client_State.report[i];
        // Types 3 and 4 score in seconds: 125 is written as " 2:05".
        if (type == 3 || type == 4)
            std::fprintf(f, "    %2i %20s %2i:%02i %3i %3i\n", i + 1, r.name, r.score / 60, r.score % 60, r.kills,
                         r.deaths);
        else
            std::fprintf(f, "    %2i %20s %3i %3i %3i\n", i + 1, r.name, r.score, r.kills, r.deaths);
    }
    std::fputs("\n\n", f);
    // The sync needs the stream still open. Both results are stored first so that the close
    // happens even when the sync fails.
    const int synced = plat_FileSyncStream(f);
    const int closed = std::fclose(f);
    return synced == 0 && closed == 0 ? 0 : -1;
}

namespace {

constexpr uint32_t kPanelColour = 0xFFFFFFFFu;
// Indexed by team number in the order of winnerLine; entry 0 is for no team.
constexpr uint32_t kTeamColour[5] = {0xFFFFFFFFu, 0xFF00AFFFu, 0xFFFF0000u, 0xFFFFFF00u, 0xFFFF027Fu};
constexpr int32_t kPanelX = 845, kPanelTitleY = 375, kPanelTop = 395, kPanelStep = 15, kPanelRows = 8;

void text(int32_t x, int32_t y, const char* line, uint32_t colour, int32_t align = DRAW2D_LEFT)
{
    draw2d_Text(&draw2d_Screen, x, y, 0, line, &game_Fonts[0], colour, align);
}

// "%3i %s", or "%2i:%02i %s" when the score is a time in seconds.
void scoreLine(char* out, size_t size, int32_t score, const char* name, bool times)
{
    if (times)
        std::snprintf(out, size, "%2i:%02i %s", score / 60, score % 60, name);
    else
        std::snprintf(out, size, "%3i %s", score, name);
}

// Any type other than 0, 4 and 9 counts as a team game, type 2 included, which drawPanel therefore
// has to single out.
bool teamGame(int32_t type) { return type != 0 && type != 4 && type != 9; }

// The team is read from the object's present record, so a row whose object is gone gives 0.
int32_t rowTeam(const ClientKillRow& r)
{
    const dcb* o = dcb_FromIndex(r.object);
    return o && o->item ? o->team : 0;
}

void drawPanel()
{
    const ClientNetState& c = client_State;
    const int32_t type = net_GameType;
    const bool times = (c.boardFlags & 2) != 0;
    char line[96];
    std::snprintf(line, sizeof line, "%s %i", text_GetLocalized("Client", "STRCLI04"), c.killCount);
    text(kPanelX, kPanelTitleY, line, kPanelColour);
    int32_t y = kPanelTop;
    // One row per player here. Type 2 also comes this way and always shows plain numbers.
    if (!teamGame(type) || type == 2) {
        const int32_t own = obj_Player ? dcb_Index(obj_Player) : -1;
        bool ownShown = false;
        for (int32_t i = 0; i < c.killCount && i < kPanelRows; ++i, y += kPanelStep) {
            const ClientKillRow& r = c.kills[i];
            scoreLine(line, sizeof line, r.score, r.name, times && type != 2);
            text(kPanelX, y, line, kPanelColour);
            ownShown = ownShown || r.object == own;
        }
        if (type == 2 || ownShown || own < 0)
            return;
        // The local player is below the eighth row, so their line is added under the others. y has
        // moved on eight steps by now: 395 + 8 * 15 = 515.
        for (int32_t i = kPanelRows; i < c.killCount; ++i)
            if (c.kills[i].object == own) {
                scoreLine(line, sizeof line, c.kills[i].score, c.kills[i].name, times);
                text(kPanelX, y, line, kPanelColour);
            }
        return;
    }
    const int32_t teams = game_StartSettings.numTeams >= 4 ? 4 : 2;
    static const char* const kTeamKey[5] = {"", "STRCLI05", "STRCLI06", "STRCLI07", "STRCLI08"};
    // Entry 0 of teams is not a team, so teamCount must be 5 for all four teams to show.
    for (int32_t t = 1; t <= teams && t < c.teamCount; ++t, y += kPanelStep) {
        const ClientTeamEntry& e = c.teams[t];
        const char* name = text_GetLocalized("Client", kTeamKey[t]);
        if (type == 5 || type == 6 || type == 7)
            std::snprintf(line, sizeof line, "%i %s %i)", e.a, name, e.c);
        else
            scoreLine(line, sizeof line, e.a, name, type == 3);
        text(kPanelX, y, line, kTeamColour[t]);
    }
}

void drawKillList()
{
    const ClientNetState& c = client_State;
    if (const UiBoxStyle* box = uibox_Find("stdbox")) {
        int32_t rect[4] = {100, 68, 924, 700};
        draw2d_ScaleXY(&draw2d_Screen, &rect[0], &rect[1]);
        draw2d_ScaleXY(&draw2d_Screen, &rect[2], &rect[3]);
        uibox_Draw(box, rect, 0, 1.0f);
    }
    text(512, 80, text_GetLocalizedOr("Overlays", "REVUDIZ_KILLLIST", "Kill List"), kPanelColour, DRAW2D_CENTRE);
    text(512, 120, text_GetLocalized("Client", "STRCLI09"), kPanelColour, DRAW2D_CENTRE);
    char line[96];
    if (teamGame(net_GameType)) {
        // With more than two teams the list shows one pair at a time: 1 and 2, or 3 and 4 when
        // killListPair is set.
        const int32_t first = game_StartSettings.numTeams > 2 && c.killListPair ? 3 : 1;
        int32_t shown[2] = {0, 0};
        for (int32_t i = 0; i < c.killCount; ++i) {
            const ClientKillRow& r = c.kills[i];
            const int32_t team = rowTeam(r);
            const int32_t column = team == first ? 0 : (team == first + 1 ? 1 : -1);
            if (column < 0)
                continue; // a team of the other pair
            // The number is the place in the whole list, so it skips where rows of the other pair
            // were left out.
            std::snprintf(line, sizeof line, "%2i  %2i %s", i + 1, r.object2, r.name);
            // Each column counts its own rows, which leaves no gaps: its third row is at 160 + 28
            // * 2 = 216.
            text(column ? 600 : 130, 160 + 28 * shown[column]++, line, kTeamColour[team]);
        }
        return;
    }
    for (int32_t i = 0; i < c.killCount; ++i) {
        const ClientKillRow& r = c.kills[i];
        std::snprintf(line, sizeof line, "%2i  %2i %s", i + 1, r.object2, r.name);
        // Sixteen rows to a column: i = 17 lands at x 380, y 190.
        text(130 + 250 * (i / 16), 160 + 30 * (i % 16), line, kPanelColour);
    }
}

} // namespace

void client_DrawScorePanel()
{
    // The host also checks server_GameOver, its own sign that the game has ended.
    if (!net_MultiplayerGame || client_State.gameEnded || (net_OwnsSimulation && server_GameOver))
        return;
    if (client_State.scoreMode == 0)
        drawPanel();
    else if (client_State.scoreMode == 1)
        drawKillList();
}

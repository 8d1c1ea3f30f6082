#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "mission/session/game.h"
#include "net/client.h"
#include "net/gmsg.h"
#include "net/netgame.h"
#include "net/roster.h"
#include "platform/files.h"
#include "world/objects/obj.h"

PlayerRoster* client_Roster = nullptr;
uint32_t client_TimeCounters[7] = {};
SmStats* client_Stats = nullptr;

void client_FreeGameStats()
{
    delete client_Stats;
    client_Stats = nullptr;
}

void client_CreateHostRoster()
{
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

int32_t client_WriteScores()
{
    if (!client_SaveScores || !net_MultiplayerGame || client_State.scoresWritten)
        return 1;
    client_State.scoresWritten = 1;
    FILE* f = plat_FileOpenStream("scores.txt", "at");
    if (!f)
        return -1;
    const char* game = net_OwnsSimulation ? game_StartSettings.gameName : client_State.gameName;
    std::fprintf(f, "Game Stats for Game: %s\n", game);
    const std::time_t now = std::time(nullptr);
    std::tm lt{};
    if (const std::tm* p = std::localtime(&now))
        lt = *p;
    std::fprintf(f, "  Date: %i/%i/%i, %i:%02i\n", lt.tm_mon + 1, lt.tm_mday, lt.tm_year + 1900, lt.tm_hour, lt.tm_min);
    const int32_t type = net_GameType;
    if (const char* line = gameTypeLine(type))
        std::fputs(line, f);
    if (type == 1 || type == 3 || type == 5 || type == 6 || type == 7 || type == 8)
        std::fputs(winnerLine(client_State.winner), f);
    std::fputs("  Players ( rank, name, score, kills, deaths )\n", f);
    for (int32_t i = 0; i < client_State.reportCount; ++i) {
        const ClientReportRow& r = client_State.report[i];
        if (type == 3 || type == 4)
            std::fprintf(f, "    %2i %20s %2i:%02i %3i %3i\n", i + 1, r.name, r.score / 60, r.score % 60, r.kills,
                         r.deaths);
        else
            std::fprintf(f, "    %2i %20s %3i %3i %3i\n", i + 1, r.name, r.score, r.kills, r.deaths);
    }
    std::fputs("\n\n", f);
    const int synced = plat_FileSyncStream(f);
    const int closed = std::fclose(f);
    return synced == 0 && closed == 0 ? 0 : -1;
}

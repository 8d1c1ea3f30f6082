// The dedicated-server console: the operator's toggles and commands, and the frame drawn
// in place of the game view on a server without a local player.
#include <cstdio>

#include "glib2/device/ghw.h"
#include "mission/session/game.h"
#include "mission/session/text_local.h"
#include "net/gmsg.h"
#include "net/lobby.h"
#include "net/netgame.h"
#include "net/netmsg.h"
#include "net/server.h"
#include "platform/clock.h"
#include "render/draw2d/draw2d.h"
#include "ui/hud/overlay.h"
#include "ui/input/msg.h"

int32_t server_ConsoleDetail = 0;
int32_t server_ConsoleScorePage = 0;
uint32_t server_NetDelay = 0;
int32_t server_ConsoleView = 0;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kPendingColour = 0xFF808080u;
// Indexed by team number; entry 0 is white, and teams 1 to 4 have their own colours.
constexpr uint32_t kTeamColour[5] = {0xFFFFFFFFu, 0xFF00AFFFu, 0xFFFF0000u, 0xFFFFFF00u, 0xFFFF027Fu};
constexpr uint32_t kMinFrameMs = 15;
uint32_t s_lastFrame = 0;
bool s_drawnOnce = false;
int32_t s_activity = 0;

void text(int32_t x, int32_t y, const char* line, uint32_t colour = kWhite, int32_t align = DRAW2D_LEFT)
{
    draw2d_Text(&draw2d_Screen, x, y, 0, line, &game_Fonts[0], colour, align);
}

// Looks up a console label by number: 4 reads STRSRV04 from the "Server" texts.
const char* srv(int32_t n)
{
    char key[12];
    std::snprintf(key, sizeof key, "STRSRV%02i", n);
    return text_GetLocalized("Server", key);
}

const char* shortType(int32_t type)
{
    static const char* const kNames[10] = {"DM", "TDM", "COOP", "TKOTH", "KOTH", "S&D", "A&D", "CTF", "FBALL", "FMAT"};
    return type >= 0 && type <= 9 ? kNames[type] : "UNK";
}

// Types 0, 4 and 9 are played without teams. An unknown type counts as a team game here.
bool teamGame(int32_t type) { return type != 0 && type != 4 && type != 9; }

uint32_t teamColour(const ClientSlot& s) { return s.team >= 0 && s.team <= 4 ? kTeamColour[s.team] : kWhite; }

void drawTitle()
{
    const GameStartSettings& g = game_StartSettings;
    char line[128];
    if (net_ConnectionType == 1) {
        // The trailing " *" shows that lobby reporting is on. The AppID and the receive port are
        // shown for connection type 1 only.
        std::snprintf(line, sizeof line, "%.60s %.31s [%s] (%i)%s", srv(2), g.gameName, shortType(g.gameType),
                      server_AppId, server_LobbyReportOff ? "" : " *");
        char port[32];
        std::snprintf(port, sizeof port, "%.20s 0x%04x", srv(9), static_cast<unsigned>(server_RecvPort & 0xFFFF));
        text(10, 10, port);
    } else {
        std::snprintf(line, sizeof line, "%.60s %.31s [%s]", srv(3), g.gameName, shortType(g.gameType));
    }
    text(512, 10, line, kWhite, DRAW2D_CENTRE);
    if (game_RemainingTime >= 0) {
        // 2/125 is 16/1000 reduced, turning 16 ms ticks into seconds: 225000 ticks are 3600
        // seconds, drawn as 1:00:00. A negative time draws no clock.
        const int32_t s = static_cast<int32_t>(static_cast<int64_t>(game_RemainingTime) * 2 / 125);
        std::snprintf(line, sizeof line, "%i:%02i:%02i", s / 3600, s / 60 % 60, s % 60);
        text(1000, 10, line, kWhite, DRAW2D_RIGHT);
    }
}

void drawPlayers()
{
    const int32_t limit = game_StartSettings.playerLimit;
    char line[96];
    // Slot 0 belongs to the host and is left out. Rows are 28 pixels apart, so slot 1 is at y 48
    // and slot 2 at 76.
    for (int32_t i = 1; i < SERVER_MAX_CLIENTS; ++i) {
        const int32_t y = 48 + 28 * (i - 1);
        const ClientSlot& s = server_Slots[i];
        // Tested before inUse, so a slot at or above the player limit shows dashes whatever it
        // holds.
        if (i >= limit) {
            text(32, y, "----");
            continue;
        }
        if (!s.inUse) {
            std::snprintf(line, sizeof line, "%02i %.40s", i, srv(1));
            text(32, y, line);
            continue;
        }
        // connectedSeconds is appended in brackets only from 2 upwards, in both the traffic and
        // the class layout.
        const bool late = s.connectedSeconds >= 2;
        if (server_ConsoleDetail) {
            const NetMeter& m = s.queue.meter;
            if (late)
                std::snprintf(line, sizeof line, "%02i %5i %3i (%i)", i, m.periodBytesRecv, m.periodPacketsRecv,
                              s.connectedSeconds);
            else
                std::snprintf(line, sizeof line, "%02i %5i %3i", i, m.periodBytesRecv, m.periodPacketsRecv);
        } else if (late) {
            std::snprintf(line, sizeof line, "%02i [%d] %s (%i)", i, s.charClass, s.name, s.connectedSeconds);
        } else {
            std::snprintf(line, sizeof line, "%02i [%d] %s", i, s.charClass, s.name);
        }
        // A pending respawn overrides the team colour with grey.
        text(32, y, line, s.respawnPending ? kPendingColour : teamColour(s));
    }
}

void drawTeams()
{
    const int32_t type = game_StartSettings.gameType;
    if (!teamGame(type))
        return;
    // Two or four teams are drawn, nothing between: numTeams 3 gives two.
    const int32_t teams = game_StartSettings.numTeams >= 4 ? 4 : 2;
    char line[96];
    for (int32_t t = 1; t <= teams; ++t) {
        // Type 3 ranks by zone time instead of wins: 125 seconds show as 2:05. net_TeamZoneTimes
        // starts at team 1, hence t - 1, while wins, names and colours are indexed by the team
        // number itself.
        if (type == 3)
            std::snprintf(line, sizeof line, "  %2i:%02i %s", net_TeamZoneTimes[t - 1] / 60,
                          net_TeamZoneTimes[t - 1] % 60, server_Teams[t].name);
        else
            std::snprintf(line, sizeof line, "  %2i %s", server_Mission.wins[t], server_Teams[t].name);
        // Teams 1 to 4 use STRSRV04 to STRSRV07. The label and its result line are 15 pixels
        // apart, and the next team starts 30 below.
        text(800, 100 + 30 * (t - 1), srv(3 + t), kTeamColour[t]);
        text(800, 115 + 30 * (t - 1), line, kTeamColour[t]);
    }
}

void drawCounters()
{
    int32_t inGame = 0, players = 0;
    for (const ClientSlot& s : server_Slots) {
        // The host's slot counts as a player only when the host plays, the same rule as in the
        // lobby report. The in-game count below goes by slot state alone.
        players += s.inUse && (s.index != 0 || server_HostPlays) ? 1 : 0;
        inGame += s.inUse && s.state == SLOT_IN_GAME ? 1 : 0;
    }
    const int32_t fps = game_StartSettings.framesPerSecond;
    char line[96];
    if (fps > 60)
        std::snprintf(line, sizeof line, "%.40s 63+", srv(10));
    else
        std::snprintf(line, sizeof line, "%.40s %i", srv(10), fps);
    text(32, 704, line);
    std::snprintf(line, sizeof line, "%.40s %i", srv(11), players);
    text(232, 704, line);
    std::snprintf(line, sizeof line, "%.40s %i", srv(12), inGame);
    text(432, 704, line);
    const int32_t delay = server_GetStartDelay();
    // The start delay is taken at 62 ticks a second: 5580 ticks are 90 seconds, drawn as 1:30.
    std::snprintf(line, sizeof line, "%.40s %i:%02i ", srv(13), delay / 62 / 60, delay / 62 % 60);
    text(632, 704, line);
    std::snprintf(line, sizeof line, "%.40s %i", srv(17), server_Mission.gamesPlayed);
    text(32, 736, line);
    std::snprintf(line, sizeof line, "%.40s %u", srv(24), server_FrameCount);
    text(232, 736, line);
    std::snprintf(line, sizeof line, "%.40s %ims", srv(25), static_cast<int32_t>(server_NetDelay));
    text(432, 736, line);
    // The star moves 10 pixels per drawn frame and starts over after 32 positions, so a star that
    // stands still means no frames are being drawn.
    s_activity = (s_activity + 1) % 32;
    text(632 + 10 * s_activity, 736, "*");
}

void drawScorePage()
{
    overlay_DrawBox(100, 100, 924, 668, text_GetLocalized("Server", "STRSRV23"));
    const int32_t type = game_StartSettings.gameType;
    char line[96];
    for (int32_t i = 0; i < SERVER_MAX_CLIENTS; ++i) {
        const ClientSlot& s = server_Slots[i];
        // Sixteen slots per column, starting at y 180: slot 20 is the fifth row of the right
        // column, x 330 and y 300.
        const int32_t x = i < 16 ? 130 : 330;
        const int32_t y = (i % 16 + 6) * 30;
        if (!s.inUse) {
            text(x, y, "--");
            continue;
        }
        const uint32_t colour = teamGame(type) ? teamColour(s) : kWhite;
        // The figure beside the name follows the game type: zone time as minutes and seconds for 3
        // and 4, captured flags for 7 and 9, points otherwise.
        if (type == 3 || type == 4)
            std::snprintf(line, sizeof line, "%2i %2i:%02i %s", i, s.zoneTime / 60, s.zoneTime % 60, s.name);
        else if (type == 7 || type == 9)
            std::snprintf(line, sizeof line, "%2i %2u %s", i, s.score.flagsCaptured, s.name);
        else
            std::snprintf(line, sizeof line, "%2i %3u %s", i, s.score.points, s.name);
        text(x, y, line, colour);
    }
}

} // namespace

void server_ToggleConsoleDetail() { server_ConsoleDetail = server_ConsoleDetail ? 0 : 1; }

void server_ToggleScorePage() { server_ConsoleScorePage = server_ConsoleScorePage ? 0 : 1; }

int32_t server_ToggleAutoNextGame()
{
    server_AutoNextGame = server_AutoNextGame ? 0 : 1;
    return server_AutoNextGame;
}

void server_SetDelay(int32_t ms)
{
    // A value out of range is rejected, not clamped: 101 leaves the old delay in place and sends
    // nothing.
    if (!net_OwnsSimulation || !net_MultiplayerGame || ms < 0 || ms > 100)
        return;
    server_NetDelay = static_cast<uint32_t>(ms);
    // The filter has to be set before the sends, as it picks the receivers of both messages below.
    server_SetFilter(SEND_IN_GAME | SEND_NOT_LOCAL);
    SmDelay d{};
    d.ms = static_cast<uint32_t>(ms);
    server_SendMsg(SmDelay::kType, 1, -1, server_SendBuf, gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, d));
    SmChat c{};
    c.kind = 0;
    std::snprintf(c.text, sizeof c.text, "Delay set to %ldms", static_cast<long>(ms));
    // Written into the same server_SendBuf as the delay message, so it must be built only after
    // that one has been handed to server_SendMsg.
    server_SendMsg(SmChat::kType, 1, -1, server_SendBuf, gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, c));
}

void server_EndGameNow()
{
    server_EndGame(0);
    // Cleared after server_EndGame, so anything that ending the game adds to these counters is
    // wiped too.
    server_Mission.wins[1] = 0;
    server_Mission.wins[2] = 0;
    server_Mission.gamesPlayed = 0;
}

void server_ConsoleDraw()
{
    // A missing RecoverDevice hook or a non-zero result skips the frame before the timer is
    // touched, so the next call may draw at once.
    if (!Ghw.RecoverDevice || Ghw.RecoverDevice() != 0)
        return;
    const uint32_t now = plat_GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFFA to 0x0000000A
    // is 16 ms. s_drawnOnce lets the first frame through whatever the clock reads.
    if (s_drawnOnce && now - s_lastFrame < kMinFrameMs)
        return;
    s_drawnOnce = true;
    s_lastFrame = now;
    Ghw.SetClearColor(0xFF000000u);
    Ghw.Clear(nullptr, 3);
    // Without an open scene there is nothing to end or present, so this leaves before both calls.
    // The frame time is already stored, so the next try waits 15 ms as well.
    if (Ghw.BeginScene() != 0)
        return;
    drawTitle();
    drawPlayers();
    drawTeams();
    drawCounters();
    overlay_DrawMessageLines(32, 520);
    if (overlay_Pages.recentMessages) // its own toggle, as in the game
        overlay_DrawRecentMessages();
    // Only while a line is being typed, where the game draws it: a box always shown
    // covered the counters at 704.
    if (input_GetTextEntryMode() != 0)
        overlay_DrawTextEntry(50, 768 - 160);
    if (overlay_Pages.quitPrompt)
        overlay_DrawQuitConfirm();
    // Drawn after the lists and counters because later drawing covers earlier; the end-of-game
    // pages in turn come over the score page.
    if (server_ConsoleScorePage)
        drawScorePage();
    if (server_GameOver && game_StartSettings.gameType != 2)
        overlay_DrawEndGamePages();
    netmsg_DrawUnknownPacketCounts();
    Ghw.EndScene();
    Ghw.Present();
}

/*
 * Announces a hosted game to the online lobby as one text of named values, and builds the AppID
 * text from the same settings. slgate_PostAddress has to run first: it fills slgate_Answer, from
 * which server_LobbyText takes the leading header and server_ReportToLobby the destination. The
 * report is composed anew for each send from the start settings, the mission header and the client
 * slots, so it follows their current values. server_LobbyReportOff silences both the report and
 * the withdraw.
 */
#include "net/lobby.h"

#include <cstdio>
#include <cstring>

#include "foundation/text/errlog.h"
#include "mission/session/game.h"
#include "mission/session/text_local.h"
#include "net/gateway/gate.h"
#include "net/netdrv.h"
#include "net/netgame.h"
#include "net/server.h"
#include "platform/clock.h"
#include "world/objects/bms.h"

LobbyAnswer slgate_Answer = {};
uint32_t slgate_ResendMs = 2000;
uint32_t slgate_TimeoutMs = 20000;
// "SW01": four characters of our own.
uint32_t server_InstallTag = 'S' | ('W' << 8) | ('0' << 16) | (static_cast<uint32_t>('1') << 24);

namespace {

constexpr const char* kRequest = "tmrd:cus2";
constexpr int32_t kReportSize = 2048;
constexpr int32_t kWithdrawSends = 4;

// Logs the reason and returns -1, so a failing step of slgate_PostAddress can do both in its
// return statement.
int32_t queryFailed(const char* text)
{
    errlog_Printf("slgate: %s", text);
    return -1;
}

// Appends printf text while it fits; the length so far.
struct Builder {
    char* out;
    int32_t size;
    int32_t len = 0;
    template <class... A> void add(const char* format, A... args)
    {
        // A full buffer holds size - 1 characters and the terminator; further calls leave it as it
        // is.
        if (len >= size - 1)
            return;
        const int n = std::snprintf(out + len, static_cast<size_t>(size - len), format, args...);
        // snprintf returns the length it wanted, not what it wrote. With size 10 and len 6, a
        // piece of 5 characters is cut to 3 and len becomes 9.
        if (n > 0)
            len = n < size - len ? len + n : size - 1;
    }
};

const char* kest(int32_t n)
{
    char key[12];
    std::snprintf(key, sizeof key, "STRKEST%02i", n);
    return text_GetLocalized("Skyloom", key);
}

const char* gameTypeText(int32_t type)
{
    // Game type to STRKEST number: type 0 reads STRKEST02, type 2 reads STRKEST01.
    static const int32_t kKest[10] = {2, 3, 1, 5, 4, 13, 14, 6, 15, 16};
    return type >= 0 && type <= 9 ? kest(kKest[type]) : "?";
}

bool hasPassword() { return game_StartSettings.gamePassword[0] != 0; }
bool dedicated() { return game_StartSettings.dedicated != 0; }
bool reporting() { return net_ConnectionType == 1 && server_LobbyReportOff == 0; }

// Slots in use, the host's own only when the host plays.
bool counted(int32_t i) { return server_Slots[i].inUse && (i != 0 || server_HostPlays); }

// A dedicated host takes one of the places itself, so a limit of 17 leaves 16.
int32_t freePlaces() { return game_StartSettings.playerLimit - (dedicated() ? 1 : 0); }

void header(Builder& b)
{
    const LobbyAnswer& a = slgate_Answer;
    b.add("%.31s", hasPassword() ? a.pvt : a.cus);
}

void value(Builder& b, const char* format, const char* text, int32_t cut)
{
    char v[80];
    char t[80];
    // The precision limits the read to the size of the source field, so a name that fills its
    // array without a terminator is not overrun. Text beyond 79 characters is dropped.
    std::snprintf(t, sizeof t, "%.*s", cut, text ? text : "");
    server_LobbyValue(v, sizeof v, t);
    b.add(format, v);
}

} // namespace

int32_t slgate_PostAddress()
{
    LobbyAnswer& a = slgate_Answer;
    // Cleared before any step can fail, so a failed query does not leave the previous answer in
    // use.
    std::memset(a.cus, 0, sizeof a.cus);
    std::memset(a.pvt, 0, sizeof a.pvt);
    std::memset(a.spare, 0, sizeof a.spare);
    a.postAddress = 0;
    a.postPort = 0;
    const uint32_t port = gate_ServerPort > 0 ? static_cast<uint32_t>(gate_ServerPort) : SLGATE_DEFAULT_PORT;
    // An unset gateway is a bad parameter, not a 20-second wait for a reply from nowhere.
    GateSession* s = gate_ServerAddress[0]
        ? gate_Open(gate_ServerAddress, port, kRequest, slgate_ResendMs, slgate_TimeoutMs, 0)
        : nullptr;
    if (!s)
        return queryFailed("bad param, or can't allocate memory, or can't create socket");
    if (gate_Start(s) != 0) {
        gate_Close(s);
        return queryFailed("can't start the query");
    }
    int32_t r;
    // 1 means the query is still running. The caller is blocked here until it finishes or fails.
    while ((r = gate_Poll(s)) == 1)
        plat_Sleep(1);
    if (r < 0) {
        gate_Close(s);
        return queryFailed("timeout!");
    }
    // The reply is fetched before the session closes and is released on its own, by
    // gate_FreeReply, after its variables are read.
    char* reply = gate_GetReply(s, nullptr);
    gate_Close(s);
    if (!reply)
        return queryFailed("bad param, not received packet data, or can't allocate memory!");
    int32_t result = -1;
    int32_t postPort = 0;
    // The chain stops at the first variable that can't be read, and result stays -1. Values read
    // before it remain in slgate_Answer, so only the return value tells a complete answer from a
    // partial one.
    if (gate_GetVar(reply, "POSTIPADDRESS", GATE_VAR_ADDRESS, &a.postAddress, 0) == 0 &&
        gate_GetVar(reply, "POSTIPPORT", GATE_VAR_NUMBER, &postPort, 0) == 0) {
        a.postPort = static_cast<uint32_t>(postPort);
        if (gate_GetVar(reply, "CUS", GATE_VAR_TEXT, a.cus, sizeof a.cus) == 0 &&
            gate_GetVar(reply, "PVT", GATE_VAR_TEXT, a.pvt, sizeof a.pvt) == 0)
            result = 0;
    }
    gate_FreeReply(reply);
    return result;
}

void server_LobbyValue(char* out, int32_t size, const char* text)
{
    if (!out || size < 1)
        return;
    if (!text || !text[0]) {
        std::snprintf(out, static_cast<size_t>(size), "---");
        return;
    }
    int32_t i = 0;
    for (; text[i] && i < size - 1; ++i) {
        const char c = text[i];
        // Blanks and '=' separate names from values in the report, so a value must not contain
        // them: "My Game=1" goes out as "My+Game+1".
        out[i] = (c == ' ' || c == '?' || c == '@' || c == '=') ? '+' : c;
    }
    out[i] = 0;
}

int32_t server_LobbyText(char* out, int32_t size, int32_t withdraw)
{
    if (!out || size < 1)
        return 0;
    out[0] = 0;
    Builder b{out, size};
    header(b);
    // The withdraw starts with the same header as the report, picked by the current password
    // setting, but carries no game data.
    if (withdraw) {
        b.add("%s", " Port = -1 DELETE");
        return b.len;
    }
    const GameStartSettings& g = game_StartSettings;
    const int32_t type = g.gameType;
    value(b, " ServerName = %s", g.gameName, sizeof g.gameName);
    b.add(" GameType = %s", gameTypeText(type));
    if (type == 2)
        value(b, " MissionName = %s", g.gameName2, sizeof g.gameName2);
    else
        value(b, " MissionName = %s", bms_Header.name, sizeof bms_Header.name);
    const int32_t region = bms_Header.camo;
    b.add(" Region = %s", region >= 0 && region <= 2 ? kest(7 + region) : "?");
    int32_t players = 0;
    for (int32_t i = 0; i < SERVER_MAX_CLIENTS; ++i)
        players += counted(i) ? 1 : 0;
    b.add(" Players = %ld", static_cast<long>(players));
    const int32_t maxPlayers = freePlaces();
    b.add(" MaxPlayers = %ld", static_cast<long>(maxPlayers > 16 ? 16 : maxPlayers));
    b.add(" Dedicated = %s", kest(dedicated() ? 11 : 12));
    if (game_RemainingTime >= 0) {
        char minutes[16];
        // One tick is 16 ms: 37500 ticks are 600 seconds, sent as 10. The 64-bit product keeps
        // large tick counts from overflowing.
        std::snprintf(minutes, sizeof minutes, "%i",
                      static_cast<int32_t>(static_cast<int64_t>(game_RemainingTime) * 16 / 1000 / 60));
        b.add(" TimeLeft = %s", minutes);
    } else {
        b.add(" TimeLeft = %s", kest(10));
    }
    // Whether there is a password, never the password itself.
    b.add(" Password = %s", kest(hasPassword() ? 11 : 12));
    value(b, " Country = %s", g.country, sizeof g.country);
    b.add("%s", " Port = -1");
    b.add(" AllowPing = %s", g.ping ? "y" : "n");
    const uint32_t up = (plat_GetTickCount() - server_StartTime) / 1000u;
    char age[40];
    // Days, then hours, minutes and seconds: 93784 seconds give "1 02:03:04", which value() sends
    // as "1+02:03:04".
    std::snprintf(age, sizeof age, "%ld %2.2ld:%2.2ld:%2.2ld", static_cast<long>(up / 86400),
                  static_cast<long>(up / 3600 % 24), static_cast<long>(up / 60 % 60), static_cast<long>(up % 60));
    value(b, " Age = %s", age, sizeof age);
    char number[16];
    std::snprintf(number, sizeof number, "%i", server_AppId);
    b.add(" AppID = %s", number);
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(server_Key));
    b.add(" GameServerBaffleKey = %s", number);
    // Each counted slot adds its own " p=" entry; with no players a single empty one is sent.
    if (g.sendPlayerList) {
        bool any = false;
        for (int32_t i = 0; i < SERVER_MAX_CLIENTS; ++i) {
            if (!counted(i))
                continue;
            value(b, " p=%s", server_Slots[i].name, sizeof server_Slots[i].name);
            any = true;
        }
        if (!any)
            b.add("%s", " p=");
    }
    return b.len;
}

void server_ReportToLobby(int32_t withdraw)
{
    if (!reporting())
        return;
    char text[kReportSize];
    const int32_t n = server_LobbyText(text, sizeof text, withdraw);
    const LobbyAnswer& a = slgate_Answer;
    for (int32_t i = 0; i < (withdraw ? kWithdrawSends : 1); ++i)
        (void)net_SendPacket(text, static_cast<uint32_t>(n), a.postAddress, a.postPort);
}

int32_t server_ToggleLobbyReport()
{
    // The withdraw must go out before the flag changes, because server_ReportToLobby sends nothing
    // once reporting is off. Switching back on sends nothing by itself.
    if (server_LobbyReportOff == 0)
        server_ReportToLobby(1);
    server_LobbyReportOff = server_LobbyReportOff ? 0 : 1;
    return server_LobbyReportOff;
}

void server_AppIdText(char* out, int32_t size)
{
    if (!out || size < 1)
        return;
    out[0] = 0;
    Builder b{out, size};
    b.add("T4%s", hasPassword() ? "P" : "Q");
    const int32_t n = freePlaces();
    // Underscores keep this part three characters wide: 8 becomes "__8", 16 becomes "_16".
    if (n <= 0 || n >= 1000)
        b.add("%s", "___");
    else if (n < 10)
        b.add("__%i", n);
    else if (n < 100)
        b.add("_%i", n);
    else
        b.add("%i", n);
    b.add("%s", server_HostPlays ? "P" : "S");
    static const char* const kCodes[10] = {"_DM", "TDM", "COP", "TKH", "_KH", "SAD", "AAD", "CTF", "_FB", "_FM"};
    const int32_t type = game_StartSettings.gameType;
    // A type outside 0 to 9 adds nothing, which makes the text three characters shorter. A full
    // text has 14: a dedicated game without password, limit 17, type 1 and no playing host gives
    // "T4Q_16STDM" and the tag.
    if (type >= 0 && type <= 9)
        b.add("%s", kCodes[type]);
    const uint32_t t = server_InstallTag;
    b.add("%c%c%c%c", static_cast<char>(t), static_cast<char>(t >> 8), static_cast<char>(t >> 16),
          static_cast<char>(t >> 24));
}

// Reads the settings as they are now, so a later change of password, limit or type needs another
// call to reach the transport.
void server_MakeAppID()
{
    char text[32];
    server_AppIdText(text, sizeof text);
    (void)net_SetOnlineAppIDString(text);
}

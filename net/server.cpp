/*
 * Runs the host's side of a game: the client slots, the per-frame simulation duties and the
 * mission rotation. The transport's callbacks claim and clear slots, received packets go to
 * server_ProcessPacket, and server_Frame steps the rules from frame counters before it builds and
 * flushes the updates for the clients. Senders share server_SendBuf and one filter, so each sets
 * the filter just before its send. server_Init has to run before server_SetupHostSlot, because it
 * clears every slot, the host's included.
 */
#include "net/server.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "foundation/memory/mem.h"
#include "foundation/platform/window.h"
#include "foundation/text/config.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "mission/events/event.h"
#include "mission/session/game.h"
#include "mission/session/text_local.h"
#include "net/gmsg.h"
#include "net/netdrv.h"
#include "net/netgame.h"
#include "net/reclist.h"
#include "platform/clock.h"
#include "platform/crt.h"
#include "ui/input/msg.h"
#include "world/objects/dcb.h"
#include "world/objects/group.h"
#include "world/rounds/zone.h"

ClientSlot server_Slots[SERVER_MAX_CLIENTS];
ServerTeam server_Teams[SERVER_TEAMS];
MissionRotation server_Rotation = {nullptr, 0, 0, -1};

int32_t server_PuntFileOn = 0;
int32_t server_MissionCounters[18] = {};
int32_t server_StartDelay = 0;
int32_t server_StartDelayTwin = 0;
int32_t server_FireMissionCount = 0;
uint32_t server_FrameCount = 0;
int32_t server_EndDelay = 0;
int32_t server_GameOver = 0;
int32_t server_PacketsOn = 1;
int32_t server_HostPlays = 0;
int32_t server_AutoNextGame = 0;
int32_t server_AppId = 0;
int32_t server_Key = 0;
uint32_t server_StartTime = 0;
int32_t server_ScoreBudget = SERVER_SCORE_BUDGET;
int32_t server_RoundsRecorded = 0;
int32_t server_LobbyReportOff = 0;
int32_t server_InfoRotation = 1;
uint32_t server_RecvPort = 0;

namespace {

constexpr uint32_t kServerLineColour = 0xFFFFFF00;
// Stops idleFrames from growing without end. Slots that have reached the cap tie, and
// server_PlayerAddedCB then takes the lowest index among them.
constexpr int32_t kIdleCap = 40000;
constexpr int32_t kDeadTooLong = 360; // seconds
constexpr int32_t kLobbyPeriod = 1860;
constexpr char kDefaultWeapons[] = "WPN_CAR15\0"; // a list of names ended by an empty one

// The per-purpose frame counters of the frame.
struct FrameTimers {
    int32_t flagBits;  // 745
    int32_t census;    // 63: group census, start delay
    int32_t board;     // 311
    int32_t blastZone; // 435
    int32_t teamZone;  // 62
    int32_t rules;     // 63: end of game, conduct
    int32_t coop;      // 63
    int32_t slots;     // 63: meters, countdowns
    int32_t spare;     // 63: spare countdown, dead seconds
    int32_t teams;     // 63: team changes
    int32_t info = 31; // 63: the player-info resend, half a second off the others to spread the bytes
    int32_t lobby;     // counts down; below 0 reports
    int32_t pacing;
    // Grows by the update interval on each pass that gets past the pacing check, so in multiplayer
    // it still measures frames although it is not touched on every frame.
    int32_t scoreAcc;
};
FrameTimers s_timers;
// Both receive loops, in server_Frame and server_PumpAndFlush, fill this one buffer. A packet's
// bytes therefore last only until the next netmsg_ServerReceive.
uint8_t s_recv[NETMSG_RECV_BUFFER];

// Raises the counter; true (and back to 0) once it exceeds period - 1.
bool every(int32_t& counter, int32_t period)
{
    // With period 63 a counter that starts at 0 fires on the 63rd call, then on every 63rd after
    // it. Each call advances the counter, so a counter must be asked exactly once per frame.
    if (++counter > period - 1) {
        counter = 0;
        return true;
    }
    return false;
}

void countDown(int32_t& v)
{
    // Zero is the resting value: it stays 0, and a negative value is lifted to 0 instead of
    // counting on downward.
    if (v > 0)
        --v;
    if (v < 0)
        v = 0;
}

// In types 0, 4 and 9 server_AssignTeam gives each slot a team of its own. The zone award in
// server_Frame does not use this test: it leaves out only types 0 and 4.
bool isTeamGameType(int32_t type) { return type != 0 && type != 4 && type != 9; }

// Zeroed, its index written back, its queue empty.
void clearSlot(ClientSlot* s)
{
    // The index comes from the slot's address, so the argument must be an element of server_Slots
    // and not a copy. The memset also puts idleFrames back to 0, which makes a slot just cleared
    // the last choice for the next player.
    const int32_t index = static_cast<int32_t>(s - server_Slots);
    std::memset(s, 0, sizeof *s);
    s->index = index;
    netmsg_ResetQueue(&s->queue, index == 0 ? 5u : 1u);
    s->state = SLOT_WAITING;
}

void clearFiltersToward(int32_t index)
{
    // Slots address each other by index, so a filter byte set against a player who left would
    // otherwise apply to whoever gets that slot next.
    for (ClientSlot& s : server_Slots)
        if (s.inUse)
            s.filter[index] = 0;
}

// Message 13 for the object to every in-game client but the host's own, then the object freed.
void removePlayerObject(ClientSlot* s)
{
    if (!s->player)
        return;
    // The message names the object by its index, which is worked out from the pointer, so it is
    // built and queued before dcb_Free. Clearing the pointer afterwards makes a second call do
    // nothing.
    SmRemove m{};
    m.index = static_cast<uint16_t>(dcb_Index(s->player));
    server_SetFilter(SEND_IN_GAME | SEND_NOT_LOCAL);
    server_SendMsg(SmRemove::kType, 1, -1, server_SendBuf, gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, m));
    dcb_Free(s->player);
    s->player = nullptr;
}

void sendNotice(const ClientSlot* s, uint8_t kind)
{
    SmPlayerNotice m{};
    m.kind = kind;
    str_CopyN(m.name, s->name, sizeof m.name);
    m.team = static_cast<int8_t>(s->team);
    server_SetFilter(SEND_IN_GAME | SEND_NOT_LOCAL);
    server_SendMsg(SmPlayerNotice::kType, 1, -1, server_SendBuf, gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, m));
}

void sendPlayerInfo(const ClientSlot* s, int32_t reliable = 1, int32_t count = -1)
{
    server_SetFilter(SEND_IN_GAME);
    server_SendMsg(SmRosterRow::kType, reliable, count, server_SendBuf,
                   server_PutPlayerInfo(server_SendBuf, SERVER_SEND_BUFFER, s, 1 | 2 | 4));
}

// Once a second the next slot in use, in turn, has its roster row sent again to every
// client in game, unreliably: a row that a client missed (its queue was full, it joined
// while the row was on its way) comes right within a round of the slots.
void resendPlayerInfo()
{
    for (int32_t n = 0; n < SERVER_MAX_CLIENTS; ++n) {
        const int32_t i =
            server_InfoRotation >= 0 && server_InfoRotation < SERVER_MAX_CLIENTS ? server_InfoRotation : 0;
        // The turn moves on before the in-use test, so empty slots are passed over within the same
        // call. With slots 0 and 3 in use and the turn at 1, this call sends slot 3 and leaves the
        // turn at 4; the next one wraps round and sends slot 0.
        server_InfoRotation = (i + 1) % SERVER_MAX_CLIENTS;
        ClientSlot& s = server_Slots[i];
        if (!s.inUse)
            continue;
        ++s.checks.playerInfoResends;
        sendPlayerInfo(&s, 0, 1);
        return;
    }
}

// The join data the transport stored: the typed password, the spawn byte, the requested
// team and the class. Shorter data than these 20 bytes is not used.
struct JoinData {
    char password[12];
    int32_t spawn1, spawn2, team, charClass;
};
JoinData readJoinData()
{
    JoinData j{};
    const auto* d = static_cast<const uint8_t*>(net_State.newPlayerData);
    const uint32_t n = net_State.newPlayerSize;
    if (d && n > 0 && n < 20)
        errlog_Printf("server_PlayerAddedCB(): join data of %u bytes is too short, not used", n);
    if (d && n >= 20) {
        // The password field need not be terminated: at most 11 characters count.
        std::memcpy(j.password, d, 11);
        j.password[11] = 0;
        // One byte holds both spawn values: 0x85 gives spawn1 = 5 and spawn2 = 1.
        j.spawn1 = d[12] & 0x7F;
        j.spawn2 = d[12] >> 7;
        j.team = d[13];
        const ConfigBlock& c = config_Block;
        // In game type 1 a password on any side drops the requested team to 0. No request branch
        // of server_AssignTeam accepts 0, so the typed password or the balance decides.
        const bool passwords = c.red_password[0] || c.blue_password[0] || c.yellow_password[0] || c.violet_password[0];
        if (game_StartSettings.gameType == 1 && passwords)
            j.team = 0;
        // The class is a 16-bit value with its low byte first. Bytes 11 and 14 to 17 of the data
        // are not read.
        j.charClass = d[18] | (d[19] << 8);
    }
    // Classes 1-6 exist; anything else (0 included) takes the default.
    if (j.charClass < 1 || j.charClass > 6)
        j.charClass = server_DefaultClass();
    return j;
}

int32_t maxPlayers()
{
    // The limit counts the host's slot 0, since the join loops run from 1 up to but not including
    // it: a limit of 8 leaves slots 1 to 7 for joining players. With a limit of 1 or less no one
    // can join.
    const int32_t n = game_StartSettings.playerLimit;
    return n > SERVER_MAX_CLIENTS ? SERVER_MAX_CLIENTS : n;
}

} // namespace

int32_t server_DefaultClass() { return net_MultiplayerGame ? 3 : 1; }

void server_Init()
{
    server_ResetChanges(64, 8);
    // Freed before it is set up again because server_Init runs anew when a game is hosted, and the
    // list may still hold entries by then.
    u32list_Free(&server_TeamChanged);
    u32list_Init(&server_TeamChanged, 64);
    if (netmsg_BuildHandlerIndex(&server_Handlers, server_HandlerTable) != 0)
        errlog_Write("server_Init(): no memory for the handler index");

    for (ClientSlot& s : server_Slots)
        clearSlot(&s);
    server_InfoRotation = 1;
    netmsg_ClearLoopback(&netmsg_ToServer);
    server_ClearPunts();

    ClientSlot& host = server_Slots[0];
    str_CopyN(host.name, text_GetLocalized("Server", "STRSRV19"), sizeof host.name);
    host.player = nullptr;
    host.inUse = 1;
    // Must be set before server_AssignTeam below, which honours the session's team without further
    // tests only for a local slot.
    host.local = 1;
    host.reserved = 0;
    host.state = SLOT_WAITING;
    host.clientKind = 3;

    // A new server starts every timer afresh; the first frame reports to the lobby at once.
    s_timers = FrameTimers{};
    server_FrameCount = 0;
    server_ScoreBudget = SERVER_SCORE_BUDGET;
    server_AutoNextGame = 0;
    server_GameOver = 0;
    server_EndDelay = 0;
    server_LobbyReportOff = 0;
    net_State.serverId = 0;
    GameStartSettings& g = game_StartSettings;
    server_AssignTeam(&host, nullptr, g.team);
    // Written back because the slot may end up on another team than the session asked for, for
    // example 1 in single player or 5 (slot 0 + 5) in a game without teams.
    g.team = host.team;
    host.charClass = g.charClass ? g.charClass : server_DefaultClass();

    net_SetPlayerAddedCB(server_PlayerAddedCB);
    net_SetPlayerRemovedCB(PlayerRemovedCB);
    net_SetSessionLostCB(server_SessionLostCB);
    net_SetServerLeftCB(server_ServerLeftCB);
    net_ServerLeft = 0;
    server_StoreWordTable();
    server_LoadBanList();

    server_HostPlays = net_MultiplayerGame && !g.dedicated ? 1 : 0;

    const uint32_t now = plat_GetTickCount();
    // The sum is unsigned, so it may wrap but the remainder cannot be negative. A sum of 12345
    // gives 12345 % 9000 + 1000 = 4345.
    server_AppId = static_cast<int32_t>((static_cast<uint32_t>(plat_Rand()) + now) % 9000u + 1000u);
    server_Key = static_cast<int32_t>((static_cast<uint32_t>(plat_Rand()) + now) % 900000u + 100000u);
    net_ClearBaffleSetGameServerBaffleKey(static_cast<uint32_t>(server_Key));
    net_ClearBaffleServerEnabled(net_ConnectionType == 1 && net_MultiplayerGame && config_Block.mp_service == 1);
    server_StartTime = now;
    // The punt records go out when the error log closes at shutdown.
    errlog_SetCloseHook([] { server_WritePuntLog(); });
}

void server_Shutdown()
{
    server_BuildMarkerList(0);
    // A null table releases the index that server_Init built; no packet may be processed after
    // this until server_Init has run again.
    netmsg_BuildHandlerIndex(&server_Handlers, nullptr);
    for (ClientSlot& s : server_Slots)
        netmsg_ResetQueue(&s.queue, s.index == 0 ? 5u : 1u);
    server_ResetChanges(64, 8);
    u32list_Free(&server_TeamChanged);
    reclist_Free(server_Records);
    server_Records = nullptr;
    server_RotationFree();
}

int32_t server_OpenConnection(int32_t type, const NetAddressRecord* modem, const NetSerialSettings* serial,
                              const NetAddressRecord* address)
{
    const uint32_t port = config_Block.mp_gameport ? static_cast<uint32_t>(config_Block.mp_gameport)
                                                   : static_cast<uint32_t>(NET_DEFAULT_PORT);
    // Types 1, 2 and 4 all open TCP/IP and differ only in that type 1 also reads back its port and
    // makes the AppID text. The net_Open calls report success as 0, which is turned into 1 here.
    switch (type) {
    case 1:
    case 2:
    case 4:
        net_SelectDriver(1);
        net_Init();
        net_ClearBaffleClientEnabled(0);
        net_SetDynamicPortUsage(1);
        net_EnableServerCompression(1);
        net_SetPorts(port, port);
        if (net_OpenTCPIP(address) != 0)
            return 0;
        if (type == 1) {
            net_GetRecvPort(&server_RecvPort);
            server_MakeAppID();
        }
        return 1;
    case 3:
        net_SelectDriver(0);
        net_Init();
        return net_OpenIPX() == 0 ? 1 : 0;
    case 5:
        net_SelectDriver(0);
        net_Init();
        return net_OpenModem(modem) == 0 ? 1 : 0;
    case 6:
        net_SelectDriver(0);
        net_Init();
        return net_OpenSerial(serial) == 0 ? 1 : 0;
    default:
        return 0;
    }
}

void server_Frame()
{
    // The counters are static and outlive a game; only server_Init resets them. The first step
    // below runs on multiplayer clients too, as it stands ahead of the test that sends them away.
    FrameTimers& t = s_timers;
    const GameStartSettings& g = game_StartSettings;

    // 1. Two route flags of persons and items are cleared every 745 frames.
    ++server_FrameCount;
    if (every(t.flagBits, 745))
        for (int32_t pool = 0; pool < 2; ++pool)
            if (dcb_Pools.pool[pool])
                for (int32_t i = 0; i < dcb_Pools.count[pool]; ++i)
                    dcb_Pools.pool[pool][i].flags &= ~(DCB_ROUTE1 | DCB_ROUTE2);

    // 2. A multiplayer client runs no server.
    if (net_MultiplayerGame && !net_OwnsSimulation)
        return;

    // 3, 4, 5.
    server_RunChallenges();
    int32_t length = 0, local = 0;
    uint32_t sender = 0;
    // The loop empties the transport even while packets are off: they are read and dropped, so
    // none of them is left to be processed once packets are on again.
    while (netmsg_ServerReceive(s_recv, sizeof s_recv, &length, &sender, &local) == 0)
        if (server_PacketsOn)
            server_ProcessPacket(s_recv, length, sender);
    server_UpdateFireMissions();
    server_UpdateDrowning();

    // 6. About once a second: the group census and the start delay.
    if (every(t.census, 63)) {
        // The start delay falls by one per 63 frames, so a delay of 10 holds the mission events
        // back for at most 630 frames. Single player forces both delays to 0.
        group_CountLiving();
        if (net_MultiplayerGame) {
            if (server_StartDelay > 0)
                --server_StartDelay;
            if (server_StartDelayTwin > 0)
                --server_StartDelayTwin;
        } else {
            server_StartDelay = server_StartDelayTwin = 0;
        }
    }

    // 7. Every frame, not every 16th: the mission events take one update's time off their
    // timers per call, so a slower call would slow every mission timer as much.
    if (server_StartDelay == 0)
        event_UpdateQuarter();

    // 8, 9.
    if (every(t.board, 311)) {
        server_SendScoreBoard();
        server_SendChecks();
    }
    dcb_AgeTimedZones();
    if (every(t.blastZone, 435))
        dcb_ResetBlastZones();

    // 10. The team zone count.
    if (g.gameType != 0 && g.gameType != 4 && every(t.teamZone, 62)) {
        // The counts are rebuilt from nothing each time, so a player who left the zone or the game
        // needs no decrement elsewhere.
        for (ServerTeam& team : server_Teams)
            team.members = 0;
        for (const ClientSlot& s : server_Slots)
            if (s.inUse && s.state == SLOT_IN_GAME && s.inZone && s.team >= 0 && s.team < SERVER_TEAMS)
                ++server_Teams[s.team].members;
        // Every one of the 70 records is passed on, also those of teams without players. Only
        // presence counts: three members in the zone give 1 just as one does, and none gives -1.
        for (int32_t i = 0; i < SERVER_TEAMS; ++i)
            score_AwardTeamZone(g.gameType, i, 1, server_Teams[i].members > 0 ? 1 : -1);
    }

    // 11, 12, 13.
    if (every(t.rules, 63)) {
        server_CheckEndOfGame();
        server_CheckConduct();
    }
    if (--t.lobby < 0) {
        server_ReportToLobby(0);
        server_SendFlagPosition();
        // The report comes when the counter passes below 0, so the gap between two reports is 1861
        // frames. Starting from 0, the very first frame already reports.
        t.lobby = kLobbyPeriod;
    }
    // The counter is asked before the game type, so it keeps running in all types. Swapping the
    // two tests would let it stand still outside type 2.
    if (every(t.coop, 63) && g.gameType == 2) {
        SmFireCount m{};
        m.count = static_cast<uint8_t>(server_FireMissionCount);
        server_SetFilter(SEND_IN_GAME | SEND_NOT_LOCAL);
        server_SendMsg(SmFireCount::kType, 0, 0, server_SendBuf, gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, m));
    }

    if (net_MultiplayerGame && every(t.info, 63))
        resendPlayerInfo();

    // 14, 15, 16. The slots' seconds.
    const bool second = every(t.slots, 63);
    for (ClientSlot& s : server_Slots) {
        // The flag is worked out once ahead of the loop. Asking every() here would advance the
        // counter 17 times a frame and make the seconds far too short.
        if (second) {
            if (s.inUse) {
                // The snapshot has to come before the reset, which would otherwise wipe the
                // second's traffic before it was taken.
                netmeter_Snapshot(&s.queue.meter);
                netmeter_Reset(&s.queue.meter);
                ++s.connectedSeconds;
            }
            countDown(s.respawnWait);
            countDown(s.spawnProtect);
            countDown(s.medicWait);
        }
        if (s.inUse && s.state == SLOT_IN_GAME)
            ++s.inGameFrames;
    }
    if (every(t.spare, 63))
        for (ClientSlot& s : server_Slots) {
            countDown(s.spareCountdown);
            if (!s.player)
                continue;
            // Only an unbroken stretch of death counts: one check that finds the player alive, or
            // the slot not in game, starts again from 0. The punt comes at the 361st count in a
            // row, some 22700 frames.
            if ((s.player->flags & DCB_DEAD) && s.state == SLOT_IN_GAME)
                ++s.deadSeconds;
            else
                s.deadSeconds = 0;
            if (s.deadSeconds > kDeadTooLong) {
                if (server_PuntFileOn)
                    server_PuntRecord(&s, "DEAD", "");
                server_PuntPlayer(s.index, 7, 0, 0);
                server_KickClient(s.index);
            }
        }

    // 17. The end delay.
    if (net_MultiplayerGame && server_GameOver && server_EndDelay > 0 && --server_EndDelay == 0)
        game_EndCode = g.replay && !server_AutoNextGame ? 4 : 3;

    // 18.
    if (every(t.teams, 63))
        server_RunTeamChanges();

    // 19. Update pacing: the clients hear from the server every update interval.
    const int32_t interval = net_UpdateInterval > 0 ? net_UpdateInterval : 1;
    // In multiplayer everything below runs only on every interval-th frame, while the steps above
    // run on each one. Single player passes here every frame.
    if (net_MultiplayerGame) {
        if (++t.pacing < interval)
            return;
        t.pacing = 0;
    }

    // 20. Score updates.
    t.scoreAcc += interval;
    // With an interval of 4 the sum reaches 312 on the 78th pass and the changed scores go out.
    if (t.scoreAcc > 310) {
        t.scoreAcc = 0;
        for (ClientSlot& s : server_Slots)
            if (s.inUse && s.state == SLOT_IN_GAME && (s.options & 1) && s.score.changed) {
                const int32_t n = server_PutScoreRecord(server_SendBuf, SERVER_SEND_BUFFER, &s);
                if (n >= 0) {
                    server_SetFilter(SEND_TARGET, &s);
                    server_SendMsg(SmStats::kType, 1, -1, server_SendBuf, n);
                }
                // Cleared even when the record gave nothing to send, so the slot is not tried
                // again until its score changes once more. A client that did not ask for scores
                // keeps its flag set.
                s.score.changed = 0;
            }
    }

    // 21 to 24.
    server_ComputeBudgets();
    for (ClientSlot& s : server_Slots) {
        if (!s.inUse) {
            // Counts passes that get this far and not frames: at an interval of 4 the cap is
            // reached after about 160000 frames.
            if (s.idleFrames < kIdleCap)
                ++s.idleFrames;
        } else if (s.state >= SLOT_JOINED && s.state <= SLOT_GAME_OVER) {
            server_SendUpdates(&s);
            server_ValidateMove(s.index);
        }
    }
    // Reset only now because the budgets and the updates above work from the rounds recorded since
    // the last pass.
    server_RoundsRecorded = 0;
    // Flushed last, so that what this pass queued can leave at once instead of waiting for the
    // next interval.
    for (ClientSlot& s : server_Slots)
        server_FlushClient(&s);
}

// Keeps the connections served without advancing the game: no rule, timer or update runs here, and
// the pacing of server_Frame does not hold the flush back. Packets that are dropped because
// packets are off still count in the result.
int32_t server_PumpAndFlush()
{
    if (!net_OwnsSimulation || !net_MultiplayerGame)
        return 0;
    int32_t packets = 0, length = 0, local = 0;
    uint32_t sender = 0;
    while (netmsg_ServerReceive(s_recv, sizeof s_recv, &length, &sender, &local) == 0) {
        ++packets;
        if (server_PacketsOn)
            server_ProcessPacket(s_recv, length, sender);
    }
    for (ClientSlot& s : server_Slots)
        server_FlushClient(&s);
    sys_PumpMessages();
    return packets;
}

void server_EnablePackets(int32_t on) { server_PacketsOn = on; }

void server_SetClientState(ClientSlot* slot, int32_t state)
{
    if (!slot || state < SLOT_WAITING || state > SLOT_GAME_OVER || state == slot->state)
        return;
    // The state changes before the message is sent. On entering the game the slot therefore passes
    // the SEND_IN_GAME filter itself, and the client gets the announcement of its own entry.
    slot->state = static_cast<uint8_t>(state);
    if (state == SLOT_READY) {
        SmReadyTick m{};
        m.tick = plat_GetTickCount();
        server_SetFilter(SEND_TARGET, slot);
        server_SendMsg(SmReadyTick::kType, 1, -1, server_SendBuf, gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, m));
    } else if (state == SLOT_IN_GAME) {
        SmClientEntered m{};
        m.tick = plat_GetTickCount();
        m.slot = static_cast<uint8_t>(slot->index);
        server_SetFilter(SEND_IN_GAME);
        server_SendMsg(SmClientEntered::kType, 1, -1, server_SendBuf,
                       gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, m));
    }
}

ClientSlot* server_FindClient(dcb* player)
{
    // Without this test a null argument would match the first slot in use that has no player
    // object.
    if (!player)
        return nullptr;
    for (ClientSlot& s : server_Slots)
        if (s.inUse && s.player == player)
            return &s;
    return nullptr;
}

ClientSlot* server_FindClientById(uint32_t netId)
{
    for (ClientSlot& s : server_Slots)
        if (s.inUse && s.netId == netId)
            return &s;
    return nullptr;
}

WeaponSlots* server_GetClientWeaponSlots(dcb* player)
{
    ClientSlot* s = server_FindClient(player);
    return s ? &s->weapons : nullptr;
}

void server_SetupHostSlot(const char* name, int32_t spawn1, uint32_t spawn2, int32_t charClass)
{
    ClientSlot& s = server_Slots[0];
    s.netId = net_State.serverId;
    str_CopyN(s.name, name, sizeof s.name);
    s.spawn1 = spawn1;
    s.spawn2 = static_cast<int32_t>(spawn2);
    // In multiplayer the team and class set by server_Init stay, and the charClass argument is not
    // used.
    if (!net_MultiplayerGame) {
        s.team = 1;
        s.charClass = charClass;
    }
    s.checks.exempt |= 4;
    str_SplitList(s.weaponCache, kDefaultWeapons);
    errlog_Write("server_ClearCache Player Weapons");
}

int32_t server_GetStartDelay() { return server_StartDelay; }

void server_SetFireMissions(int32_t, int32_t count) { server_FireMissionCount = count; }

void server_PlayerAddedCB()
{
    const uint32_t id = net_State.senderId;
    errlog_Printf("Player Added: ID %i", static_cast<int32_t>(id));
    if (!net_OwnsSimulation)
        return;
    const JoinData j = readJoinData();

    // An id still held by a slot: that slot's player is gone for good.
    const int32_t max = maxPlayers();
    ClientSlot* chosen = nullptr;
    for (int32_t i = 1; i < max; ++i) {
        ClientSlot& s = server_Slots[i];
        // Id 0 is left out because cleared slots carry it. The loop does not stop at a match, so
        // every slot holding the id is cleared before one is chosen.
        if (id != 0 && s.netId == id) {
            errlog_Write("Addplayer(): error, old net ID found");
            removePlayerObject(&s);
            clearSlot(&s);
            clearFiltersToward(i);
        }
    }
    // The slot free the longest (the first on a tie).
    for (int32_t i = 1; i < max; ++i) {
        ClientSlot& s = server_Slots[i];
        // Taking the slot idle longest keeps a number just given up unused for as long as
        // possible. After server_Init all slots tie at 0 and slot 1 is taken; with idle counts 20,
        // 500 and 500 in slots 1 to 3 it is slot 2.
        if (!s.inUse && (!chosen || s.idleFrames > chosen->idleFrames))
            chosen = &s;
    }
    if (!chosen) {
        errlog_Write("PlayerAddedCB(): Unable to find empty slot!?");
        return;
    }

    ClientSlot& s = *chosen;
    clearSlot(&s);
    s.inUse = 1;
    s.joinTime = plat_GetTickCount();
    str_SplitList(s.weaponCache, kDefaultWeapons);
    const char* name = net_GetPlayerName(id);
    str_CopyN(s.name, name ? name : "NULL ptr", sizeof s.name);
    s.netId = id;
    s.local = 0;
    s.reserved = 0;
    s.state = SLOT_JOINED;
    s.team = j.team;
    s.spawn1 = j.spawn1;
    s.spawn2 = j.spawn2;
    str_CopyN(s.joinText, j.password, sizeof s.joinText);
    // A result of 0 means that no team could be given; s.team then still holds the raw request
    // stored above.
    s.teamFlag = server_AssignTeam(&s, s.joinText, j.team);

    // While packets are off the slot is filled without a player object, which is why the lines
    // below test s.player before they write to it.
    if (server_PacketsOn) {
        s.player = dcb_SpawnPlayer(s.index, static_cast<uint32_t>(s.spawn1), static_cast<uint32_t>(s.spawn2),
                                   static_cast<int8_t>(j.charClass));
        if (s.player) {
            s.player->netId = id;
            str_CopyN(s.player->name, s.name, sizeof s.player->name);
            s.player->playerSlot = static_cast<int8_t>(s.index);
        }
    }
    s.charClass = j.charClass;
    if (s.player)
        s.player->charClass = j.charClass;
    wpnslots_Clear(&s.weapons, s.player);
    wpnslots_loadall(&s.weapons, s.player, s.weaponCache);
    errlog_Write("server_PlayerAddedCB: loadall");
    // Writes the cache back from the weapon slots just loaded, so that a later respawn re-creates
    // what the player really holds.
    server_CacheWeaponNames(&s);
    errlog_Write("server_Cache Player Weapons");

    // The new slot is only in SLOT_JOINED, so neither this notice nor the roster row reaches the
    // joining client itself; both go to players already in game.
    sendNotice(&s, 1);
    sendPlayerInfo(&s);
    s.checks.exempt |= 1;
    if (server_PuntFileOn)
        server_PuntRecord(&s, "ADD", "");
}

void PlayerRemovedCB()
{
    const uint32_t id = net_State.senderId;
    errlog_Printf("Player Removed: ID %i", static_cast<int32_t>(id));
    if (!net_OwnsSimulation)
        return;
    ClientSlot* s = server_FindClientById(id);
    if (!s) {
        errlog_Write("PlayerRemovedCB(): Unable to find player!?");
        return;
    }
    server_DropClient(s);
}

void server_DropClient(ClientSlot* s)
{
    if (!s || !s->inUse)
        return;
    if (server_PuntFileOn)
        server_PuntRecord(s, "REM", "");
    // The order matters: the notice needs the name and team, and the object's removal needs the
    // pointer, all of which clearSlot wipes. The roster row goes last on purpose, so that the
    // other clients receive the emptied slot.
    sendNotice(s, 2);
    removePlayerObject(s);
    clearFiltersToward(s->index);
    clearSlot(s);
    sendPlayerInfo(s);
}

void server_SessionLostCB() { msg_AddLine(text_GetLocalized("Server", "STRSRV16"), kServerLineColour); }

void server_ServerLeftCB() { net_ServerLeft = 1; }

// Decides in a fixed order: cooperative or single player, games without teams, the host's own
// request, the typed password, an allowed request, and last the balance. The first rule that
// settles it wins. A result of 0 leaves slot->team as it was, so the caller must look at the
// result.
int32_t server_AssignTeam(ClientSlot* slot, const char* joinText, int32_t requestedTeam)
{
    if (!slot)
        return 0;
    const GameStartSettings& g = game_StartSettings;
    const int32_t type = g.gameType;
    if (!net_MultiplayerGame || type == 2) {
        slot->team = 1;
        slot->teamFlag = 1;
        if (slot->player)
            slot->player->team = 1;
        return 1;
    }
    if (!isTeamGameType(type)) {
        // The + 5 keeps these teams clear of the real teams 1 to 4: slot 0 gets 5 and slot 16 gets
        // 21, well inside the 70 team records.
        slot->team = slot->index + 5; // every player alone
        return 1;
    }
    const int32_t teams = g.numTeams == 4 && (type == 1 || type == 3 || type == 8) ? 4 : 2;
    auto set = [slot](int32_t team) {
        slot->team = team;
        slot->teamFlag = 1;
        return 1;
    };
    auto hasPassword = [](int32_t team) { return game_StartSettings.teamPassword[team - 1][0] != 0; };

    // The host's own player keeps the team the session gives it.
    if (slot->local && requestedTeam >= 1 && requestedTeam <= teams)
        return set(requestedTeam);

    if (joinText && joinText[0]) {
        int32_t failures = 0, onlySet = 0;
        for (int32_t t = 1; t <= teams; ++t) {
            if (!hasPassword(t))
                continue;
            if (std::strcmp(joinText, g.teamPassword[t - 1]) == 0)
                return set(t);
            ++failures;
            onlySet = t;
        }
        // With two teams of which only one has a password, a wrong text leads to the open one: if
        // only team 1 is locked, onlySet is 1 and the player joins team 2.
        if (teams == 2 && failures == 1)
            return set(onlySet == 1 ? 2 : 1);
        // A wrong text is refused when both of two teams are locked, or at least three of four.
        // With four teams and one or two locked, it falls through to the request and the balance.
        if ((teams == 2 && failures >= 2) || (teams == 4 && failures >= 3))
            return 0;
    }

    // A request counts only while bit 4 of the option word is set, and it never opens a team with
    // a password; that takes the password itself.
    if ((g.optionWord & 4) && requestedTeam >= 1 && requestedTeam <= teams && !hasPassword(requestedTeam))
        return set(requestedTeam);

    // Balance by members, never onto a team that asks a password this player did not give.
    int32_t members[5] = {};
    // The slot being placed is left out, since it is already in use and may carry its raw request
    // as team. The array is indexed by team number, so entry 0 stays unused.
    for (const ClientSlot& s : server_Slots)
        if (s.inUse && &s != slot && s.team >= 1 && s.team <= 4)
            ++members[s.team];
    int32_t order[4] = {1, 2, 3, 4};
    if (teams == 2 && members[1] > members[2])
        std::swap(order[0], order[1]);
    // With 3, 1, 1 and 2 members in teams 1 to 4 the order becomes 2, 3, 4, 1, and the first team
    // in it without a password is taken.
    if (teams == 4)
        for (int32_t i = 1; i < 4; ++i) // insertion sort: ties keep the lower number first
            for (int32_t k = i; k > 0 && members[order[k]] < members[order[k - 1]]; --k)
                std::swap(order[k], order[k - 1]);
    for (int32_t i = 0; i < teams; ++i)
        if (!hasPassword(order[i]))
            return set(order[i]);
    return 0;
}

// ---- the mission rotation

char (*server_RotationCreate(int32_t n))[SERVER_ROTATION_NAME]
{
    server_RotationFree();
    const int32_t capacity = n > 1 ? n : 1;
    auto* names = static_cast<char(*)[SERVER_ROTATION_NAME]>(
        mem_GetMemEx(static_cast<uint32_t>(capacity) * SERVER_ROTATION_NAME, 4, 0, "Mission Rotation"));
    // The old list is already gone at this point and server_Rotation is empty, so the other
    // rotation functions simply do nothing after a failure.
    if (!names)
        return nullptr;
    std::memset(names, 0, static_cast<size_t>(capacity) * SERVER_ROTATION_NAME);
    server_Rotation = {names, 0, capacity, -1};
    return names;
}

void server_RotationAdd(const char* name)
{
    MissionRotation& r = server_Rotation;
    // Names beyond the capacity given to server_RotationCreate are dropped without a message; the
    // list does not grow.
    if (!name || !r.names || r.count >= r.capacity)
        return;
    str_CopyN(r.names[r.count++], name, SERVER_ROTATION_NAME);
}

void server_RotationSelect(const char* name)
{
    MissionRotation& r = server_Rotation;
    // Reset first, so an unknown name leaves no current entry and server_RotationNext then starts
    // at the top of the list.
    r.current = -1;
    for (int32_t i = 0; i < r.count; ++i)
        if (str_EqualNoCase(r.names[i], name)) {
            r.current = i;
            return;
        }
}

void server_RotationNext(char* outName)
{
    MissionRotation& r = server_Rotation;
    if (r.count <= 0 || !outName)
        return;
    // In a list of three, current goes -1, 0, 1, 2 and back to 0. The caller's buffer must hold
    // SERVER_ROTATION_NAME bytes, and it is left untouched when the list is empty.
    r.current = r.current < 0 || r.current + 1 >= r.count ? 0 : r.current + 1;
    str_CopyN(outName, r.names[r.current], SERVER_ROTATION_NAME);
}

void server_RotationFree()
{
    if (server_Rotation.names)
        mem_FreeMem(server_Rotation.names);
    // Resetting the whole record clears the pointer and the count together, so a second call frees
    // nothing and no later call reads the released names.
    server_Rotation = {nullptr, 0, 0, -1};
}

/*
 * Runs the client's half of the network link: it queues outgoing messages, packs them into packets
 * and hands received packets to the handler table. Senders fill a message and pass it through send
 * or client_Send into client_Queue, where it waits until flushQueue builds a packet. Incoming
 * packets go through client_ProcessPacket, and the waiting functions watch the flags in
 * client_State for the answers. A joining machine connects, joins, polls for the verdict, reports
 * loaded and ready, and then calls client_Tick once per update. On the host some calls go straight
 * to the server or the player object instead.
 */
#include "net/client.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "foundation/input/kbd.h"
#include "foundation/math/fixmath.h"
#include "foundation/platform/window.h"
#include "foundation/text/config.h"
#include "mission/session/game.h"
#include "mission/session/game_loading.h"
#include "net/gmsg.h"
#include "net/netdrv.h"
#include "net/netgame.h"
#include "net/netmsg.h"
#include "net/objdata.h"
#include "net/roster.h"
#include "net/server.h"
#include "platform/clock.h"
#include "render/world/worldgfx.h"
#include "ui/input/input.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/player/player.h"
#include "world/weapons/charattr.h"
#include "world/weapons/weapon.h"

ClientGameStart client_GameStart = {};
int32_t client_SaveScores = 0;
int32_t client_UpdateRate = 0;
uint8_t client_LocalSlot = 0;

NetMsgQueue client_Queue;
ClientNetState client_State;
ClientGameSettings client_Settings;
NetHandlerIndex client_HandlerIndex;

namespace {
// One receive buffer serves receiveOne and client_Tick. Packets are read in place, so receiving
// again before client_ProcessPacket returns would overwrite the one still being read.
uint8_t s_packet[NETMSG_RECV_BUFFER];
uint8_t s_out[NETMSG_PACKET_MAX];

bool hosting() { return net_OwnsSimulation != 0; }

// Encodes the message into a local buffer and queues it; it travels with a later flush. Reliable
// messages get send count -1, others 0.
template <class T> void send(const T& m, int32_t reliable = 1)
{
    uint8_t buf[NETMSG_MAX_PAYLOAD];
    const int32_t n = gmsg_Write(buf, sizeof buf, m);
    client_Send(T::kType, reliable, reliable ? -1 : 0, buf, n);
}
void sendEmpty(int32_t type) { client_Send(type, 1, -1, nullptr, 0); }

// Builds and sends the queue's packet (on the host through the loopback).
void flushQueue()
{
    // netmsg_PacketDone follows every build, also when there was nothing to send; its last
    // argument is 1 only when the send succeeded. lastSent moves on even after a failed send.
    const int32_t n = netmsg_BuildPacket(&client_Queue, s_out, sizeof s_out);
    if (n > 0) {
        const int32_t sent = netmsg_SendPacket(s_out, n) == 0;
        netmsg_PacketDone(&client_Queue, sent);
        client_State.lastSent = plat_GetTickCount();
    } else {
        netmsg_PacketDone(&client_Queue, 0);
    }
}

// One waiting packet read; false when none waits.
bool receiveOne()
{
    int32_t length = 0, local = 0;
    uint32_t sender = 0;
    if (netmsg_Receive(s_packet, sizeof s_packet, &length, &sender, &local) != 0)
        return false;
    client_ProcessPacket(s_packet, length);
    return true;
}

// Empties the whole key queue, so other keys pressed during a wait are dropped, and reports
// whether code 27 (Escape) was among them.
bool escapePressed()
{
    bool escape = false;
    for (KeyEvent e = kbd_GetKeyEvent(); e; e = kbd_GetKeyEvent())
        if ((e & 0xFF) == 27)
            escape = true;
    return escape;
}

// The table is fixed, so its index is too: kept here, not on a heap that a new game renews.
void buildIndex()
{
    static const MsgHandlerRow* byType[256];
    int32_t count = 0;
    // The table ends at a row without a context. Types of 256 and above get no entry, and of two
    // rows with one type the later wins. count is the highest type plus one: with types 2, 12 and
    // 76 it is 77, and the types between stay null.
    for (const MsgHandlerRow* r = client_Handlers; r->context; ++r)
        if (r->type < 256) {
            byType[r->type] = r;
            count = static_cast<int32_t>(r->type) + 1 > count ? static_cast<int32_t>(r->type) + 1 : count;
        }
    client_HandlerIndex = NetHandlerIndex{byType, count};
}

// A client used before any reset (a mission started without the program's start-up) gets
// one first: its queue's lists are only valid after it.
void ensureReady()
{
    // The index doubles as the sign that client_Reset has run. client_Shutdown clears it, so the
    // first use afterwards resets the client again.
    if (!client_HandlerIndex.rows)
        client_Reset();
}

// At least 1: client_Tick compares it as unsigned, where a negative interval would become a huge
// count and hold back the sends.
int32_t interval() { return net_UpdateInterval > 0 ? net_UpdateInterval : 1; }
} // namespace

namespace {
void putLE(uint8_t* buf, int32_t room, int32_t at, uint32_t v, int32_t n)
{
    // A field is written whole or not at all, lowest byte first: 0x1234 in two bytes becomes 34
    // 12. A null buffer writes nothing, so a caller can just measure.
    if (buf && at + n <= room)
        for (int32_t k = 0; k < n; ++k)
            buf[at + k] = static_cast<uint8_t>(v >> (8 * k));
}
} // namespace

int32_t client_PutU16(uint8_t* buf, int32_t room, uint16_t value)
{
    putLE(buf, room, 0, value, 2);
    return 2;
}

int32_t client_PutTwoU32(uint8_t* buf, int32_t room, uint32_t a, uint32_t b)
{
    putLE(buf, room, 0, a, 4);
    // Each half is tested by itself: with room 6, a is written and b is not, and the result is
    // still 8.
    putLE(buf, room, 4, b, 4);
    return 8;
}

int32_t client_PutText(uint8_t* buf, int32_t room, const char* text)
{
    const int32_t n = text ? static_cast<int32_t>(std::strlen(text)) : 0;
    // The terminator counts: "abc" needs 4 bytes, and with room 3 nothing is written rather than a
    // shortened text.
    if (buf && n + 1 <= room) {
        if (n)
            std::memcpy(buf, text, static_cast<size_t>(n));
        buf[n] = 0;
    }
    return n + 1;
}

int32_t client_PutByteText(uint8_t* buf, int32_t room, uint8_t value, const char* text)
{
    putLE(buf, room, 0, value, 1);
    // A null buffer must stay null; buf + 1 would look like a real one to client_PutText.
    return 1 + client_PutText(buf ? buf + 1 : nullptr, room - 1, text);
}

int32_t client_PutObjectRef(uint8_t* buf, int32_t room, const dcb* obj)
{
    const GameVector p = obj ? obj->pos.pos : GameVector{0, 0, 0};
    putLE(buf, room, 0, static_cast<uint32_t>(p.x), 4);
    putLE(buf, room, 4, static_cast<uint32_t>(p.y), 4);
    putLE(buf, room, 8, static_cast<uint32_t>(p.z), 4);
    return 12;
}

int32_t client_PackObjectData(uint8_t* buf, int32_t size, dcb* obj, int32_t flags)
{
    return objdata_PackCopy(objdata_PackClient, buf, size, obj, flags);
}

void client_Reset()
{
    if (!client_HandlerIndex.rows)
        buildIndex();
    // Zeroes everything, so the values that do not start at 0 have to be set after this line:
    // pullIndex, and the times, which would otherwise measure from tick 0.
    client_State = ClientNetState{};
    client_GameStart = ClientGameStart{};
    client_State.pullIndex = CLIENT_NO_PULL;
    client_State.scoreMode = 0;
    const uint32_t now = plat_GetTickCount();
    client_State.lastSent = client_State.lastRecv = client_State.lastKeepAlive = now;
    netmsg_ClearLoopback(&netmsg_ToClient);
    netmsg_ResetQueue(&client_Queue, 0);
    // The host keeps its own id through a reset; a joining client goes back to 0.
    net_State.ownId = net_OwnsSimulation ? net_State.ownId : 0;
}

void client_Shutdown()
{
    client_HandlerIndex = NetHandlerIndex{};
    roster_Free(client_Roster);
    client_Roster = nullptr;
    client_FreeGameStats();
}

int32_t client_Connect(int32_t type, int32_t, int32_t, const char* address, uint32_t port)
{
    if (type != 1 && type != 2)
        return 0;
    net_SelectDriver(1);
    if (net_Init() != 0)
        return 0;
    net_ClearBaffleClientEnabled(0);
    // Only the first port differs: type 1 takes it from the caller, type 2 from the configuration,
    // or 17479 when that is 0.
    if (type == 1)
        net_SetPorts(port, static_cast<uint32_t>(config_Block.mp_ClientGamePort));
    else
        net_SetPorts(static_cast<uint32_t>(config_Block.mp_gameport ? config_Block.mp_gameport : 17479),
                     static_cast<uint32_t>(config_Block.mp_ClientGamePort));
    net_SetDynamicPortUsage(0);
    const NetAddressRecord rec{address ? address : ""};
    return net_OpenTCPIP(&rec) == 0 ? 1 : 0;
}

void client_Join()
{
    CmJoinRequest m{};
    m.word[0] = 1;
    m.word[1] = 1;
    m.word[2] = 1;
    m.word[3] = 0;
    m.word[4] = 6;
    m.word[5] = game_StartSettings.optionWord;
    // Cleared before the request goes out, so the verdict of an earlier attempt is not taken for
    // the answer to this one.
    client_State.verdict = 0;
    sys_PumpMessages();
    client_State.lastRecv = client_State.lastKeepAlive = plat_GetTickCount();
    send(m);
    flushQueue();
    sys_PumpMessages();
    client_State.pollTime = plat_GetTickCount();
}

int32_t client_PollConnection()
{
    sys_PumpMessages();
    // One call reads at most one packet, so the caller keeps polling while the verdict is 0. A
    // packet read is followed by a flush at once; with none waiting, the queue is flushed only
    // when more than 1000 ms have passed since client_Join or the last such flush.
    if (receiveOne()) {
        flushQueue();
    } else if (plat_GetTickCount() - client_State.pollTime > 1000) {
        flushQueue();
        client_State.pollTime = plat_GetTickCount();
    }
    return client_State.verdict;
}

void client_ProcessPacket(const uint8_t* packet, int32_t length)
{
    ensureReady();
    client_State.updatesSincePacket = 0;
    client_State.lastRecv = plat_GetTickCount();
    client_State.bytesReceived += static_cast<uint32_t>(length > 0 ? length : 0);
    netmsg_ReadPacket(&client_Queue, &client_HandlerIndex, nullptr, packet, length);
}

void client_KeepAlive()
{
    ensureReady();
    if (client_Queue.blocked || net_ServerLeft)
        return;
    if (!hosting())
        netmsg_KeepAlive(&client_Queue, plat_GetTickCount(), client_State.lastRecv, &client_State.lastKeepAlive);
    flushQueue();
}

void client_Flush()
{
    if (hosting() || !net_MultiplayerGame)
        return;
    sys_PumpMessages();
    flushQueue();
    sys_PumpMessages();
}

int32_t client_SendLoadedAndWait()
{
    sys_PumpMessages();
    sendEmpty(7);
    flushQueue();
    sys_PumpMessages();
    if (client_State.goOn)
        return 0;
    uint32_t lastFlush = plat_GetTickCount();
    // Each pass reads at most one packet, and the queue is flushed every 100 ms. The order of the
    // tests decides when several hold: Escape wins over gameEnded, and gameEnded over goOn.
    for (;;) {
        game_AddLoadingLine("", 0, 5);
        sys_PumpMessages();
        if (escapePressed())
            return 3;
        receiveOne();
        if (plat_GetTickCount() - lastFlush >= 100) {
            flushQueue();
            lastFlush = plat_GetTickCount();
        }
        if (client_State.gameEnded)
            return 1;
        if (client_State.goOn)
            return 0;
        plat_Sleep(1);
    }
}

int32_t client_SendReadyAndWait()
{
    client_State.updatesSincePacket = 0;
    // While this is set, client_Tick sends no object data for the player.
    client_State.notPlaced = 1;
    sys_PumpMessages();
    sendEmpty(8);
    flushQueue();
    sys_PumpMessages();
    client_State.startFlag = 0;
    client_State.loadingStage = 0;
    if (client_State.startFlag)
        return 0;
    uint32_t last = plat_GetTickCount();
    for (;;) {
        // The last argument runs from 20 to 26 as loadingStage goes from 0 to 6, above the 5 that
        // client_SendLoadedAndWait passes.
        game_AddLoadingLine("", 0, 20 + static_cast<int32_t>(client_State.loadingStage));
        sys_PumpMessages();
        if (escapePressed())
            return 3;
        if (plat_GetTickCount() - last >= 50) {
            receiveOne();
            flushQueue();
            last = plat_GetTickCount();
        }
        if (client_State.gameEnded)
            return 1;
        if (client_State.startFlag)
            return 0;
        plat_Sleep(1);
    }
}

void client_SendMapCheck()
{
    sys_PumpMessages();
    CmMapCheck m{};
    std::snprintf(m.mission, sizeof m.mission, "%s", game_StartSettings.missionFile);
    worldgfx_GetMapCRCs(&m.crc1, &m.crc2);
    send(m);
    flushQueue();
    sys_PumpMessages();
}

// Takes in the waiting packets first, so that the player's frame and the countdowns work with the
// newest state, then queues the player's object data and flushes when the interval is due.
void client_Tick()
{
    ensureReady();
    ClientNetState& c = client_State;
    ++c.updatesSincePacket;
    int32_t length = 0, local = 0;
    uint32_t sender = 0;
    while (netmsg_Receive(s_packet, sizeof s_packet, &length, &sender, &local) == 0)
        client_ProcessPacket(s_packet, length);
    if (!obj_Paused)
        player_Frame();
    static uint32_t updates = 0;
    // Every 63rd update is close to one second at the 16 ms per update that
    // client_GetSecondsSinceLastPacket reckons with. The static counter runs on across missions.
    if (++updates % 63 == 0 && client_Roster)
        roster_CountDown(client_Roster);
    ClientTeamCountdown& t = c.teamChange;
    if (t.object) {
        // shown climbs by one per update up to target and waits there; the countdown ends only
        // when target equals end as well. With target 64 and end 128 it stops at 64 until target
        // is raised.
        if (t.shown < t.target)
            ++t.shown;
        else if (t.target == t.end)
            t = ClientTeamCountdown{};
    }
    if (net_MultiplayerGame) {
        // This return skips the flush below too, so in multiplayer this function flushes once per
        // interval: with 4, three updates return here and the fourth goes on.
        if (++c.intervalCounter < static_cast<uint32_t>(interval()))
            return;
        c.intervalCounter = 0;
        if (!hosting() && !c.notPlaced && obj_Player) {
            CmObjectData m{};
            const int32_t n = client_PackObjectData(m.data, GMSG_OBJDATA, obj_Player, 0);
            if (n > 0) {
                m.length = static_cast<uint16_t>(n);
                send(m, 0);
            }
            const uint32_t tick = plat_GetTickCount();
            const int64_t wall = static_cast<int64_t>(std::time(nullptr));
            if (c.clockRun && tick - c.clockTick > 10000 && wall - c.clockWall < 9) {
                // The machine's tick count runs fast: the player leaves the mission.
                cmd_QueueInternal(CLIENT_EXIT_COMMAND, 0, 0, 0, 0);
                game_EndCode = 6;
            }
            c.clockRun = 1;
            c.clockTick = tick;
            c.clockWall = wall;
        }
    }
    client_KeepAlive();
}

int32_t client_Send(int32_t type, int32_t reliable, int32_t sendCount, const void* payload, int32_t length)
{
    ensureReady();
    return netmsg_Queue(&client_Queue, type, reliable, sendCount, payload, length);
}

void client_RequestDoor(dcb* obj, int32_t door)
{
    // Doors count from 1: an object with two doors accepts 1 and 2, while 0 and 3 are dropped
    // without a message.
    if (!obj || !obj->itemDef || door < 1 || door > item_DoorCount(obj->itemDef))
        return;
    CmDoor m{};
    m.building = static_cast<uint16_t>(dcb_Index(obj));
    m.door = static_cast<uint8_t>(door);
    send(m);
}

void client_SendCreateObject(int32_t itemId, int32_t weaponIndex, const GameVector* pos, BinAngle heading,
                             BinAngle pitch, int32_t placementCode, dcb* owner, const int32_t* ammo)
{
    CmDroppedItem m{};
    m.itemId = static_cast<uint16_t>(itemId);
    m.weaponId = static_cast<uint16_t>(weaponIndex);
    // Without ammo the loop ends at once and the six fields stay 0. Values are clamped to a signed
    // 16-bit field: 40000 becomes 32767, -5 becomes 0.
    for (int32_t i = 0; ammo && i < 6; ++i)
        m.ammo[i] = static_cast<int16_t>(std::clamp(ammo[i], 0, 32767));
    m.owner = static_cast<uint32_t>(owner ? dcb_Index(owner) : -1);
    const WeaponState* current = owner ? owner->weapon : nullptr;
    if (current && current->def) {
        m.category = current->def->category;
        // The host hands the value back with the category (message 53); 0 would mean none.
        const int32_t token = math_Random2();
        m.weaponObject = static_cast<uint32_t>(token ? token : 1);
    } else {
        m.category = -1;
    }
    if (pos) {
        m.x = static_cast<uint32_t>(pos->x);
        m.y = static_cast<uint32_t>(pos->y);
        m.z = static_cast<uint32_t>(pos->z);
    }
    // Only the top byte of each angle travels: 0x40FFFFFF is sent as 0x40.
    m.heading = static_cast<uint8_t>(heading >> 24);
    m.pitch = static_cast<uint8_t>(pitch >> 24);
    m.flags = static_cast<uint8_t>(placementCode);
    m.lifetime = net_MultiplayerGame ? 11160u : 37200u;
    send(m);
}

void client_SendRoundFired(const Placement* pose, dcb* shooter, int32_t, int32_t flags, int32_t index)
{
    if (!pose)
        return;
    Placement lobbed;
    // The lob correction comes before the split into host and client, so both use the same aim. It
    // works on a copy because pose belongs to the caller, and the copy counts only when
    // charattr_AutoLobAim returns 1.
    if (const WeaponDef* def = (flags & 2) ? weapon_GetDef(index) : nullptr; def && (def->flags & WPN_AUTOLOB)) {
        lobbed = *pose;
        if (charattr_AutoLobAim(shooter, &lobbed.ang[1]) == 1)
            pose = &lobbed;
    }
    // The host calls the server directly as slot 0, with the full angles. A client sends only
    // their upper half: 0x12345678 goes out as 0x1234.
    if (hosting()) {
        ServerRoundRequest r{};
        r.shooter = shooter;
        r.fireFlags = static_cast<uint32_t>(flags);
        r.number = index;
        r.origin = pose->pos;
        r.heading = pose->ang[0];
        r.pitch = pose->ang[1];
        r.target = -1;
        r.random = math_RandomState;
        server_ClientFiredRound(&server_Slots[0], &r);
        return;
    }
    CmFiredRound m{};
    m.shooter = static_cast<int16_t>(shooter ? dcb_Index(shooter) : -1);
    m.fireFlags = static_cast<uint8_t>(flags);
    m.weapon = static_cast<uint16_t>(index);
    m.random = math_RandomState;
    m.x = static_cast<uint32_t>(pose->pos.x);
    m.y = static_cast<uint32_t>(pose->pos.y);
    m.z = static_cast<uint32_t>(pose->pos.z);
    m.heading = pose->ang[0] >> 16;
    m.pitch = pose->ang[1] >> 16;
    m.target = -1;
    send(m, 0);
}

void client_SendWeaponState(dcb* obj, int32_t slot)
{
    CmWeaponState m{};
    m.index = static_cast<uint16_t>(obj ? dcb_Index(obj) : 0);
    m.state = static_cast<uint8_t>(slot);
    send(m);
}

void client_SendLoadall() { send(CmLoadall{}); }

void client_ApplyLoadout(int32_t, int32_t, int32_t)
{
    if (net_MultiplayerGame)
        client_SendLoadall();
    else
        player_LoadAllWeapons();
}

void client_SendChoice(int32_t choice)
{
    CmChoice m{};
    m.choice = static_cast<uint16_t>(choice);
    send(m);
}

void client_ToggleReceive(int32_t slot, int32_t secondKind)
{
    if (slot < 1 || slot > 16)
        return;
    CmReceiveFilter m{};
    m.slot = static_cast<uint8_t>(slot);
    m.kind = secondKind ? 2 : 1;
    send(m);
    // The kinds 1 and 2 are also the bit values in filters. The bit flips at once, without waiting
    // for a reply, so two equal calls restore the old state.
    client_State.filters[slot] ^= secondKind ? 2 : 1;
}

namespace {
int32_t filterBit(const dcb* player, uint8_t bit)
{
    // The slot is checked before it indexes the 17 filter bytes; a null player, an object that is
    // no network player or a slot outside 0 to 16 counts as unfiltered.
    if (!player || !(player->flags & DCB_NETPLAYER) || player->playerSlot < 0 || player->playerSlot >= CLIENT_SLOTS)
        return 0;
    return (client_State.filters[player->playerSlot] & bit) ? 1 : 0;
}
const char* skipBlanks(const char* t)
{
    while (*t == ' ' || *t == '\t')
        ++t;
    return t;
}
} // namespace

int32_t client_ReceivesFilter1(dcb* player) { return filterBit(player, 1); }
int32_t client_ReceivesFilter2(dcb* player) { return filterBit(player, 2); }

void client_ClearReceiveFilters(dcb* player)
{
    if (player && (player->flags & DCB_NETPLAYER) && player->playerSlot >= 0 && player->playerSlot < CLIENT_SLOTS)
        client_State.filters[player->playerSlot] = 0;
}

int32_t client_SendServerCommand(const char* text)
{
    if (!text)
        return 0;
    const char* t = skipBlanks(text);
    static const char kWord[] = "SERVER";
    for (int i = 0; i < 6; ++i)
        if (std::toupper(static_cast<unsigned char>(t[i])) != kWord[i])
            return 0;
    // The word must end here, so "SERVERS" is refused. " server  abc" sends "abc", and "SERVER"
    // alone sends an empty text and still returns 1.
    if (t[6] != 0 && t[6] != ' ' && t[6] != '\t')
        return 0;
    CmServerText m{};
    std::snprintf(m.text, sizeof m.text, "%s", skipBlanks(t + 6));
    send(m);
    return 1;
}

int32_t client_MatchScrambledWord(const char* text)
{
    if (!text)
        return 0;
    const char* t = skipBlanks(text);
    for (const ClientWord& w : client_State.words) {
        if (!w.length)
            continue;
        int32_t k = 0;
        // Typed letters are raised to upper case but the stored ones are only unscrambled, so an
        // entry can match only if it unscrambles to upper case.
        while (k < w.length && t[k] &&
               std::toupper(static_cast<unsigned char>(t[k])) == static_cast<uint8_t>(w.chars[k] ^ SERVER_WORD_KEY))
            ++k;
        // The word must match in full and be followed by a blank or the end; otherwise the next
        // entry is tried.
        if (k < w.length || (t[k] && t[k] != ' ' && t[k] != '\t'))
            continue;
        CmWord m{};
        m.code = w.code;
        const char* rest = skipBlanks(t + k);
        size_t n = 0;
        // Swaps the two halves of each byte before the XOR: 0x41 becomes 0x14 first. The loop
        // stops one short of the field, whose last byte stays 0 as terminator, so a longer text is
        // cut.
        for (; rest[n] && n + 1 < sizeof m.text; ++n) {
            const uint8_t b = static_cast<uint8_t>(rest[n]);
            uint8_t s = static_cast<uint8_t>(((b << 4) | (b >> 4)) ^ SERVER_WORD_KEY2);
            m.text[n] =
                static_cast<char>(s ? s : static_cast<uint8_t>(SERVER_WORD_KEY2)); // a 0 byte would end the text
        }
        uint8_t buf[NETMSG_MAX_PAYLOAD];
        const int32_t len = gmsg_Write(buf, sizeof buf, m);
        // This message carries its own repeat count, at least 1, so it goes around send, which
        // would pass -1.
        const int32_t repeat = gmsg_Repeat(310, net_UpdateInterval);
        client_Send(CmWord::kType, 1, repeat > 0 ? repeat : 1, buf, len);
        return 1;
    }
    return 0;
}

int32_t client_GetPlayerHitPoints()
{
    if (hosting())
        return obj_Player ? obj_Player->hp : 0;
    return client_State.hitPoints;
}
int32_t client_GetPlayerHitPoints2()
{
    if (hosting())
        return obj_Player ? obj_Player->mana : 0;
    return client_State.mana;
}
int32_t client_GetPenaltyTimer() { return client_State.status[0]; }
int32_t client_GetMedicTimer() { return client_State.status[1]; }
int32_t client_GetPspRespawnTimer() { return client_State.status[2]; }
int32_t client_IsUnlocked() { return client_State.hold ? 0 : 1; }

int32_t client_GetStartDelay()
{
    if (!net_MultiplayerGame)
        return 0;
    // For a client this is the same status byte that client_GetPspRespawnTimer returns.
    return hosting() ? server_GetStartDelay() : client_State.status[2];
}

// The division rounds down: 62 updates give 992 / 1000 = 0, 63 give 1008 / 1000 = 1.
int32_t client_GetSecondsSinceLastPacket() { return static_cast<int32_t>(client_State.updatesSincePacket * 16 / 1000); }

uint32_t client_TakeBytesReceived(uint32_t* out)
{
    const uint32_t n = client_State.bytesReceived;
    client_State.bytesReceived = 0;
    if (out)
        *out = n;
    return n;
}

void client_CycleScoreDisplay() { client_State.scoreMode = (client_State.scoreMode + 1) % 3; }

void client_KillObject(int32_t objectIndex, int32_t hitPart, int32_t argument)
{
    dcb* o = dcb_FromIndex(objectIndex);
    if (!o || !o->item)
        return;
    // Hit points drop to 0 even on an object already marked dead, but its recorded hit part stays
    // and its event does not run again.
    o->hp = 0;
    if (o->flags & DCB_DEAD)
        return;
    o->words3[0] = static_cast<uint32_t>(hitPart); // the last-hit block's part
    if (o->event)
        o->event(o, 4, argument);
}

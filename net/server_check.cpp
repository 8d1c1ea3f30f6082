/*
 * Records why players are removed, tells clients to leave, drops them, and keeps the ban list on
 * disk. A kick or ban sends a message and marks the slot; server_DropKicked, called repeatedly,
 * later disconnects the client and remembers its transport id for server_WasDropped. Punt records
 * follow a separate path: server_PuntPlayer fills an in-memory ring that server_WritePuntLog turns
 * into text, and it does not itself remove anyone. Bans live in server_Bans, whose dirty flag
 * decides whether server_SaveBanList writes the file.
 */
#include "net/server_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "foundation/text/def.h"
#include "foundation/text/str.h"
#include "mission/session/game.h"
#include "mission/session/text_local.h"
#include "net/gmsg.h"
#include "net/log.h"
#include "net/netdrv.h"
#include "net/netgame.h"
#include "net/server.h"
#include "platform/userdata.h"
#include "ui/input/msg.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/weapon.h"

BanList server_Bans = {};

// Index 255 is not a weapon but asks for the checksum of the whole weapon table.
uint32_t server_WeaponCheckValue(int32_t index) { return index == 255 ? weapon_TableCrc() : weapon_DefCrc(index); }
uint32_t server_AmmoCheckValue(int32_t index) { return ammodef_CheckValue(index); }

namespace {

constexpr uint32_t kServerLineColour = 0xFFFFFF00;
constexpr const char* kPuntLog = "punt.log";
constexpr const char* kPuntText = "_PUNT.TXT";
constexpr const char* kBanFile = "banned.txt";

// Newest first; the first s_ringCount entries are valid.
PuntEntry s_ring[PUNT_RING];
int32_t s_ringCount = 0;
// The latest punt of any reason, including reason 7, which the ring leaves out.
PuntEntry s_last = {};
int32_t s_heightPunts = 0, s_charPunts = 0;
// Transport ids of dropped clients, newest last.
uint32_t s_dropped[32];
// Counts up without wrapping; its low five bits pick the entry of s_dropped, so the 33rd drop
// overwrites the first.
int32_t s_droppedNext = 0;

// Indexed by the punt reason, so the order is fixed: 9 must stay the height map text and 10 the
// character map text, because server_PuntPlayer tests those numbers.
constexpr const char* kReasons[PUNT_REASONS] = {
    "NULL",
    "bad weapon ammo type",
    "bad weapon fire delay",
    "bad weapon scope mag",
    "bad weapon attribs",
    "bad ammo clip size",
    "player killing",
    "player being dead too long",
    "bad color map CRC",
    "bad height map CRC",
    "bad character map CRC",
    "bad detail color map CRC",
    "bad detail height map CRC",
    "bad water map CRC",
    "bad sky map CRC",
    "bad skygrad CRC",
    "attrib request not received",
    "attrib received doesnt match servers",
    "bad move Z",
    "bad move XY",
    "bad ammo CRC",
    "bad weapon CRC",
    "bad Z Prolonged flight",
    "bad Z Prolonged paraglide",
    "timestamp request not received",
    "timestamp error",
};

// Null for an index out of range as well as for a free slot, so callers need one test.
ClientSlot* slotAt(int32_t index)
{
    if (index < 0 || index >= SERVER_MAX_CLIENTS || !server_Slots[index].inUse)
        return nullptr;
    return &server_Slots[index];
}

// Gives 0 when the transport cannot supply the address.
uint32_t addressOf(const ClientSlot* s)
{
    uint32_t address = 0;
    uint16_t port = 0;
    if (net_GetPlayerIPAddressAndPort(s->netId, &address, &port) != 0)
        return 0;
    return address;
}

// The C runtime's 24-character date without its trailing newline.
std::string dateText(std::time_t t)
{
    // Stays an empty string if localtime fails, since the buffer starts zeroed.
    char buf[32] = {};
    if (const std::tm* tm = std::localtime(&t))
        std::strftime(buf, sizeof buf, "%a %b %d %H:%M:%S %Y", tm);
    // ctime pads the day with a blank, not a zero.
    if (buf[8] == '0')
        buf[8] = ' ';
    return buf;
}

// The first part is the low byte, matching parseAddress: 0x0100007F prints as 127.0.0.1.
std::string dotted(uint32_t a)
{
    char buf[20];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", a & 255u, (a >> 8) & 255u, (a >> 16) & 255u, a >> 24);
    return buf;
}

// Message 42; the slot is marked so that it leaves once the message is through.
void sendKick(ClientSlot* s)
{
    SmKick m{};
    m.one = 1;
    server_SetFilter(SEND_TARGET, s);
    server_SendMsg(SmKick::kType, 1, -1, server_SendBuf, gmsg_Write(server_SendBuf, SERVER_SEND_BUFFER, m));
    // The wait starts at the first kick alone; kicking an already marked client again does not
    // extend its grace period.
    if (!s->checks.kicked)
        s->checks.kickFrames = 0;
    s->checks.kicked = 1;
}

void nameLine(const char* key, const char* name)
{
    char line[160];
    std::snprintf(line, sizeof line, "%s %s", text_GetLocalized("Server", key), name);
    msg_AddLine(line, kServerLineColour);
}

// The connection types for which server_BanClient accepts a ban, as bans are stored by IP address.
bool tcpip() { return net_ConnectionType == 1 || net_ConnectionType == 2 || net_ConnectionType == 4; }

// A dotted address cut at its first three dots, each part a decimal number, the first
// part in the low byte.
uint32_t parseAddress(const char* text)
{
    uint32_t a = 0;
    const char* p = text;
    for (int32_t part = 0; part < 4; ++part) {
        const uint32_t v = static_cast<uint32_t>(std::strtoul(p, nullptr, 10)) & 255u;
        a |= v << (8 * part);
        const char* dot = std::strchr(p, '.');
        if (!dot)
            break;
        p = dot + 1;
    }
    return a;
}

} // namespace

const char* server_PuntReasonText(int32_t reason)
{
    return reason >= 0 && reason < PUNT_REASONS ? kReasons[reason] : kReasons[0];
}

// Entry 0 is the newest. The pointer leads into the ring, so the next recorded punt shifts other
// data under it.
const PuntEntry* server_PuntAt(int32_t n) { return n >= 0 && n < s_ringCount ? &s_ring[n] : nullptr; }
const PuntEntry* server_LastPunt() { return &s_last; }
int32_t server_PuntCount(int32_t reason) { return reason == 9 ? s_heightPunts : reason == 10 ? s_charPunts : 0; }

// Also forgets the dropped transport ids, so server_WasDropped answers 0 for earlier clients. The
// two map counters keep their values.
void server_ClearPunts()
{
    std::memset(s_ring, 0, sizeof s_ring);
    s_ringCount = 0;
    s_last = PuntEntry{};
    std::memset(s_dropped, 0, sizeof s_dropped);
}

// Must run while the slot is still in use: name and address are copied from it, and a free slot
// records nothing.
void server_PuntPlayer(int32_t slotIndex, int32_t reason, uint32_t first, uint32_t second)
{
    const ClientSlot* s = slotAt(slotIndex);
    if (!s)
        return;
    PuntEntry e{};
    e.reason = static_cast<uint8_t>(reason);
    e.time = static_cast<uint32_t>(std::time(nullptr));
    str_CopyN(e.name, s->name, sizeof e.name);
    e.address = addressOf(s);
    e.first = first;
    e.second = second;
    str_CopyN(e.mission, game_StartSettings.missionName, sizeof e.mission);
    // The text set here appears as the file name in the punt log; for other reasons it stays
    // empty.
    if (reason == 9) {
        ++s_heightPunts;
        str_CopyN(e.text, "Elev", sizeof e.text);
    } else if (reason == 10) {
        ++s_charPunts;
        str_CopyN(e.text, "Detail", sizeof e.text);
    }
    // Everything moves down one place to free entry 0, and once the ring is full the oldest entry
    // falls off the end.
    if (reason != 7) {
        std::memmove(&s_ring[1], &s_ring[0], sizeof(PuntEntry) * (PUNT_RING - 1));
        s_ring[0] = e;
        if (s_ringCount < PUNT_RING)
            ++s_ringCount;
    }
    s_last = e;
}

void server_PrintCounters()
{
    char line[96];
    // Positions 2 and 3 carry live counts; the others are printed as fixed zeros.
    std::snprintf(line, sizeof line, "1:%i 2:%i 3:%i 4:%i 5:%i 6:%i 7:%i 8:%i", 0, s_heightPunts, s_charPunts, 0, 0, 0,
                  0, 0);
    msg_AddLine(line, kServerLineColour);
}

// Sends the message and marks the slot, nothing more; the connection ends later in
// server_DropKicked.
void server_KickClient(int32_t slotIndex)
{
    ClientSlot* s = slotAt(slotIndex);
    if (!net_OwnsSimulation || !s)
        return;
    sendKick(s);
    nameLine("STRSRV20", s->name);
}

void server_DropKicked()
{
    for (ClientSlot& s : server_Slots) {
        if (!s.inUse || !s.checks.kicked || s.local)
            continue;
        // The text keeps a kicked peer connected; it may go on sending. It leaves once
        // the kick is acknowledged, or when it never acknowledges.
        bool pending = false;
        for (const NetMsgEntry& e : s.queue.entries)
            if (e.inUse && e.type == SmKick::kType)
                pending = true;
        // The frame count rises only while the kick is still queued, so an unanswered kick is
        // allowed KICK_GRACE_FRAMES calls and the client is dropped on the next one.
        if (!pending || ++s.checks.kickFrames > KICK_GRACE_FRAMES) {
            // The id is saved and handed to the transport before server_DropClient gets the slot.
            s_dropped[s_droppedNext++ & 31] = s.netId;
            net_DropPlayer(s.netId); // the transport forgets the peer, so it cannot go on sending
            server_DropClient(&s);
        }
    }
}

// Zero marks an empty entry, so a netId of 0 never matches.
int32_t server_WasDropped(uint32_t netId)
{
    for (uint32_t id : s_dropped)
        if (id && id == netId)
            return 1;
    return 0;
}

// A full list loses its oldest ban to make room. The dirty flag is left alone; a caller that wants
// the ban saved sets it, as server_BanClient does.
void server_AddBan(uint32_t address, const char* name)
{
    BanList& b = server_Bans;
    if (b.count >= BAN_MAX) {
        std::memmove(&b.entry[0], &b.entry[1], sizeof(BanEntry) * (BAN_MAX - 1));
        b.count = BAN_MAX - 1;
    }
    BanEntry& e = b.entry[b.count++];
    e.address = address;
    str_CopyN(e.name, name ? name : "?", sizeof e.name);
}

void server_BanClient(int32_t slotIndex)
{
    ClientSlot* s = slotAt(slotIndex);
    if (!net_OwnsSimulation || !tcpip() || !s || s->local)
        return;
    server_AddBan(addressOf(s), s->name);
    sendKick(s);
    nameLine("STRSRV18", s->name);
    server_Bans.dirty = 1;
}

// Either the address or the exact name is enough. "?" stands for an unknown name and is not
// compared, otherwise a player called "?" would match every nameless ban.
int32_t server_IsBanned(uint32_t address, const char* name)
{
    for (int32_t i = 0; i < server_Bans.count; ++i) {
        const BanEntry& e = server_Bans.entry[i];
        if (e.address == address || (name && std::strcmp(e.name, name) == 0 && std::strcmp(e.name, "?") != 0))
            return 1;
    }
    return 0;
}

// Called by def_ReadPlainFile for the lines of the ban file; skipped lines return 0 just like
// stored ones.
int32_t server_LoadBanLine(DefTokens* tokens, int32_t)
{
    if (!tokens || tokens->count == 0 || !tokens->token[0][0])
        return 0;
    // Lines past the list's room are ignored: the oldest bans of the file stay.
    if (server_Bans.count >= BAN_MAX)
        return 0;
    // A name too long for the entry becomes "?" instead of being cut, which leaves that ban to
    // match by address alone.
    const char* name = tokens->count < 2 || std::strlen(tokens->token[1]) >= BAN_NAME ? "?" : tokens->token[1];
    BanEntry& e = server_Bans.entry[server_Bans.count++];
    e.address = parseAddress(tokens->token[0]);
    str_CopyN(e.name, name, sizeof e.name);
    return 0;
}

void server_LoadBanList()
{
    // Every hosted game reads the list again: bans not yet saved would be lost.
    server_SaveBanList();
    server_Bans.count = 0;
    server_Bans.dirty = 0;
    // On a failed read the list ends up empty, even if some lines had already been stored.
    if (def_ReadPlainFile(kBanFile, server_LoadBanLine) != 0)
        server_Bans.count = 0;
}

// An empty or unchanged list leaves the file untouched. The dirty flag is cleared only after a
// successful write, so a failed one is tried again at the next call.
void server_SaveBanList()
{
    const BanList& b = server_Bans;
    if (b.count == 0 || !b.dirty)
        return;
    std::string s;
    for (int32_t i = 0; i < b.count; ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "%20s   \"%s\"\n", dotted(b.entry[i].address).c_str(), b.entry[i].name);
        s += line;
    }
    if (plat_WriteFileReplace(kBanFile, s.data(), static_cast<uint32_t>(s.size()), 0644) == 0)
        server_Bans.dirty = 0;
}

// Writes the ring newest first and returns 0, or -1 if the write fails. An empty ring still
// replaces the log, with an empty file.
int32_t server_WritePuntLog()
{
    std::string s;
    for (int32_t i = 0; i < s_ringCount; ++i) {
        const PuntEntry& e = s_ring[i];
        if (e.reason == 0)
            continue;
        char line[400];
        const std::string ip = dotted(e.address);
        std::snprintf(line, sizeof line, "Player %s(%s) was punted from mission %s for %s on %s\n", e.name, ip.c_str(),
                      e.mission, server_PuntReasonText(e.reason), dateText(static_cast<std::time_t>(e.time)).c_str());
        s += line;
        std::snprintf(line, sizeof line, "Player CRC = %X, Server CRC = %X, Filename = %s\n\n", e.first, e.second,
                      e.text);
        s += line;
    }
    // A new file replaces the old one whole: a crash while writing keeps the last log.
    return plat_WriteFileReplace(kPuntLog, s.data(), static_cast<uint32_t>(s.size()), 0644) == 0 ? 0 : -1;
}

// Appends one line at once, independent of the ring, and only when server_PuntFileOn is set.
// Without a slot the line leaves out number and name; slot 3 prints as 03.
void server_PuntRecord(ClientSlot* slot, const char* code, const char* text)
{
    if (!server_PuntFileOn)
        return;
    const std::string date = dateText(std::time(nullptr));
    char line[256];
    if (slot)
        std::snprintf(line, sizeof line, "%s : %2.2ld : \"%s\" : %s : %s", date.c_str(), static_cast<long>(slot->index),
                      slot->name, code ? code : "", text ? text : "");
    else
        std::snprintf(line, sizeof line, "%s : %s : %s", date.c_str(), code ? code : "", text ? text : "");
    log_AppendLine(kPuntText, line);
}

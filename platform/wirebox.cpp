/*
 * Puts a flat, C-style session interface on top of one wlink connection held in s_box. Calls go in
 * order: wirebox_Init starts the network, wirebox_InitTCPIP opens the link, then sessions are
 * searched, joined or hosted, and players are made. wirebox_GetMessage and wirebox_GameCycleNotify
 * poll the link, the former also handing out data and system messages. Ports are only stored when
 * set and take effect when the link is next opened. The wirebox_ClearBaffle setters just record
 * values for wirebox_Protection.
 */
#include "platform/wirebox.h"

#include <cstring>

#include "platform/net.h"
#include "platform/wirelink.h"

namespace {

using Link = std::unique_ptr<WlinkLink, void (*)(WlinkLink*)>;

// State shared by the calls below, in the single instance s_box. link stays null until
// wirebox_InitTCPIP succeeds. The port settings outlive a link and apply to the next one, until
// wirebox_Close resets them.
struct Box {
    bool started = false;
    Link link{nullptr, nullptr};
    uint16_t localPort = 0;
    uint16_t gamePort = 17479;
    bool dynamicPorts = true;
    uint32_t compression = 0;
    char appIdText[64] = {};
    uint32_t unknownAtHost = 0;
    // Landing place for one payload, so that its length can be compared with the caller's buffer
    // before anything is copied there.
    uint8_t recv[WLINK_PAYLOAD_MAX];
};
Box s_box;

// Writes an 8-byte system message: the type in bytes 0 and 1, two zero bytes, then the player id
// in bytes 4 to 7, low byte first whatever the machine's own order. Player 0x01020304 becomes 04
// 03 02 01.
void putSystem(uint8_t* out, uint16_t type, uint32_t player)
{
    out[0] = static_cast<uint8_t>(type);
    out[1] = static_cast<uint8_t>(type >> 8);
    out[2] = out[3] = 0;
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<uint8_t>(player >> (8 * i));
}

// Adapter between wlink's search and the caller's callback, which travels as ctx itself. The
// descriptor lives on this stack frame, so a callback must copy what it wants to keep.
void found(const WlinkSessionInfo& s, void* ctx)
{
    auto cb = reinterpret_cast<WireboxEnumCallback>(ctx);
    WireboxSessionDesc d{};
    d.size = WIREBOX_DESC_SIZE;
    d.flags = s.flags;
    d.maxPlayers = s.maxPlayers;
    d.curPlayers = s.curPlayers;
    // Copying one byte less than the field leaves the zero from d{} as the terminator.
    std::memcpy(d.name, s.name, sizeof d.name - 1);
    std::memcpy(d.sessionId, s.sessionId, 16);
    std::memcpy(d.appId, s.appId, 16);
    std::memcpy(d.user, s.user, sizeof d.user);
    cb(&d);
}

// A bounded copy of a descriptor's text field (it may lack its terminator).
void fieldText(char* out, size_t size, const char* field, size_t fieldSize)
{
    const size_t n = strnlen(field, fieldSize);
    // Keeps one byte for the terminator, so size must be at least 1. With size 4, "abcdef" becomes
    // "abc".
    const size_t m = n < size - 1 ? n : size - 1;
    std::memcpy(out, field, m);
    out[m] = 0;
}

} // namespace

// Repeated calls succeed without starting the network again. They are not counted, so a single
// wirebox_Close undoes them all.
int32_t wirebox_Init()
{
    if (s_box.started)
        return WIREBOX_OK;
    if (pnet_Startup() != 0)
        return WIREBOX_FAIL;
    s_box.started = true;
    return WIREBOX_OK;
}

int32_t wirebox_Close()
{
    if (!s_box.started)
        return WIREBOX_OK;
    // The link must go while the network layer is still up, hence before pnet_Cleanup.
    s_box.link.reset();
    pnet_Cleanup();
    // The next start begins from the defaults.
    s_box.localPort = 0;
    s_box.gamePort = 17479;
    s_box.dynamicPorts = true;
    s_box.compression = 0;
    s_box.started = false;
    return WIREBOX_OK;
}

void wirebox_SetSearchAddress(const char* text) { wlink_SetSearchAddress(text); }

int32_t wirebox_InitTCPIP(const char* address)
{
    if (!s_box.started || !address)
        return WIREBOX_FAIL;
    uint32_t target = 0;
    // The broadcast address is not looked up as a host; wlink_SearchAddress supplies the target in
    // its place. If either way fails, the function returns before touching the link that is
    // already open.
    const bool ok = std::strcmp(address, "255.255.255.255") == 0 ? wlink_SearchAddress(&target)
                                                                 : pnet_LookupHost(address, &target) == 0;
    if (!ok)
        return WIREBOX_FAIL;
    // The old link is let go before the new one opens. Assignment alone would open the new one
    // first, while the old one still held the same fixed local port.
    s_box.link.reset();
    // Port 0 leaves the choice of a free local port to the system; localPort counts only when
    // dynamic ports are off.
    s_box.link = wlink_Open(s_box.dynamicPorts ? 0 : s_box.localPort, target, s_box.gamePort);
    return s_box.link ? WIREBOX_OK : WIREBOX_FAIL;
}

int32_t wirebox_CloseTCPIP()
{
    // The session is closed first, while there is still a link to do it on.
    if (s_box.link)
        wlink_CloseSession(s_box.link.get());
    s_box.link.reset();
    return WIREBOX_OK;
}

int32_t wirebox_EnumSessions(const WireboxSessionDesc* desc, uint32_t, WireboxEnumCallback callback, uint32_t, uint32_t)
{
    if (!s_box.link || !desc)
        return WIREBOX_FAIL;
    // With no callback the search still runs but reports to nobody. Of the descriptor only the
    // application id is used.
    wlink_Enumerate(s_box.link.get(), desc->appId, callback ? found : nullptr, reinterpret_cast<void*>(callback));
    return WIREBOX_OK;
}

int32_t wirebox_StopEnumSessions()
{
    wlink_StopEnumerate(s_box.link.get());
    return WIREBOX_OK;
}

int32_t wirebox_JoinSession(const WireboxSessionDesc* desc)
{
    if (!s_box.link || !desc)
        return WIREBOX_FAIL;
    char password[WLINK_PASSWORD_MAX + 1];
    fieldText(password, sizeof password, desc->password, sizeof desc->password);
    // wlink's result is handed back unchanged here, as in wirebox_HostSession.
    const int32_t r = wlink_Join(s_box.link.get(), desc->sessionId, desc->appId, password);
    std::memset(password, 0, sizeof password);
    return r;
}

int32_t wirebox_HostSession(const WireboxSessionDesc* desc)
{
    if (!s_box.link || !desc)
        return WIREBOX_FAIL;
    char name[WLINK_NAME_MAX + 1], password[WLINK_PASSWORD_MAX + 1];
    fieldText(name, sizeof name, desc->name, sizeof desc->name);
    fieldText(password, sizeof password, desc->password, sizeof desc->password);
    // p.name and p.password point at the local buffers above, so they hold good only for the
    // length of the wlink_Host call.
    WlinkHostParams p{};
    p.appId = desc->appId;
    p.name = name;
    p.password = password;
    p.maxPlayers = desc->maxPlayers;
    p.flags = desc->flags;
    std::memcpy(p.user, desc->user, sizeof p.user);
    const int32_t r = wlink_Host(s_box.link.get(), p);
    std::memset(password, 0, sizeof password);
    return r;
}

int32_t wirebox_CloseSession()
{
    if (s_box.link)
        wlink_CloseSession(s_box.link.get());
    return WIREBOX_OK;
}

int32_t wirebox_CreatePlayer(uint32_t* id, const WireboxPlayer* player, uint32_t server)
{
    if (!s_box.link || !player)
        return WIREBOX_FAIL;
    char name[WLINK_NAME_MAX + 1];
    fieldText(name, sizeof name, player->name, sizeof player->name);
    if (player->size > WLINK_DATA_MAX)
        return WIREBOX_FAIL;
    uint32_t made = 0;
    // Asking for a server player on a link that is not hosting leaves made at 0, which counts as
    // failure, just as when wlink makes no player.
    if (server)
        made = wlink_IsHost(s_box.link.get())
            ? wlink_CreateHostPlayer(s_box.link.get(), name, player->data, player->size)
            : 0;
    else
        made = wlink_CreatePlayer(s_box.link.get(), name, player->data, player->size, WLINK_JOIN_MS);
    if (!made)
        return WIREBOX_FAIL;
    if (id)
        *id = made;
    return WIREBOX_OK;
}

int32_t wirebox_DestroyPlayer(uint32_t)
{
    // A client's player goes with its session; the host's with the session it closes.
    return WIREBOX_OK;
}

int32_t wirebox_DropPlayer(uint32_t id)
{
    if (!s_box.link)
        return WIREBOX_FAIL;
    const int32_t r = wlink_DropPlayer(s_box.link.get(), id);
    // Keeps an unknown player apart from other failures; anything else that is not WLINK_OK
    // becomes WIREBOX_FAIL.
    return r == WLINK_OK ? WIREBOX_OK : r == WLINK_NO_PLAYER ? WIREBOX_NO_PLAYER : WIREBOX_FAIL;
}

// Hands out one message per call. On entry *size is the room in buffer, on success the length
// written. WIREBOX_FAIL is also the answer when nothing is waiting, so callers can loop until they
// get it.
int32_t wirebox_GetMessage(void* buffer, uint32_t* size, uint32_t* sender)
{
    if (!s_box.link || !buffer || !size || !sender)
        return WIREBOX_FAIL;
    WlinkLink* link = s_box.link.get();
    // The link is polled only once its waiting events are used up.
    if (!wlink_Waiting(link))
        wlink_Poll(link);
    WlinkEvent kind;
    uint32_t from = 0, player = 0, len = sizeof s_box.recv;
    while (wlink_Next(link, &kind, &from, &player, s_box.recv, &len)) {
        // Events other than data become 8-byte system messages with sender 0, which is how a
        // caller tells them from player data.
        if (kind != WlinkEvent::data) {
            if (*size < 8)
                return WIREBOX_FAIL;
            putSystem(static_cast<uint8_t*>(buffer),
                      kind == WlinkEvent::joined     ? WIREBOX_SYS_JOINED
                          : kind == WlinkEvent::left ? WIREBOX_SYS_LEFT
                                                     : WIREBOX_SYS_SERVER_GONE,
                      player);
            *size = 8;
            *sender = 0;
            return WIREBOX_OK;
        }
        if (len <= *size && len <= sizeof s_box.recv) {
            std::memcpy(buffer, s_box.recv, len);
            *size = len;
            *sender = from; // never 0: ids start above it
            return WIREBOX_OK;
        }
        // wlink_Next changed len to the datagram's length, so the full capacity is restored before
        // the next try. With *size 100, a 200-byte datagram is passed over and a 60-byte one
        // behind it is returned.
        len = sizeof s_box.recv; // too long for the caller: dropped
    }
    return WIREBOX_FAIL;
}

int32_t wirebox_SendToServer(const void* data, uint32_t size)
{
    // Target 0 addresses the server.
    return s_box.link ? wlink_Send(s_box.link.get(), 0, data, size, false) : WIREBOX_FAIL;
}

int32_t wirebox_SendToClient(const void* data, uint32_t size, uint32_t playerId)
{
    // Id 0 is refused because wlink_Send would take it for the server, and only a host may send to
    // a client.
    if (!s_box.link || !playerId || !wlink_IsHost(s_box.link.get()))
        return WIREBOX_FAIL;
    return wlink_Send(s_box.link.get(), playerId, data, size, false);
}

int32_t wirebox_GetPlayerName(uint32_t playerId, WireboxPlayer* player)
{
    if (!s_box.link || !player)
        return WIREBOX_FAIL;
    // Filled in a local copy first, so the caller's structure stays untouched when the lookup
    // fails.
    WireboxPlayer p{};
    const int32_t r = wlink_PlayerInfo(s_box.link.get(), playerId, p.name, sizeof p.name, &p.data, &p.size);
    if (r != WLINK_OK)
        return r;
    *player = p;
    return WIREBOX_OK;
}

int32_t wirebox_GetServerId(uint32_t* serverId)
{
    const uint32_t id = wlink_ServerId(s_box.link.get());
    if (!id || !serverId)
        return WIREBOX_FAIL;
    *serverId = id;
    return WIREBOX_OK;
}

int32_t wirebox_CancelJoin()
{
    wlink_CancelJoin(s_box.link.get());
    return WIREBOX_OK;
}

int32_t wirebox_SetPorts(uint32_t localPort, uint32_t gamePort)
{
    // Checked before narrowing: 70000 would otherwise turn into port 4464. A gamePort of 0 selects
    // the default, 17479. A link already open keeps the ports it was opened with.
    if (localPort > 0xFFFF || gamePort > 0xFFFF)
        return WIREBOX_FAIL;
    s_box.localPort = static_cast<uint16_t>(localPort);
    s_box.gamePort = gamePort ? static_cast<uint16_t>(gamePort) : 17479;
    return WIREBOX_OK;
}

int32_t wirebox_SetDynamicPortUsage(uint32_t flag)
{
    s_box.dynamicPorts = flag != 0;
    return WIREBOX_OK;
}

int32_t wirebox_GetRecvPort(uint32_t* port)
{
    if (!s_box.link || !port)
        return WIREBOX_FAIL;
    *port = wlink_LocalPort(s_box.link.get());
    // Port 0 means the link has none to report, so the call fails even though 0 has been written.
    return *port ? WIREBOX_OK : WIREBOX_FAIL;
}

int32_t wirebox_EnableServerCompression(uint32_t flag)
{
    // Game datagrams are small and go as they are; the flag is only kept.
    s_box.compression = flag;
    return WIREBOX_OK;
}

int32_t wirebox_GetPlayerIPAddress(uint32_t playerId, uint32_t* address)
{
    return wlink_PlayerAddress(s_box.link.get(), playerId, address, nullptr);
}

int32_t wirebox_GetPlayerIPAddressAndPortNumber(uint32_t playerId, uint32_t* address, uint16_t* port)
{
    return wlink_PlayerAddress(s_box.link.get(), playerId, address, port);
}

int32_t wirebox_SendPacket(const void* data, uint32_t size, uint32_t address, uint32_t port)
{
    // The range is tested here because the port is narrowed to 16 bits in the call below.
    if (!s_box.link || port > 0xFFFF)
        return WIREBOX_FAIL;
    return wlink_SendRaw(s_box.link.get(), data, size, address, static_cast<uint16_t>(port));
}

int32_t wirebox_GameCycleNotify()
{
    // Lets the link do its work in cycles where no message is fetched; without a link it does
    // nothing and still succeeds.
    if (s_box.link)
        wlink_Poll(s_box.link.get());
    return WIREBOX_OK;
}

int32_t wirebox_SetOnlineAppIDString(const char* text)
{
    // Clearing the whole array first guarantees a terminator: strncpy writes at most 63 of the 64
    // bytes. Null text leaves the string empty.
    std::memset(s_box.appIdText, 0, sizeof s_box.appIdText);
    if (text)
        std::strncpy(s_box.appIdText, text, sizeof s_box.appIdText - 1);
    return WIREBOX_OK;
}

// The service's packet protection is kept as set. Our link does not scramble with it: the
// keys are public (the server's travels in the lobby report), so it would hide nothing.
namespace {
WireboxProtection s_protection;
}
void wirebox_ClearBaffleSetSkyloomInfo(uint32_t address, uint32_t number)
{
    s_protection.serviceAddress = address;
    s_protection.servicePort = number;
}
void wirebox_ClearBaffleSetGameServerInfo(uint32_t address, uint32_t number)
{
    s_protection.serverAddress = address;
    s_protection.serverPort = number;
}
void wirebox_ClearBaffleSetSkyloomBaffleKey(uint32_t number) { s_protection.serviceKey = number; }
void wirebox_ClearBaffleClientEnabled(uint32_t flag) { s_protection.clientOn = flag ? 1 : 0; }
void wirebox_ClearBaffleSetGameServerBaffleKey(uint32_t number) { s_protection.serverKey = number; }
void wirebox_ClearBaffleServerEnabled(uint32_t flag) { s_protection.serverOn = flag ? 1 : 0; }
// Returns the live record and not a copy, so later setter calls show through a reference the
// caller has kept.
const WireboxProtection& wirebox_Protection() { return s_protection; }

uint32_t wirebox_ServerGetUnknownPacketTypeCount()
{
    // Both getters read the same wlink counter, and the link's role decides which one reports it;
    // the other returns 0.
    return wlink_IsHost(s_box.link.get()) ? wlink_UnknownCount(s_box.link.get()) : 0;
}

uint32_t wirebox_ClientGetUnknownPacketTypeCount()
{
    return s_box.link && !wlink_IsHost(s_box.link.get()) ? wlink_UnknownCount(s_box.link.get()) : 0;
}

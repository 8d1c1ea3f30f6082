/*
 * Offers sessions, players and messages on top of one wirelink connection, translating its result
 * codes and events into the PDPLAY forms. All state sits in s_play. pdplay_Create starts the
 * network, pdplay_InitializeConnection then opens the link, and searching, joining, hosting and
 * messaging work through that link until pdplay_Release drops it. Incoming traffic is pumped by
 * pdplay_GetMessageCount and handed out one message at a time by pdplay_Receive.
 */
#include "platform/dplay.h"

#include <cstdio>
#include <cstring>

#include "platform/net.h"
#include "platform/wirelink.h"

namespace {

using Link = std::unique_ptr<WlinkLink, void (*)(WlinkLink*)>;

struct Play {
    bool created = false;
    // Starts empty with a null deleter; the real deleter arrives with the value wlink_Open
    // returns. An empty pointer never calls its deleter.
    Link link{nullptr, nullptr};
    char lastText[160] = {};
    // Payloads are received at offset 12, which leaves room in front for a system message's three
    // 32-bit header fields.
    uint8_t recv[WLINK_PAYLOAD_MAX + 12];
    // Id of the player made by pdplay_CreatePlayer, 0 when there is none.
    uint32_t ownId = 0;
    uint16_t lanPort = PDPLAY_IPX_PORT;
};
Play s_play;

void setText(const char* text) { std::snprintf(s_play.lastText, sizeof s_play.lastText, "%s", text); }

// Codes without a counterpart here end as PDPLAY_ERR_GENERIC.
int32_t mapLink(int32_t r)
{
    switch (r) {
    case WLINK_OK:
        return PDPLAY_OK;
    case WLINK_CONNECTING:
        return PDPLAY_ERR_CONNECTING;
    case WLINK_BAD_PASSWORD:
        return PDPLAY_ERR_INVALIDPASSWORD;
    case WLINK_FULL:
        return PDPLAY_ERR_NONEWPLAYERS;
    case WLINK_BUSY:
        return PDPLAY_ERR_BUSY;
    default:
        return PDPLAY_ERR_GENERIC;
    }
}

// Carries the caller's callback and context through wirelink's single pointer. It lives on the
// stack of pdplay_EnumSessions, so it is valid only during that call.
struct EnumCtx {
    void (*found)(const PdplaySession*, void*);
    void* ctx;
};
void onFound(const WlinkSessionInfo& s, void* p)
{
    auto* e = static_cast<EnumCtx*>(p);
    PdplaySession d{};
    std::memcpy(d.instance, s.sessionId, 16);
    std::memcpy(d.appId, s.appId, 16);
    // Only the bit of value 8 is looked at: flags 9 gives 1, flags 7 gives 0.
    d.passwordRequired = (s.flags & 8) ? 1 : 0;
    d.curPlayers = s.curPlayers;
    d.maxPlayers = s.maxPlayers;
    std::memcpy(d.user, s.user, sizeof d.user);
    // Copies at most 127 characters; d was zeroed, so the last byte stays 0 and the name is always
    // terminated.
    std::memcpy(d.name, s.name, sizeof d.name - 1);
    e->found(&d, e->ctx);
}

void putU32(uint8_t* p, uint32_t v)
{
    // Writes the low byte first whatever the host's byte order: 0x0005 becomes 05 00 00 00.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

int32_t pdplay_Create()
{
    // A repeated call succeeds without starting the network again, which keeps one pnet_Startup
    // matched by the one pnet_Cleanup in pdplay_Release.
    if (s_play.created)
        return PDPLAY_OK;
    if (pnet_Startup() != 0) {
        setText("The network could not be started.");
        return PDPLAY_ERR_GENERIC;
    }
    s_play.created = true;
    return PDPLAY_OK;
}

void pdplay_Release()
{
    if (!s_play.created)
        return;
    // The link is destroyed before the network under it is shut down. The LAN port and the last
    // text survive a release.
    s_play.link.reset();
    s_play.ownId = 0;
    pnet_Cleanup();
    s_play.created = false;
}

int32_t pdplay_InitializeConnection(PdplayProvider provider, const char* address)
{
    if (!s_play.created)
        return PDPLAY_ERR_GENERIC;
    uint32_t target = 0;
    uint16_t port = s_play.lanPort;
    switch (provider) {
    case PdplayProvider::modem:
        setText("No modem link is available on this system: use the LAN or TCP/IP.");
        return PDPLAY_ERR_UNAVAILABLE;
    case PdplayProvider::serial:
        setText("No serial cable link is available on this system: use the LAN or TCP/IP.");
        return PDPLAY_ERR_UNAVAILABLE;
    case PdplayProvider::ipx:
        if (!wlink_SearchAddress(&target)) {
            setText("The LAN search address cannot be resolved.");
            return PDPLAY_ERR_GENERIC;
        }
        break;
    case PdplayProvider::tcpip:
        port = 17479;
        // The two lookups report success in opposite ways, true from wlink_SearchAddress and 0
        // from pnet_LookupHost, so each arm is turned into "failed" before the test.
        if (!address ||
            (std::strcmp(address, "255.255.255.255") == 0 ? !wlink_SearchAddress(&target)
                                                          : pnet_LookupHost(address, &target) != 0)) {
            setText("The address cannot be resolved.");
            return PDPLAY_ERR_GENERIC;
        }
        break;
    }
    // The old link is destroyed first; assignment alone would open the new one while the old still
    // existed. If opening then fails, no link remains, whereas the earlier error returns leave the
    // old link in place.
    s_play.link.reset();
    s_play.link = wlink_Open(0, target, port);
    if (!s_play.link) {
        setText("No network socket can be opened.");
        return PDPLAY_ERR_GENERIC;
    }
    return PDPLAY_OK;
}

// Port 0 restores the default. An open link is unaffected; the value is read at the next
// pdplay_InitializeConnection.
void pdplay_SetLanPort(uint16_t port) { s_play.lanPort = port ? port : static_cast<uint16_t>(PDPLAY_IPX_PORT); }

const char* pdplay_LastText() { return s_play.lastText; }

int32_t pdplay_EnumSessions(const uint8_t* appId, void (*found)(const PdplaySession*, void*), void* ctx)
{
    if (!s_play.link)
        return PDPLAY_ERR_NOCONNECTION;
    EnumCtx e{found, ctx};
    // Without a callback the search is still made, but nothing is delivered and no end mark is
    // sent.
    wlink_Enumerate(s_play.link.get(), appId, found ? onFound : nullptr, &e);
    if (found)
        found(nullptr, ctx);
    return PDPLAY_OK;
}

void pdplay_StopEnumSessions() { wlink_StopEnumerate(s_play.link.get()); }

int32_t pdplay_Join(const uint8_t* instance, const uint8_t* appId, const char* password)
{
    if (!s_play.link)
        return PDPLAY_ERR_NOCONNECTION;
    return mapLink(wlink_Join(s_play.link.get(), instance, appId, password));
}

int32_t pdplay_Host(const uint8_t* appId, const char* name, const char* password, uint32_t maxPlayers,
                    const uint32_t user[4])
{
    if (!s_play.link)
        return PDPLAY_ERR_NOCONNECTION;
    // Zeroed, so the session's user values are 0 when the caller passes none.
    WlinkHostParams p{};
    p.appId = appId;
    p.name = name;
    p.password = password;
    p.maxPlayers = maxPlayers;
    if (user)
        std::memcpy(p.user, user, sizeof p.user);
    return mapLink(wlink_Host(s_play.link.get(), p));
}

int32_t pdplay_Close()
{
    // Ends the session but keeps the link, so another search, join or host needs no new
    // connection. Without a link this still succeeds.
    if (s_play.link)
        wlink_CloseSession(s_play.link.get());
    s_play.ownId = 0;
    return PDPLAY_OK;
}

int32_t pdplay_CreatePlayer(uint32_t* id, const char* name, const void* data, uint32_t size, bool server)
{
    if (!s_play.link)
        return PDPLAY_ERR_NOCONNECTION;
    const bool host = wlink_IsHost(s_play.link.get());
    // The server flag must agree with the link's role: true only while hosting, false only
    // otherwise.
    if (server != host)
        return PDPLAY_ERR_ACCESSDENIED;
    const uint32_t made = host ? wlink_CreateHostPlayer(s_play.link.get(), name, data, size)
                               : wlink_CreatePlayer(s_play.link.get(), name, data, size, WLINK_JOIN_MS);
    // An id of 0 means that no player was made; ownId and the caller's id then stay unchanged.
    if (!made)
        return PDPLAY_ERR_GENERIC;
    s_play.ownId = made;
    if (id)
        *id = made;
    return PDPLAY_OK;
}

int32_t pdplay_DestroyPlayer(uint32_t id)
{
    if (!s_play.link)
        return PDPLAY_ERR_NOCONNECTION;
    // The host destroying another player sends it away; its own goes with the session.
    if (wlink_IsHost(s_play.link.get()) && id != s_play.ownId)
        return wlink_DropPlayer(s_play.link.get(), id) == WLINK_OK ? PDPLAY_OK : PDPLAY_ERR_GENERIC;
    // For a client, or for the host's own player, nothing is sent and the id is not checked.
    return PDPLAY_OK;
}

uint32_t pdplay_GetMessageCount()
{
    if (!s_play.link)
        return 0;
    // Polling first lets traffic that has just arrived be counted. pdplay_Receive may drop some of
    // the counted messages, so it can report none even after a count above 0.
    wlink_Poll(s_play.link.get());
    return wlink_Waiting(s_play.link.get());
}

int32_t pdplay_Receive(uint32_t* sender, void* buf, uint32_t* size)
{
    if (!s_play.link || !sender || !buf || !size)
        return PDPLAY_ERR_GENERIC;
    WlinkEvent kind;
    uint32_t from = 0, player = 0;
    for (;;) {
        // Set anew on every turn, because wlink_Next replaces it with the length of the message it
        // took.
        uint32_t len = WLINK_PAYLOAD_MAX;
        if (!wlink_Next(s_play.link.get(), &kind, &from, &player, s_play.recv + 12, &len))
            return PDPLAY_ERR_NOMESSAGES;
        if (len > WLINK_PAYLOAD_MAX)
            continue;
        auto* out = static_cast<uint8_t*>(buf);
        if (kind == WlinkEvent::data) {
            if (len > *size)
                continue; // too long for the caller: dropped
            std::memcpy(out, s_play.recv + 12, len);
            *size = len;
            *sender = from;
            return PDPLAY_OK;
        }
        // A player leaving and the host going both read as the player destroyed.
        const uint32_t type =
            kind == WlinkEvent::joined ? PDPLAY_SYS_CREATEPLAYERORGROUP : PDPLAY_SYS_DESTROYPLAYERORGROUP;
        const uint32_t dataLen = kind == WlinkEvent::joined ? len : 0;
        // Header and data must fit together: a join with 20 bytes of data needs 32, so with room
        // for 16 it is dropped and the loop takes the next message. A leaving player needs just
        // 12.
        if (12 + dataLen > *size)
            continue;
        // The fields are written bytewise, so buf needs no particular alignment.
        putU32(out, type);
        putU32(out + 4, player);
        putU32(out + 8, dataLen);
        if (dataLen)
            std::memcpy(out + 12, s_play.recv + 12, dataLen);
        *size = 12 + dataLen;
        *sender = 0;
        return PDPLAY_OK;
    }
}

int32_t pdplay_Send(uint32_t to, bool guaranteed, const void* data, uint32_t size)
{
    if (!s_play.link)
        return PDPLAY_ERR_NOCONNECTION;
    const int32_t r = wlink_Send(s_play.link.get(), to, data, size, guaranteed);
    return r == WLINK_NO_PLAYER ? PDPLAY_ERR_GENERIC : mapLink(r);
}

int32_t pdplay_GetPlayerName(uint32_t id, char* out, uint32_t size)
{
    if (!s_play.link || !out || !size)
        return PDPLAY_ERR_GENERIC;
    return wlink_PlayerInfo(s_play.link.get(), id, out, size, nullptr, nullptr) == WLINK_OK ? PDPLAY_OK
                                                                                            : PDPLAY_ERR_GENERIC;
}

#pragma once
// The UDP session link under both network layers (platform/wirebox, platform/dplay): one
// non-blocking socket a side, a host's peer table keyed by address and port, the join
// handshake (a password is proven by a keyed hash of a fresh host nonce, never sent),
// LAN enumeration, keep-alives and drops, game datagrams (optionally resent until
// acknowledged) and raw datagrams. Everything is polled from the caller's thread.
//
// System events (join, leave, host gone) are made here from what the link saw; nothing
// received from the wire can pose as one.
#include <cstdint>
#include <memory>

enum : int32_t {
    WLINK_NAME_MAX = 127,     // session and player names, without the terminator
    WLINK_PASSWORD_MAX = 63,  // session password
    WLINK_DATA_MAX = 1024,    // player data given at creation
    WLINK_PAYLOAD_MAX = 8192, // one game datagram
    WLINK_PEERS = 32,         // players a host keeps besides its own
    WLINK_QUEUE = 1024,       // received messages waiting to be read
};

// Timings in ms of the held or real tick count.
enum : uint32_t {
    WLINK_RESEND_MS = 250,   // a join, creation or guaranteed datagram not yet answered
    WLINK_JOIN_MS = 5000,    // a join without an answer gives up
    WLINK_PING_MS = 1000,    // a silent side says it is there
    WLINK_TIMEOUT_MS = 10000 // a peer (or the host) not heard for this long is gone
};

// Link results (the numbering the game's transport reads).
enum : int32_t {
    WLINK_OK = 0,
    WLINK_FAIL = 1,
    WLINK_FULL = 5,
    WLINK_CONNECTING = 9,
    WLINK_NO_PLAYER = 11,
    WLINK_BAD_PASSWORD = 15,
    WLINK_BUSY = 16,
};

// What a received message is.
enum class WlinkEvent : uint8_t { data, joined, left, hostGone };

struct WlinkSessionInfo {
    uint8_t sessionId[16];
    uint8_t appId[16];
    uint32_t flags; // bit 3: a password is required
    uint32_t maxPlayers;
    uint32_t curPlayers;
    uint32_t user[4];
    char name[WLINK_NAME_MAX + 1];
};

struct WlinkHostParams {
    const uint8_t* appId; // 16 bytes
    const char* name;
    const char* password; // null or empty: none
    uint32_t maxPlayers;  // the host's own player included
    uint32_t flags;
    uint32_t user[4];
};

struct WlinkLink;

// The LAN search address that stands in for the limited broadcast (which fails on a machine
// without a default route): dotted text or a host name; null or empty restores the default,
// the environment's SWA_LAN_ADDRESS, else 255.255.255.255.
void wlink_SetSearchAddress(const char* text);
// The search address; false when its name cannot be resolved.
bool wlink_SearchAddress(uint32_t* address);

// Opens the link's socket on any address and the port (0 = a free one); broadcast on.
// The search address (first dotted number in the lowest byte) and game port are where
// enumeration and joins are sent. Null when no socket can be had.
std::unique_ptr<WlinkLink, void (*)(WlinkLink*)> wlink_Open(uint16_t localPort, uint32_t searchAddress,
                                                            uint16_t gamePort);
uint16_t wlink_LocalPort(const WlinkLink* link);

// Hosting: the socket is moved to the game port (on any address); a fresh session id is
// drawn. WLINK_OK, or WLINK_FAIL when the port cannot be had (the old socket stays).
int32_t wlink_Host(WlinkLink* link, const WlinkHostParams& params);
// The host's own player (its id is also the server id every joiner is told).
uint32_t wlink_CreateHostPlayer(WlinkLink* link, const char* name, const void* data, uint32_t size);

// Enumeration: sends a request for the application now and then (every call after the
// resend time) and hands each reply, once per session id, to found() on this thread.
void wlink_Enumerate(WlinkLink* link, const uint8_t* appId, void (*found)(const WlinkSessionInfo&, void*), void* ctx);
void wlink_StopEnumerate(WlinkLink* link);

// Joining the session of that id (found by enumeration, else asked of the search address):
// WLINK_CONNECTING while under way (call again), WLINK_OK when admitted, WLINK_BAD_PASSWORD,
// WLINK_FULL, or WLINK_FAIL (no answer in time, or no link). The password may be null.
int32_t wlink_Join(WlinkLink* link, const uint8_t* sessionId, const uint8_t* appId, const char* password);
void wlink_CancelJoin(WlinkLink* link);
// An admitted client's player: sent to the host (resent until acknowledged, waiting at most
// waitMs); its id, or 0 on failure.
uint32_t wlink_CreatePlayer(WlinkLink* link, const char* name, const void* data, uint32_t size, uint32_t waitMs);
// The host's player id as the admission gave it; 0 before.
uint32_t wlink_ServerId(const WlinkLink* link);

// Leaves (a client) or closes (a host, telling every peer) the session.
void wlink_CloseSession(WlinkLink* link);
// The host sends one peer away: it is told the session is closed to it and forgotten, and
// its later datagrams count as unknown. No left event follows (the caller knows).
// WLINK_OK, WLINK_NO_PLAYER for an unknown id, WLINK_FAIL when not hosting.
int32_t wlink_DropPlayer(WlinkLink* link, uint32_t id);

// Reads what waits on the socket and runs the timers (resends, pings, drops).
void wlink_Poll(WlinkLink* link);
// The next received message after a poll: its kind, sender (0 for system events) and
// bytes copied into buf up to size (size is set to the whole length). false when none.
bool wlink_Next(WlinkLink* link, WlinkEvent* kind, uint32_t* sender, uint32_t* player, uint8_t* buf, uint32_t* size);
uint32_t wlink_Waiting(const WlinkLink* link);

// A game datagram to the host (client) or to a peer (host; to 0 = every peer).
// WLINK_OK, WLINK_BUSY when the socket would block, WLINK_NO_PLAYER for an unknown
// peer, WLINK_FAIL otherwise. guaranteed: resent until acknowledged.
int32_t wlink_Send(WlinkLink* link, uint32_t to, const void* data, uint32_t size, bool guaranteed);
// A raw datagram to any address.
int32_t wlink_SendRaw(WlinkLink* link, const void* data, uint32_t size, uint32_t address, uint16_t port);

// A player's name and data as the host holds them; WLINK_NO_PLAYER when none.
int32_t wlink_PlayerInfo(const WlinkLink* link, uint32_t id, char* name, uint32_t nameSize, const void** data,
                         uint32_t* size);
int32_t wlink_PlayerAddress(const WlinkLink* link, uint32_t id, uint32_t* address, uint16_t* port);
bool wlink_IsHost(const WlinkLink* link);
// Datagrams that were not ours, or not from someone we know.
uint32_t wlink_UnknownCount(const WlinkLink* link);

// ---- the datagram reader, bounded by its length (also the fuzz target's entry)
enum class WlinkKind : uint8_t {
    none = 0,
    enumReq = 1,
    enumReply = 2,
    joinReq = 3,
    challenge = 4,
    joinAuth = 5,
    accept = 6,
    refuse = 7,
    create = 8,
    createAck = 9,
    data = 10,
    ack = 11,
    ping = 12,
    leave = 13,
};
struct WlinkPacket {
    WlinkKind kind;
    uint32_t token, value1, value2; // join token; player and server id; refusal code; seq
    uint8_t id1[16], id2[16];       // session id, application id; nonce
    uint8_t mac[32];
    WlinkSessionInfo session;      // enumeration reply
    char name[WLINK_NAME_MAX + 1]; // created player's name
    const uint8_t* bytes;          // player data or game payload, inside the datagram
    uint32_t size;
};
// WlinkKind::none for anything that is not a whole, well-formed datagram of ours.
WlinkKind wlink_Decode(const uint8_t* data, uint32_t length, WlinkPacket* out);

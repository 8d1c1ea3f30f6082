/*
 * Carries a game session over one UDP socket, as host or as client, with the state of both roles
 * in one link object. wlink_Poll drives it: it drains the socket, decodes each datagram, passes it
 * to hostReceive or clientReceive by the hosting flag, then runs the timers, so resends and
 * timeouts stop when nobody polls. A client sends a join request, answers a password challenge if
 * there is one, is accepted and then creates its player; game data flows after that. Guaranteed
 * data stays in pending until it is acknowledged or its tries run out. Events for the game collect
 * in the inbox, which wlink_Next empties.
 */
#include "platform/wirelink.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <sodium.h>
#include <vector>

#include "platform/clock.h"
#include "platform/net.h"

namespace {

constexpr uint32_t kMagic = 0x3158424Du; // "MBX1" little-endian on the wire
constexpr uint32_t kHeader = 8;          // magic, kind, version, two spare bytes
constexpr uint8_t kVersion = 1;
constexpr uint32_t kMaxDatagram = kHeader + 8 + WLINK_PAYLOAD_MAX;
// runTimers counts down before it sends, so a guaranteed message goes out once from wlink_Send and
// up to 39 times more, then is given up without an event to the game.
constexpr int32_t kResendsGuaranteed = 40;
// The host's own player and the peers draw from one counter: a host player created first gets
// 0x100 and the first peer admitted gets 0x101. The range starts above 0 because wlink_Send takes
// id 0 to mean every player.
constexpr uint32_t kFirstPlayerId = 0x100;

// Builds one datagram, header first, with little-endian fields. The puts do not check for room, so
// callers must limit their sizes before writing, as wlink_Send and wlink_CreatePlayer do.
struct Writer {
    uint8_t buf[kHeader + 8 + WLINK_PAYLOAD_MAX + WLINK_DATA_MAX + 256];
    uint32_t n = 0;
    explicit Writer(WlinkKind kind)
    {
        u32(kMagic);
        u8(static_cast<uint8_t>(kind));
        u8(kVersion);
        u8(0);
        u8(0);
    }
    void u8(uint8_t v) { buf[n++] = v; }
    void u16(uint16_t v)
    {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void bytes(const void* p, uint32_t len)
    {
        if (len)
            std::memcpy(buf + n, p, len);
        n += len;
    }
    // Writes a length byte and the characters without a terminator. Longer text is cut at max,
    // which must not exceed 255 or the length byte would wrap; null is written as length 0.
    void text(const char* t, uint32_t max)
    {
        const uint32_t len = t ? static_cast<uint32_t>(strnlen(t, max)) : 0;
        u8(static_cast<uint8_t>(len));
        bytes(t, len);
    }
};

// Reads fields in order with a sticky error: after one read fails, ok stays false and later reads
// give zero. wlink_Decode can therefore read a whole message and test ok once at the end.
struct Reader {
    const uint8_t* p;
    uint32_t left;
    bool ok = true;
    // A null out skips the bytes, which is how wlink_Decode steps over data it leaves in the
    // receive buffer.
    bool take(void* out, uint32_t len)
    {
        if (!ok || len > left)
            return ok = false;
        if (len && out)
            std::memcpy(out, p, len);
        p += len;
        left -= len;
        return true;
    }
    uint8_t u8()
    {
        uint8_t v = 0;
        take(&v, 1);
        return v;
    }
    uint16_t u16()
    {
        uint8_t b[2] = {};
        take(b, 2);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    uint32_t u32()
    {
        uint8_t b[4] = {};
        take(b, 4);
        // The top byte is widened before the shift because, as an int, 0x80 << 24 would run into
        // the sign bit. Bytes 78 56 34 12 give 0x12345678.
        return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
    // A length byte, at most max characters, terminated in out.
    void text(char* out, uint32_t max)
    {
        const uint32_t len = u8();
        // Clearing ok also makes the take below refuse, so an overlong length leaves out empty
        // instead of writing past it. out needs max + 1 bytes for the terminator.
        if (len > max)
            ok = false;
        out[0] = 0;
        if (take(out, len))
            out[len] = 0;
    }
};

// A slot moves from free to challenged when the session has a password, else straight to admitted.
// Admitted peers have an id but no player; created ones are in the game and may exchange data.
enum class PeerState : uint8_t { free, challenged, admitted, created };

// One client as the host sees it. Slots are reused, and assigning Peer{} both frees a slot and
// wipes its token, nonce and sequence history.
struct Peer {
    PeerState state = PeerState::free;
    uint32_t address = 0;
    uint16_t port = 0;
    uint32_t id = 0;
    // Picked by the client for each join attempt and echoed in the host's answers, so that replies
    // to an earlier attempt can be told apart.
    uint32_t token = 0;
    uint8_t nonce[16] = {};
    // lastHeard decides the timeout, lastSent when a ping is due.
    uint32_t lastHeard = 0, lastSent = 0;
    char name[WLINK_NAME_MAX + 1] = {};
    std::vector<uint8_t> data;
    std::vector<uint32_t> seen; // guaranteed sequence numbers already delivered (a short window)
};

struct Pending { // a guaranteed datagram not yet acknowledged
    // On the host, to is the player id used to look up the address again at each resend. On a
    // client it is the server id, and resends go to the host's address.
    uint32_t to, seq;
    int32_t tries;
    uint32_t sentAt;
    std::vector<uint8_t> datagram;
};

// bytes is a copy, since the next datagram overwrites the receive buffer.
struct Message {
    WlinkEvent kind;
    uint32_t sender, player;
    std::vector<uint8_t> bytes;
};

struct Found {
    uint8_t sessionId[16];
    uint32_t address;
    uint16_t port;
};

enum class ClientState : uint8_t { idle, joining, admitted, created };

} // namespace

// Socket, inbox, pending list and sequence counter serve both roles; the rest is split into a
// hosting and a joining half, and the hosting flag picks which one is live.
struct WlinkLink {
    PlatSocket sock = PNET_NO_SOCKET;
    uint32_t searchAddress = 0;
    uint16_t gamePort = 0;
    uint32_t unknown = 0;
    std::deque<Message> inbox;
    std::vector<Pending> pending;
    uint32_t nextSeq = 1;

    // hosting
    bool hosting = false;
    WlinkSessionInfo session{};
    char password[WLINK_PASSWORD_MAX + 1] = {};
    uint32_t hostPlayer = 0;
    char hostName[WLINK_NAME_MAX + 1] = {};
    std::vector<uint8_t> hostData;
    Peer peers[WLINK_PEERS];
    uint32_t nextId = kFirstPlayerId;

    // joining / joined
    ClientState client = ClientState::idle;
    uint8_t joinSession[16] = {}, joinApp[16] = {};
    char joinPassword[WLINK_PASSWORD_MAX + 1] = {};
    uint32_t joinToken = 0, joinStart = 0, joinSentAt = 0;
    // The result of the latest join attempt, which wlink_Join returns once the client has left the
    // joining state.
    int32_t joinVerdict = WLINK_CONNECTING;
    uint32_t hostAddress = 0;
    uint16_t hostPort = 0;
    uint32_t ownId = 0, serverId = 0;
    uint32_t hostHeard = 0, hostSent = 0;
    std::vector<uint32_t> seen;
    // Kept whole so that runTimers can repeat the same create request until the host acknowledges
    // it.
    std::vector<uint8_t> createDatagram;
    uint32_t createSentAt = 0;
    bool createAcked = false;

    // enumeration
    bool enumerating = false;
    uint8_t enumApp[16] = {};
    uint32_t enumSentAt = 0;
    // found holds the sessions already seen in this search, to drop repeated replies and to give
    // wlink_Join the host's address; foundNew holds those not yet handed to the caller.
    std::vector<Found> found;
    std::vector<WlinkSessionInfo> foundNew;

    // One byte more than the longest datagram wlink_Decode takes, so that one cut off at the
    // buffer's end still counts as too long.
    uint8_t datagram[kMaxDatagram + WLINK_DATA_MAX + 1];
};

namespace {

uint32_t now() { return plat_GetTickCount(); }
// The unsigned difference survives the tick counter's wrap: since 0xFFFFFFF0 and now 0x10 give
// 0x20, so 32 ms have passed.
bool due(uint32_t since, uint32_t ms) { return static_cast<uint32_t>(now() - since) >= ms; }
uint32_t randomWord()
{
    uint32_t v = 0;
    // Zero is drawn again so that a token differs from the zero in a cleared Peer or packet.
    while (v == 0)
        v = randombytes_random();
    return v;
}

// The deleter of the pointer wlink_Open returns. It sends no leave message; a caller that wants
// the other side told at once calls wlink_CloseSession first.
void closeLink(WlinkLink* link)
{
    if (!link)
        return;
    if (link->sock != PNET_NO_SOCKET)
        pnet_Close(link->sock);
    delete link;
}

// A full send buffer gives WLINK_BUSY, other trouble WLINK_FAIL. Handshake steps, acks and pings
// ignore the result, because a lost one is made good by a later repeat.
int32_t sendTo(WlinkLink* link, const Writer& w, uint32_t address, uint16_t port)
{
    if (link->sock == PNET_NO_SOCKET)
        return WLINK_FAIL;
    if (pnet_SendTo(link->sock, w.buf, static_cast<int32_t>(w.n), address, port) == static_cast<int32_t>(w.n))
        return WLINK_OK;
    return pnet_LastError() == PNET_EWOULDBLOCK ? WLINK_BUSY : WLINK_FAIL;
}

void push(WlinkLink* link, WlinkEvent kind, uint32_t sender, uint32_t player, const uint8_t* bytes, uint32_t size)
{
    // A full queue drops the oldest game datagram rather than a system event.
    if (link->inbox.size() >= WLINK_QUEUE) {
        for (auto it = link->inbox.begin(); it != link->inbox.end(); ++it)
            if (it->kind == WlinkEvent::data) {
                link->inbox.erase(it);
                break;
            }
        // Still full means that no game datagram was there to drop, so the new message is lost,
        // whatever its kind.
        if (link->inbox.size() >= WLINK_QUEUE)
            return;
    }
    Message m{kind, sender, player, {}};
    if (size)
        m.bytes.assign(bytes, bytes + size);
    link->inbox.push_back(std::move(m));
}

// Address and port together identify a peer, so two players behind one address stay apart by their
// ports.
Peer* peerByAddress(WlinkLink* link, uint32_t address, uint16_t port)
{
    for (Peer& p : link->peers)
        if (p.state != PeerState::free && p.address == address && p.port == port)
            return &p;
    return nullptr;
}
Peer* peerById(WlinkLink* link, uint32_t id)
{
    for (Peer& p : link->peers)
        if (p.state != PeerState::free && p.id == id)
            return &p;
    return nullptr;
}
const Peer* peerById(const WlinkLink* link, uint32_t id) { return peerById(const_cast<WlinkLink*>(link), id); }

// Counts the host's own player, if created, and the admitted peers even before they have a player
// of their own. Peers still at the password challenge are not counted.
uint32_t playerCount(const WlinkLink* link)
{
    uint32_t n = link->hostPlayer ? 1 : 0;
    for (const Peer& p : link->peers)
        if (p.state == PeerState::admitted || p.state == PeerState::created)
            ++n;
    return n;
}

// Hashes the password with the nonce as key, so the password itself does not cross the wire and
// the answer to one nonce does not fit another. Both sides must compute it the same way.
void passwordMac(uint8_t out[32], const uint8_t nonce[16], const char* password)
{
    crypto_generichash(out, 32, reinterpret_cast<const unsigned char*>(password), std::strlen(password), nonce, 16);
}

// Sequence numbers already delivered; true when seq is new (and now remembered).
bool firstTime(std::vector<uint32_t>& seen, uint32_t seq)
{
    for (uint32_t s : seen)
        if (s == seq)
            return false;
    // The window holds 256 numbers; the 257th pushes out the oldest, and a resend of that one
    // would then count as new.
    if (seen.size() >= 256)
        seen.erase(seen.begin());
    seen.push_back(seq);
    return true;
}

// Frees the slot and forgets its unacknowledged messages. tell sends the peer a leave message;
// announce false keeps the left event from the game, as when the game itself drops the player.
void dropPeer(WlinkLink* link, Peer& p, bool tell, bool announce = true)
{
    // State and id are read first because resetting the slot below wipes them.
    const bool wasPlayer = p.state == PeerState::created && announce;
    const uint32_t id = p.id;
    if (tell) {
        Writer w(WlinkKind::leave);
        sendTo(link, w, p.address, p.port);
    }
    p = Peer{};
    std::erase_if(link->pending, [id](const Pending& q) { return q.to == id; });
    if (wasPlayer)
        push(link, WlinkEvent::left, 0, id, nullptr, 0);
}

// The event is queued only if the client had been accepted. The inbox stays, so the game can still
// read what came before the loss.
void hostGone(WlinkLink* link)
{
    if (link->client == ClientState::admitted || link->client == ClientState::created)
        push(link, WlinkEvent::hostGone, 0, link->serverId, nullptr, 0);
    link->client = ClientState::idle;
    link->pending.clear();
}

void sendAccept(WlinkLink* link, const Peer& p)
{
    Writer w(WlinkKind::accept);
    w.u32(p.token);
    w.u32(p.id);
    // While the host has no player of its own this is 0, and the client's wlink_Decode rejects
    // such an accept. The client then keeps repeating its request and gets a usable answer once
    // wlink_CreateHostPlayer has run.
    w.u32(link->hostPlayer);
    sendTo(link, w, p.address, p.port);
}

void sendRefuse(WlinkLink* link, uint32_t token, uint32_t code, uint32_t address, uint16_t port)
{
    Writer w(WlinkKind::refuse);
    w.u32(token);
    w.u32(code);
    sendTo(link, w, address, port);
}

void hostReceive(WlinkLink* link, const WlinkPacket& pk, uint32_t address, uint16_t port)
{
    Peer* p = peerByAddress(link, address, port);
    // Any well-formed datagram from a known address puts off its timeout, whatever its kind, which
    // is why the ping case has nothing to do.
    if (p)
        p->lastHeard = now();
    switch (pk.kind) {
    case WlinkKind::enumReq: {
        if (std::memcmp(pk.id2, link->session.appId, 16) != 0)
            return;
        Writer w(WlinkKind::enumReply);
        w.bytes(link->session.sessionId, 16);
        w.bytes(link->session.appId, 16);
        w.u32(link->session.flags);
        w.u32(link->session.maxPlayers);
        w.u32(playerCount(link));
        for (uint32_t u : link->session.user)
            w.u32(u);
        w.text(link->session.name, WLINK_NAME_MAX);
        sendTo(link, w, address, port);
        return;
    }
    case WlinkKind::joinReq: {
        if (std::memcmp(pk.id1, link->session.sessionId, 16) != 0 || std::memcmp(pk.id2, link->session.appId, 16) != 0)
            return;
        // A peer not yet in the game that asks with a new token has started its join again
        // (after a refusal, say): a stale request of the old join must not keep it waiting.
        if (p && p->token != pk.token && p->state != PeerState::created)
            *p = Peer{};
        // After the reset above p points at a free slot; setting it to null lets the request go on
        // as a new join.
        if (p && p->state == PeerState::free)
            p = nullptr;
        if (p) { // a repeated request: answer as before
            if (p->state == PeerState::challenged) {
                Writer w(WlinkKind::challenge);
                w.u32(p->token);
                w.bytes(p->nonce, 16);
                sendTo(link, w, address, port);
            } else {
                sendAccept(link, *p);
            }
            return;
        }
        // With maxPlayers 4, a host player and three admitted peers make 4, so the next request is
        // refused.
        if (playerCount(link) >= link->session.maxPlayers) {
            sendRefuse(link, pk.token, WLINK_FULL, address, port);
            return;
        }
        Peer* slot = nullptr;
        for (Peer& q : link->peers)
            if (q.state == PeerState::free) {
                slot = &q;
                break;
            }
        if (!slot) {
            sendRefuse(link, pk.token, WLINK_FULL, address, port);
            return;
        }
        *slot = Peer{};
        slot->address = address;
        slot->port = port;
        slot->token = pk.token;
        slot->lastHeard = slot->lastSent = now();
        if (link->password[0]) {
            slot->state = PeerState::challenged;
            randombytes_buf(slot->nonce, 16);
            Writer w(WlinkKind::challenge);
            w.u32(slot->token);
            w.bytes(slot->nonce, 16);
            sendTo(link, w, address, port);
        } else {
            slot->state = PeerState::admitted;
            slot->id = link->nextId++;
            sendAccept(link, *slot);
        }
        return;
    }
    case WlinkKind::joinAuth: {
        if (!p || p->token != pk.token)
            return;
        // The accept was probably lost if a peer past the challenge answers it again, so the
        // accept is sent once more and the id stays the same.
        if (p->state != PeerState::challenged) {
            sendAccept(link, *p);
            return;
        }
        uint8_t want[32];
        passwordMac(want, p->nonce, link->password);
        // The nonce is no secret, so a plain compare will do; the hash is compared in constant
        // time so that timing does not show how much of it matched.
        if (std::memcmp(pk.id1, p->nonce, 16) != 0 || sodium_memcmp(want, pk.mac, 32) != 0) {
            sendRefuse(link, p->token, WLINK_BAD_PASSWORD, address, port);
            *p = Peer{};
            return;
        }
        p->state = PeerState::admitted;
        p->id = link->nextId++;
        sendAccept(link, *p);
        return;
    }
    case WlinkKind::create: {
        if (!p || p->state == PeerState::challenged)
            return;
        // The first create request stores the player and announces it. A repeated one falls
        // through to the ack alone, so a lost ack does not make the player join twice.
        if (p->state == PeerState::admitted) {
            std::memcpy(p->name, pk.name, sizeof p->name);
            p->data.assign(pk.bytes, pk.bytes + pk.size);
            p->state = PeerState::created;
            push(link, WlinkEvent::joined, 0, p->id, p->data.data(), static_cast<uint32_t>(p->data.size()));
        }
        Writer w(WlinkKind::createAck);
        w.u32(p->id);
        sendTo(link, w, address, port);
        return;
    }
    case WlinkKind::data:
        if (!p || p->state != PeerState::created) {
            ++link->unknown;
            return;
        }
        if (pk.value1) {
            // The ack goes out before the duplicate test: a second copy usually means that the
            // first ack was lost, and without another one the sender would go on resending.
            Writer w(WlinkKind::ack);
            w.u32(pk.value1);
            sendTo(link, w, address, port);
            if (!firstTime(p->seen, pk.value1))
                return;
        }
        push(link, WlinkEvent::data, p->id, p->id, pk.bytes, pk.size);
        return;
    case WlinkKind::ack:
        // The player id must match as well as the number, so one peer cannot settle a message
        // meant for another.
        if (p)
            std::erase_if(link->pending, [&](const Pending& q) { return q.to == p->id && q.seq == pk.value1; });
        return;
    case WlinkKind::ping:
        return;
    case WlinkKind::leave:
        if (p)
            dropPeer(link, *p, false);
        return;
    default:
        ++link->unknown;
        return;
    }
}

void sendJoinRequest(WlinkLink* link)
{
    Writer w(WlinkKind::joinReq);
    w.bytes(link->joinSession, 16);
    w.bytes(link->joinApp, 16);
    w.u32(link->joinToken);
    sendTo(link, w, link->hostAddress, link->hostPort);
    link->joinSentAt = now();
}

void clientReceive(WlinkLink* link, const WlinkPacket& pk, uint32_t address, uint16_t port)
{
    // Search replies are handled before the address check below because they may come from any
    // host, also while no join is under way.
    if (pk.kind == WlinkKind::enumReply) {
        if (!link->enumerating || std::memcmp(pk.session.appId, link->enumApp, 16) != 0)
            return;
        // The first reply for a session id wins; a later one neither reports it again nor changes
        // the stored address.
        for (const Found& f : link->found)
            if (std::memcmp(f.sessionId, pk.session.sessionId, 16) == 0)
                return;
        if (link->found.size() >= 256)
            return;
        Found f{};
        std::memcpy(f.sessionId, pk.session.sessionId, 16);
        f.address = address;
        f.port = port;
        link->found.push_back(f);
        link->foundNew.push_back(pk.session);
        return;
    }
    // Everything else only from the host being joined.
    if (link->client == ClientState::idle || address != link->hostAddress || port != link->hostPort) {
        ++link->unknown;
        return;
    }
    link->hostHeard = now();
    switch (pk.kind) {
    case WlinkKind::challenge: {
        if (link->client != ClientState::joining || pk.token != link->joinToken)
            return;
        // The nonce goes back with the hash so that the host can see which challenge is being
        // answered. joinPassword must last until the verdict, since a repeated challenge is
        // answered afresh.
        Writer w(WlinkKind::joinAuth);
        w.u32(link->joinToken);
        w.bytes(pk.id1, 16);
        uint8_t mac[32];
        passwordMac(mac, pk.id1, link->joinPassword);
        w.bytes(mac, 32);
        sendTo(link, w, address, port);
        return;
    }
    case WlinkKind::accept:
        // A repeated accept, or one for an earlier attempt, is ignored, so it cannot change the
        // ids in mid-game.
        if (link->client != ClientState::joining || pk.token != link->joinToken)
            return;
        link->ownId = pk.value1;
        link->serverId = pk.value2;
        link->client = ClientState::admitted;
        link->joinVerdict = WLINK_OK;
        sodium_memzero(link->joinPassword, sizeof link->joinPassword);
        return;
    case WlinkKind::refuse:
        if (link->client != ClientState::joining || pk.token != link->joinToken)
            return;
        // Just the two codes that the caller can act on pass through; other values from the wire
        // become WLINK_FAIL.
        link->joinVerdict =
            pk.value1 == WLINK_FULL || pk.value1 == WLINK_BAD_PASSWORD ? static_cast<int32_t>(pk.value1) : WLINK_FAIL;
        link->client = ClientState::idle;
        sodium_memzero(link->joinPassword, sizeof link->joinPassword);
        return;
    case WlinkKind::createAck:
        if (link->client == ClientState::created && pk.value1 == link->ownId)
            link->createAcked = true;
        return;
    case WlinkKind::data:
        if (link->client != ClientState::created)
            return;
        if (pk.value1) {
            Writer w(WlinkKind::ack);
            w.u32(pk.value1);
            sendTo(link, w, address, port);
            if (!firstTime(link->seen, pk.value1))
                return;
        }
        push(link, WlinkEvent::data, link->serverId, link->serverId, pk.bytes, pk.size);
        return;
    case WlinkKind::ack:
        // The host is the client's one partner, so the sequence number alone identifies the
        // message.
        std::erase_if(link->pending, [&](const Pending& q) { return q.seq == pk.value1; });
        return;
    case WlinkKind::leave:
        hostGone(link);
        return;
    case WlinkKind::ping:
        return;
    default:
        ++link->unknown;
        return;
    }
}

// Runs after the receive loop in wlink_Poll, so acks and signs of life that have just arrived
// count before anything is resent or timed out.
void runTimers(WlinkLink* link)
{
    for (size_t i = 0; i < link->pending.size();) {
        Pending& q = link->pending[i];
        if (!due(q.sentAt, WLINK_RESEND_MS)) {
            ++i;
            continue;
        }
        // Erasing moves the next entry into place i, so i is not advanced here.
        if (--q.tries <= 0) {
            link->pending.erase(link->pending.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        uint32_t address = link->hostAddress;
        uint16_t port = link->hostPort;
        if (link->hosting) {
            // The address comes from the live slot; if the player has left, the message is
            // dropped.
            const Peer* p = peerById(link, q.to);
            if (!p) {
                link->pending.erase(link->pending.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            address = p->address;
            port = p->port;
        }
        // The stored bytes carry the original sequence number, by which the receiver recognises a
        // duplicate.
        pnet_SendTo(link->sock, q.datagram.data(), static_cast<int32_t>(q.datagram.size()), address, port);
        q.sentAt = now();
        ++i;
    }
    if (link->hosting) {
        for (Peer& p : link->peers) {
            if (p.state == PeerState::free)
                continue;
            if (due(p.lastHeard, WLINK_TIMEOUT_MS)) {
                dropPeer(link, p, false);
                continue;
            }
            if (due(p.lastSent, WLINK_PING_MS)) {
                Writer w(WlinkKind::ping);
                sendTo(link, w, p.address, p.port);
                p.lastSent = now();
            }
        }
        // A host ends here, so no search requests go out while hosting.
        return;
    }
    switch (link->client) {
    case ClientState::joining:
        // joinStart limits the whole attempt, however often the request was repeated; joinSentAt
        // merely spaces the repeats.
        if (due(link->joinStart, WLINK_JOIN_MS)) {
            link->client = ClientState::idle;
            link->joinVerdict = WLINK_FAIL;
            sodium_memzero(link->joinPassword, sizeof link->joinPassword);
        } else if (due(link->joinSentAt, WLINK_RESEND_MS)) {
            sendJoinRequest(link);
        }
        break;
    case ClientState::admitted:
    case ClientState::created:
        if (due(link->hostHeard, WLINK_TIMEOUT_MS)) {
            hostGone(link);
            break;
        }
        if (link->client == ClientState::created && !link->createAcked && due(link->createSentAt, WLINK_RESEND_MS)) {
            pnet_SendTo(link->sock, link->createDatagram.data(), static_cast<int32_t>(link->createDatagram.size()),
                        link->hostAddress, link->hostPort);
            link->createSentAt = now();
        }
        if (due(link->hostSent, WLINK_PING_MS)) {
            Writer w(WlinkKind::ping);
            sendTo(link, w, link->hostAddress, link->hostPort);
            link->hostSent = now();
        }
        break;
    default:
        break;
    }
    if (link->enumerating && due(link->enumSentAt, WLINK_PING_MS)) {
        Writer w(WlinkKind::enumReq);
        w.bytes(link->enumApp, 16);
        sendTo(link, w, link->searchAddress, link->gamePort);
        link->enumSentAt = now();
    }
}

// Shared by the whole process. An open link keeps the address given to wlink_Open, so a change
// here reaches links opened later.
char s_search[256] = {};

} // namespace

void wlink_SetSearchAddress(const char* text)
{
    std::memset(s_search, 0, sizeof s_search);
    if (text)
        std::strncpy(s_search, text, sizeof s_search - 1);
}

bool wlink_SearchAddress(uint32_t* address)
{
    const char* text = s_search;
    if (!text[0])
        text = std::getenv("SWA_LAN_ADDRESS");
    if (!text || !text[0])
        text = "255.255.255.255";
    return pnet_LookupHost(text, address) == 0;
}

// Turns a datagram into a packet, or clears out and returns none if a field is missing, too long
// or left over. For create and data, out->bytes points into data and lasts as long as that buffer
// does.
WlinkKind wlink_Decode(const uint8_t* data, uint32_t length, WlinkPacket* out)
{
    *out = WlinkPacket{};
    if (!data || length < kHeader || length > kMaxDatagram + WLINK_DATA_MAX)
        return WlinkKind::none;
    Reader r{data, length};
    if (r.u32() != kMagic)
        return WlinkKind::none;
    const auto kind = static_cast<WlinkKind>(r.u8());
    if (r.u8() != kVersion)
        return WlinkKind::none;
    r.u16();
    switch (kind) {
    case WlinkKind::enumReq:
        r.take(out->id2, 16);
        break;
    case WlinkKind::enumReply: {
        WlinkSessionInfo& s = out->session;
        r.take(s.sessionId, 16);
        r.take(s.appId, 16);
        s.flags = r.u32();
        s.maxPlayers = r.u32();
        s.curPlayers = r.u32();
        for (uint32_t& u : s.user)
            u = r.u32();
        r.text(s.name, WLINK_NAME_MAX);
        break;
    }
    case WlinkKind::joinReq:
        r.take(out->id1, 16);
        r.take(out->id2, 16);
        out->token = r.u32();
        break;
    case WlinkKind::challenge:
        out->token = r.u32();
        r.take(out->id1, 16);
        break;
    case WlinkKind::joinAuth:
        out->token = r.u32();
        r.take(out->id1, 16);
        r.take(out->mac, 32);
        break;
    case WlinkKind::accept:
        out->token = r.u32();
        out->value1 = r.u32();
        out->value2 = r.u32();
        // Id 0 means no player, so an accept without both ids is not usable.
        if (out->value1 == 0 || out->value2 == 0)
            r.ok = false;
        break;
    case WlinkKind::refuse:
        out->token = r.u32();
        out->value1 = r.u32();
        break;
    case WlinkKind::create: {
        r.text(out->name, WLINK_NAME_MAX);
        out->size = r.u16();
        if (out->size > WLINK_DATA_MAX)
            r.ok = false;
        out->bytes = r.p;
        r.take(nullptr, out->size);
        break;
    }
    case WlinkKind::createAck:
    case WlinkKind::ack:
        out->value1 = r.u32();
        break;
    case WlinkKind::data:
        out->value1 = r.u32();
        // The payload has no length field of its own: it is whatever follows the sequence number.
        out->size = r.left;
        if (out->size > WLINK_PAYLOAD_MAX)
            r.ok = false;
        out->bytes = r.p;
        r.take(nullptr, out->size);
        break;
    case WlinkKind::ping:
    case WlinkKind::leave:
        break;
    default:
        return WlinkKind::none;
    }
    // Trailing bytes make a datagram as suspect as missing ones.
    if (!r.ok || r.left != 0) {
        *out = WlinkPacket{};
        return WlinkKind::none;
    }
    out->kind = kind;
    return kind;
}

// Returns an empty pointer when libsodium or the socket cannot be had. The link starts idle,
// neither hosting nor joined.
std::unique_ptr<WlinkLink, void (*)(WlinkLink*)> wlink_Open(uint16_t localPort, uint32_t searchAddress,
                                                            uint16_t gamePort)
{
    std::unique_ptr<WlinkLink, void (*)(WlinkLink*)> link(nullptr, closeLink);
    // Repeated calls are fine: libsodium returns 1 if it is already set up, and a negative value
    // means failure.
    if (sodium_init() < 0)
        return link;
    const PlatSocket s = pnet_OpenUdp(0, localPort);
    if (s == PNET_NO_SOCKET)
        return link;
    pnet_EnableBroadcast(s);
    link.reset(new WlinkLink);
    link->sock = s;
    link->searchAddress = searchAddress;
    link->gamePort = gamePort;
    return link;
}

uint16_t wlink_LocalPort(const WlinkLink* link) { return link ? pnet_LocalPort(link->sock) : 0; }

int32_t wlink_Host(WlinkLink* link, const WlinkHostParams& params)
{
    if (!link || !params.appId)
        return WLINK_FAIL;
    // Searches and joins are sent to the game port, so a host must listen there. The new socket is
    // opened before the old one is closed, so a failure leaves the link as it was.
    if (pnet_LocalPort(link->sock) != link->gamePort) {
        const PlatSocket s = pnet_OpenUdp(0, link->gamePort);
        if (s == PNET_NO_SOCKET)
            return WLINK_FAIL;
        pnet_EnableBroadcast(s);
        pnet_Close(link->sock);
        link->sock = s;
    }
    link->hosting = true;
    link->client = ClientState::idle;
    link->session = WlinkSessionInfo{};
    randombytes_buf(link->session.sessionId, 16);
    std::memcpy(link->session.appId, params.appId, 16);
    if (params.name)
        std::strncpy(link->session.name, params.name, WLINK_NAME_MAX);
    sodium_memzero(link->password, sizeof link->password);
    if (params.password)
        std::strncpy(link->password, params.password, WLINK_PASSWORD_MAX);
    // Bit 3 is set here from the password itself, so searchers see the need for one even if the
    // caller's flags lack it.
    link->session.flags = params.flags | (link->password[0] ? 8u : 0u);
    // A limit of 0 becomes 1, which the host's own player fills.
    link->session.maxPlayers = params.maxPlayers ? params.maxPlayers : 1;
    std::memcpy(link->session.user, params.user, sizeof link->session.user);
    for (Peer& p : link->peers)
        p = Peer{};
    link->hostPlayer = 0;
    link->pending.clear();
    return WLINK_OK;
}

uint32_t wlink_CreateHostPlayer(WlinkLink* link, const char* name, const void* data, uint32_t size)
{
    if (!link || !link->hosting)
        return 0;
    // A second call keeps the id and replaces the name and data.
    if (!link->hostPlayer)
        link->hostPlayer = link->nextId++;
    std::memset(link->hostName, 0, sizeof link->hostName);
    if (name)
        std::strncpy(link->hostName, name, WLINK_NAME_MAX);
    const auto* b = static_cast<const uint8_t*>(data);
    // Null or oversized data is stored as empty, not as an error.
    link->hostData.assign(b, b + (b && size <= WLINK_DATA_MAX ? size : 0));
    return link->hostPlayer;
}

// Meant to be called again and again: each call polls, then reports the sessions that are new
// since the last one. A new application id, or a start after a stop, begins a fresh search and
// forgets the earlier finds.
void wlink_Enumerate(WlinkLink* link, const uint8_t* appId, void (*found)(const WlinkSessionInfo&, void*), void* ctx)
{
    if (!link || !appId)
        return;
    if (!link->enumerating || std::memcmp(link->enumApp, appId, 16) != 0) {
        link->enumerating = true;
        std::memcpy(link->enumApp, appId, 16);
        link->found.clear();
        link->enumSentAt = now() - WLINK_PING_MS; // the first request goes at once
    }
    wlink_Poll(link);
    std::vector<WlinkSessionInfo> fresh;
    // The list is taken out first, so a callback that polls or searches again does not disturb the
    // loop below.
    fresh.swap(link->foundNew);
    if (found)
        for (const WlinkSessionInfo& s : fresh)
            found(s, ctx);
}

// found is kept so that wlink_Join still knows the hosts' addresses after the search ends.
void wlink_StopEnumerate(WlinkLink* link)
{
    if (!link)
        return;
    link->enumerating = false;
    link->foundNew.clear();
}

// Called repeatedly with the same session until the result is no longer WLINK_CONNECTING. After a
// refusal or a timeout the client is idle, so one more call starts a new attempt with a new token.
int32_t wlink_Join(WlinkLink* link, const uint8_t* sessionId, const uint8_t* appId, const char* password)
{
    if (!link || !sessionId || !appId || link->hosting)
        return WLINK_FAIL;
    const bool same = std::memcmp(link->joinSession, sessionId, 16) == 0;
    if (link->client == ClientState::joining && same) {
        wlink_Poll(link);
        if (link->client == ClientState::joining)
            return WLINK_CONNECTING;
        return link->joinVerdict;
    }
    if ((link->client == ClientState::admitted || link->client == ClientState::created) && same)
        return WLINK_OK;
    // A fresh join.
    std::memcpy(link->joinSession, sessionId, 16);
    std::memcpy(link->joinApp, appId, 16);
    sodium_memzero(link->joinPassword, sizeof link->joinPassword);
    if (password)
        std::strncpy(link->joinPassword, password, WLINK_PASSWORD_MAX);
    // A session not found by a search is asked for at the search address, which must then be the
    // host's own, because clientReceive ignores answers from elsewhere.
    link->hostAddress = link->searchAddress;
    link->hostPort = link->gamePort;
    for (const Found& f : link->found)
        if (std::memcmp(f.sessionId, sessionId, 16) == 0) {
            link->hostAddress = f.address;
            link->hostPort = f.port;
        }
    link->client = ClientState::joining;
    link->joinToken = randomWord();
    link->joinStart = now();
    link->joinVerdict = WLINK_CONNECTING;
    link->ownId = link->serverId = 0;
    // Another host may use the same sequence numbers again, and stale entries would make its
    // messages look like duplicates.
    link->seen.clear();
    link->pending.clear();
    link->inbox.clear();
    link->createAcked = false;
    link->hostHeard = link->hostSent = now();
    sendJoinRequest(link);
    wlink_Poll(link);
    if (link->client == ClientState::joining)
        return WLINK_CONNECTING;
    return link->joinVerdict;
}

// Nothing is sent to the host; a slot it has set aside is freed by its timeout or by a new request
// with another token.
void wlink_CancelJoin(WlinkLink* link)
{
    if (link && link->client == ClientState::joining) {
        link->client = ClientState::idle;
        sodium_memzero(link->joinPassword, sizeof link->joinPassword);
    }
}

// Blocks for up to about waitMs and returns the player's id, or 0 if no ack came in that time. The
// request stays under way, so a later call can still get the id.
uint32_t wlink_CreatePlayer(WlinkLink* link, const char* name, const void* data, uint32_t size, uint32_t waitMs)
{
    if (!link || size > WLINK_DATA_MAX || (size && !data))
        return 0;
    if (link->hosting)
        return wlink_CreateHostPlayer(link, name, data, size);
    if (link->client != ClientState::admitted && link->client != ClientState::created)
        return 0;
    // Asked again while the first request is under way (or answered), it only waits.
    if (link->client != ClientState::created) {
        Writer w(WlinkKind::create);
        w.text(name, WLINK_NAME_MAX);
        w.u16(static_cast<uint16_t>(size));
        w.bytes(data, size);
        link->createDatagram.assign(w.buf, w.buf + w.n);
        // Set before the ack arrives, because the host may send game data as soon as it has the
        // request and clientReceive drops data in any earlier state.
        link->client = ClientState::created;
        link->createAcked = false;
        sendTo(link, w, link->hostAddress, link->hostPort);
        link->createSentAt = link->hostSent = now();
    }
    // Bounded by steps as well as by the clock, which a test may hold.
    const uint32_t start = now();
    // With waitMs 100 there are at most 11 polls with 10 waits between them; with 0 there is a
    // single poll. Losing the host during a poll ends the loop as well.
    for (uint32_t step = 0; link->client == ClientState::created; ++step) {
        wlink_Poll(link);
        if (link->createAcked || due(start, waitMs) || step >= waitMs / 10)
            break;
        pnet_Wait(link->sock, 0, 10);
    }
    return link->createAcked ? link->ownId : 0;
}

uint32_t wlink_ServerId(const WlinkLink* link) { return link ? link->serverId : 0; }

// Leaves the session but keeps the socket open, so the link can search, join or host again. The
// leave message is sent once; a side that misses it notices by timeout.
void wlink_CloseSession(WlinkLink* link)
{
    if (!link)
        return;
    if (link->hosting) {
        for (Peer& p : link->peers)
            if (p.state != PeerState::free) {
                Writer w(WlinkKind::leave);
                sendTo(link, w, p.address, p.port);
                p = Peer{};
            }
        link->hosting = false;
        link->hostPlayer = 0;
        sodium_memzero(link->password, sizeof link->password);
    } else if (link->client != ClientState::idle) {
        Writer w(WlinkKind::leave);
        sendTo(link, w, link->hostAddress, link->hostPort);
        link->client = ClientState::idle;
        sodium_memzero(link->joinPassword, sizeof link->joinPassword);
    }
    link->pending.clear();
    link->inbox.clear();
}

int32_t wlink_DropPlayer(WlinkLink* link, uint32_t id)
{
    if (!link || !link->hosting)
        return WLINK_FAIL;
    Peer* p = peerById(link, id);
    if (!p)
        return WLINK_NO_PLAYER;
    dropPeer(link, *p, true, false);
    return WLINK_OK;
}

void wlink_Poll(WlinkLink* link)
{
    if (!link || link->sock == PNET_NO_SOCKET)
        return;
    uint8_t* buf = link->datagram;
    // The limit keeps a steady stream of datagrams from holding back the timers for good.
    for (int32_t i = 0; i < 4096; ++i) {
        uint32_t address = 0;
        uint16_t port = 0;
        const int32_t n = pnet_RecvFrom(link->sock, buf, sizeof link->datagram, &address, &port);
        if (n < 0)
            break;
        WlinkPacket pk;
        if (wlink_Decode(buf, static_cast<uint32_t>(n), &pk) == WlinkKind::none) {
            ++link->unknown;
            continue;
        }
        if (link->hosting)
            hostReceive(link, pk, address, port);
        else
            clientReceive(link, pk, address, port);
    }
    runTimers(link);
}

// Takes the oldest message out. size brings the room and returns the full length: with room 100
// and a message of 150, 100 bytes are copied, size becomes 150 and the rest is gone.
bool wlink_Next(WlinkLink* link, WlinkEvent* kind, uint32_t* sender, uint32_t* player, uint8_t* buf, uint32_t* size)
{
    if (!link || link->inbox.empty())
        return false;
    Message& m = link->inbox.front();
    const uint32_t room = size ? *size : 0;
    const auto len = static_cast<uint32_t>(m.bytes.size());
    if (buf && len)
        std::memcpy(buf, m.bytes.data(), len < room ? len : room);
    if (size)
        *size = len;
    *kind = m.kind;
    *sender = m.sender;
    *player = m.player;
    link->inbox.pop_front();
    return true;
}

uint32_t wlink_Waiting(const WlinkLink* link) { return link ? static_cast<uint32_t>(link->inbox.size()) : 0; }

// Queues nothing by itself unless guaranteed. The host may name one player or 0 for all; a
// client's messages go to the host whatever to says.
int32_t wlink_Send(WlinkLink* link, uint32_t to, const void* data, uint32_t size, bool guaranteed)
{
    if (!link || size > WLINK_PAYLOAD_MAX || (size && !data))
        return WLINK_FAIL;
    // Each receiver gets its own sequence number and pending entry: a guaranteed message to three
    // players at nextSeq 7 uses 7, 8 and 9, each acknowledged separately.
    auto one = [&](uint32_t id, uint32_t address, uint16_t port) {
        Writer w(WlinkKind::data);
        const uint32_t seq = guaranteed ? link->nextSeq++ : 0;
        // After the wrap 0 is skipped, since it marks a datagram that wants no ack.
        if (link->nextSeq == 0)
            link->nextSeq = 1;
        w.u32(seq);
        w.bytes(data, size);
        const int32_t r = sendTo(link, w, address, port);
        // Kept even if the first send was busy, so the resend timer can still deliver it.
        if (guaranteed && r != WLINK_FAIL)
            link->pending.push_back({id, seq, kResendsGuaranteed, now(), std::vector<uint8_t>(w.buf, w.buf + w.n)});
        return r;
    };
    if (link->hosting) {
        if (to == 0) {
            int32_t result = WLINK_OK;
            for (Peer& p : link->peers)
                if (p.state == PeerState::created) {
                    const int32_t r = one(p.id, p.address, p.port);
                    // One failure does not stop the others; the last result other than WLINK_OK is
                    // returned.
                    if (r != WLINK_OK)
                        result = r;
                    // Game traffic counts as a sign of life, so the next ping is put off.
                    p.lastSent = now();
                }
            return result;
        }
        Peer* p = peerById(link, to);
        if (!p || p->state != PeerState::created)
            return WLINK_NO_PLAYER;
        p->lastSent = now();
        return one(p->id, p->address, p->port);
    }
    if (link->client != ClientState::created)
        return WLINK_FAIL;
    link->hostSent = now();
    return one(link->serverId, link->hostAddress, link->hostPort);
}

// Sends the bytes as they are, without header, sequence number or resend, and needs no session.
int32_t wlink_SendRaw(WlinkLink* link, const void* data, uint32_t size, uint32_t address, uint16_t port)
{
    if (!link || link->sock == PNET_NO_SOCKET || size > WLINK_PAYLOAD_MAX || (size && !data))
        return WLINK_FAIL;
    if (pnet_SendTo(link->sock, data, static_cast<int32_t>(size), address, port) == static_cast<int32_t>(size))
        return WLINK_OK;
    return pnet_LastError() == PNET_EWOULDBLOCK ? WLINK_BUSY : WLINK_FAIL;
}

// Works on the host alone, since a client keeps no list of players. The data pointer refers to the
// link's own storage and ends when the player leaves or its data is replaced.
int32_t wlink_PlayerInfo(const WlinkLink* link, uint32_t id, char* name, uint32_t nameSize, const void** data,
                         uint32_t* size)
{
    if (!link || !id)
        return WLINK_NO_PLAYER;
    const char* n = nullptr;
    const std::vector<uint8_t>* d = nullptr;
    if (link->hosting && id == link->hostPlayer) {
        n = link->hostName;
        d = &link->hostData;
    } else if (const Peer* p = link->hosting ? peerById(link, id) : nullptr; p && p->state == PeerState::created) {
        n = p->name;
        d = &p->data;
    }
    if (!n)
        return WLINK_NO_PLAYER;
    if (name && nameSize) {
        // Cuts the name to fit: with nameSize 5, "Marcus" comes back as "Marc" and a terminator.
        std::strncpy(name, n, nameSize - 1);
        name[nameSize - 1] = 0;
    }
    if (data)
        *data = d->empty() ? nullptr : d->data();
    if (size)
        *size = static_cast<uint32_t>(d->size());
    return WLINK_OK;
}

// The host's own player has no peer slot and so gives WLINK_NO_PLAYER, as does a peer that has not
// created its player yet.
int32_t wlink_PlayerAddress(const WlinkLink* link, uint32_t id, uint32_t* address, uint16_t* port)
{
    const Peer* p = link && link->hosting ? peerById(link, id) : nullptr;
    if (!p || p->state != PeerState::created)
        return WLINK_NO_PLAYER;
    if (address)
        *address = p->address;
    if (port)
        *port = p->port;
    return WLINK_OK;
}

bool wlink_IsHost(const WlinkLink* link) { return link && link->hosting; }
uint32_t wlink_UnknownCount(const WlinkLink* link) { return link ? link->unknown : 0; }

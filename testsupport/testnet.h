#pragma once
// An in-process transport for tests and benchmarks of the game server: the host
// and any number of client peers, each a player id, carry datagrams in memory.
// The host is player 1 (own and server id); clients get ids from 100 on. A
// client joins and leaves through system messages that the host's next
// GetMessage turns into the player-added and player-removed callbacks, as a
// real transport does. TestClient plays one client's side of the protocol with
// its own queue and records what it received.
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/netdrv.h"
#include "net/netmsg.h"

namespace testnet {

enum class Kind { data, joined, left };
struct Event {
    Kind kind;
    uint32_t from;
    std::vector<uint8_t> bytes;
};
struct Peer {
    uint32_t id;
    std::string name;
    std::deque<std::vector<uint8_t>> inbox;
};
struct State {
    std::deque<Event> toHost;
    std::vector<Peer> peers;
    std::vector<uint8_t> joinData; // valid during the player-added callback
    std::array<uint8_t, NET_RECV_BUFFER> recv{};
    uint32_t nextId = 100;
    uint64_t datagramsToClients = 0;
    uint64_t datagramsToHost = 0;
    std::vector<std::string> rawPackets; // net_SendPacket's datagrams (lobby reports), as text
    std::vector<uint32_t> rawPorts;
    std::vector<uint32_t> dropped; // players the host sent away, in order
};
inline State& state()
{
    static State s;
    return s;
}
inline Peer* peer(uint32_t id)
{
    for (Peer& p : state().peers)
        if (p.id == id)
            return &p;
    return nullptr;
}

constexpr uint32_t kHostId = 1;

inline int32_t init()
{
    net_State.initialised = 1;
    return 0;
}
inline void shutdown()
{
    net_State.initialised = 0;
    net_State.connKind = NET_CONN_NONE;
}
inline int32_t openLink(const NetAddressRecord*)
{
    net_State.connKind = NET_CONN_TCPIP;
    return 0;
}
inline int32_t openSerial(const NetSerialSettings*) { return openLink(nullptr); }
inline int32_t openIpx() { return openLink(nullptr); }
inline int32_t closeConnection()
{
    net_State.connKind = NET_CONN_NONE;
    return 0;
}
inline int32_t enumSessions() { return 0; }
inline void nothing() {}
inline int32_t join(NetSession*, const char*) { return 0; }
inline int32_t host(const char*, const char*, uint32_t, const char*, uint32_t, uint32_t, uint32_t, uint32_t)
{
    net_State.hostFlag = 1;
    return 0;
}
inline int32_t zero() { return 0; }
inline int32_t createPlayer(const char*, uint32_t serverFlag, const void*, uint32_t)
{
    net_State.ownId = kHostId;
    if (serverFlag)
        net_State.serverId = kHostId;
    return 0;
}
inline int32_t messageCount() { return static_cast<int32_t>(state().toHost.size()); }

// The next datagram for the host; system messages on the way fire their callbacks.
inline const uint8_t* getMessage()
{
    State& s = state();
    while (!s.toHost.empty()) {
        Event e = std::move(s.toHost.front());
        s.toHost.pop_front();
        net_State.senderId = e.from;
        if (e.kind == Kind::joined) {
            s.joinData = std::move(e.bytes);
            net_State.newPlayerData = s.joinData.empty() ? nullptr : s.joinData.data();
            net_State.newPlayerSize = static_cast<uint32_t>(s.joinData.size());
            net_State.joinCount++;
            if (net_State.playerAdded)
                net_State.playerAdded();
            net_State.newPlayerData = nullptr;
            net_State.newPlayerSize = 0;
            continue;
        }
        if (e.kind == Kind::left) {
            if (net_State.playerRemoved)
                net_State.playerRemoved();
            continue;
        }
        std::memcpy(s.recv.data(), e.bytes.data(), e.bytes.size());
        net_State.lastMsg = s.recv.data();
        net_State.lastMsgSize = static_cast<uint32_t>(e.bytes.size());
        net_State.recvCount++;
        return s.recv.data();
    }
    return nullptr;
}
inline int32_t sendToServer(const void*, uint32_t) { return 0; }
inline int32_t sendToClient(const void* data, uint32_t size, uint32_t id)
{
    Peer* p = peer(id);
    if (!p)
        return 1;
    const auto* b = static_cast<const uint8_t*>(data);
    p->inbox.emplace_back(b, b + size);
    state().datagramsToClients++;
    return 0;
}
inline int32_t sendToAll(const void*, uint32_t) { return 0; }
inline const char* playerName(uint32_t id)
{
    Peer* p = peer(id);
    return p ? p->name.c_str() : nullptr;
}
inline int32_t setPlayerName(uint32_t, const char*) { return 0; }
inline int32_t serverId(int32_t) { return 0; }
inline int32_t setPorts(uint32_t, uint32_t) { return 0; }
inline int32_t flag(uint32_t) { return 0; }
inline int32_t recvPort(uint32_t* port)
{
    *port = NET_DEFAULT_PORT;
    return 0;
}
inline int32_t address(uint32_t, uint32_t* a)
{
    *a = 0x0100007F;
    return 0;
}
inline int32_t sendPacket(const void* data, uint32_t size, uint32_t, uint32_t port)
{
    state().rawPackets.emplace_back(static_cast<const char*>(data), size);
    state().rawPorts.push_back(port);
    return 0;
}
inline int32_t appIdText(const char*) { return 0; }
inline void twoWords(uint32_t, uint32_t) {}
inline void oneWord(uint32_t) {}
inline int32_t addressAndPort(uint32_t, uint32_t* a, uint16_t* port)
{
    *a = 0x0100007F;
    *port = NET_DEFAULT_PORT;
    return 0;
}

// The host sends a peer away: it is forgotten, as a real transport forgets it.
inline int32_t dropPlayer(uint32_t id)
{
    State& s = state();
    for (size_t i = 0; i < s.peers.size(); ++i)
        if (s.peers[i].id == id) {
            s.peers.erase(s.peers.begin() + static_cast<std::ptrdiff_t>(i));
            s.dropped.push_back(id);
            return 0;
        }
    return 1;
}

inline const NetDriver kDriver = {
    netsess_Add,
    netsess_Remove,
    netsess_Clear,
    netsess_Find,
    netsess_GetByIndex,
    netsess_Number,
    init,
    shutdown,
    openLink,
    openLink,
    openSerial,
    openIpx,
    closeConnection,
    enumSessions,
    nothing,
    join,
    host,
    zero,
    createPlayer,
    zero,
    messageCount,
    getMessage,
    sendToServer,
    sendToServer,
    sendToClient,
    sendToClient,
    sendToAll,
    playerName,
    setPlayerName,
    serverId,
    nothing,
    setPorts,
    flag,
    recvPort,
    flag,
    address,
    sendPacket,
    zero,
    appIdText,
    twoWords,
    twoWords,
    oneWord,
    oneWord,
    oneWord,
    oneWord,
    addressAndPort,
    dropPlayer,
};

// The transport made current and opened, the host's player created (id 1).
inline void install()
{
    state() = State{};
    net_InstallDriver(&kDriver);
    net_Init();
    openLink(nullptr);
    createPlayer("Host", 1, nullptr, 0);
}
// Back to the DirectPlay table, as before any selection.
inline void uninstall()
{
    net_Shutdown();
    net_SelectDriver(0);
    state() = State{};
    net_State.ownId = net_State.serverId = 0;
}

// A new client peer, joining with the data given (none: no join data); its id.
inline uint32_t addClient(const std::string& name, std::vector<uint8_t> joinData = {})
{
    State& s = state();
    const uint32_t id = s.nextId++;
    s.peers.push_back({id, name, {}});
    s.toHost.push_back({Kind::joined, id, std::move(joinData)});
    return id;
}
inline void removeClient(uint32_t id) { state().toHost.push_back({Kind::left, id, {}}); }
// A datagram from a client to the host.
inline void sendToHost(uint32_t from, const uint8_t* data, int32_t length)
{
    state().toHost.push_back({Kind::data, from, std::vector<uint8_t>(data, data + length)});
    state().datagramsToHost++;
}
// The next datagram the host sent to that client; false when none waits.
inline bool take(uint32_t id, std::vector<uint8_t>* out)
{
    Peer* p = peer(id);
    if (!p || p->inbox.empty())
        return false;
    *out = std::move(p->inbox.front());
    p->inbox.pop_front();
    return true;
}

// The 28-byte join record as the pre-game code fills it, with no lobby data.
inline std::vector<uint8_t> joinRecord(const char* password, int32_t spawn1, int32_t spawn2, int32_t team,
                                       int32_t charClass)
{
    std::vector<uint8_t> j(30, 0);
    for (int i = 0; password && password[i] && i < 11; ++i)
        j[i] = static_cast<uint8_t>(password[i]);
    j[12] = static_cast<uint8_t>((spawn1 & 0x7F) | (spawn2 ? 0x80 : 0));
    j[13] = static_cast<uint8_t>(team);
    j[18] = static_cast<uint8_t>(charClass);
    j[19] = static_cast<uint8_t>(charClass >> 8);
    return j;
}

// One message a client received.
struct Received {
    uint8_t type;
    std::vector<uint8_t> payload;
};

// One client's side of the protocol: its queue toward the host and what came back.
class TestClient {
public:
    explicit TestClient(uint32_t id)
        : id_(id)
        , queue_(std::make_unique<NetMsgQueue>())
    {
        netmsg_ResetQueue(queue_.get(), 0);
    }
    uint32_t id() const { return id_; }
    NetMsgQueue& queue() { return *queue_; }
    int32_t send(int32_t type, int32_t reliable, int32_t count, const void* payload, int32_t length)
    {
        return netmsg_Queue(queue_.get(), type, reliable, count, payload, length);
    }
    // Builds and sends one packet (nothing when there is nothing to send); its length.
    int32_t flush()
    {
        uint8_t packet[NETMSG_PACKET_MAX];
        const int32_t n = netmsg_BuildPacket(queue_.get(), packet, sizeof packet);
        if (n > 0)
            sendToHost(id_, packet, n);
        netmsg_PacketDone(queue_.get(), n > 0);
        return n;
    }
    // Reads every datagram that waits for this client; the datagrams read.
    int32_t pump()
    {
        int32_t n = 0;
        std::vector<uint8_t> d;
        while (take(id_, &d)) {
            receive(d.data(), static_cast<int32_t>(d.size()));
            ++n;
        }
        return n;
    }
    // Reads one datagram that reached this client by another carrier (a real link).
    void receive(const uint8_t* data, int32_t length)
    {
        current() = this;
        netmsg_ReadPacket(queue_.get(), &index(), nullptr, data, length);
        current() = nullptr;
    }
    std::vector<Received> got;
    int32_t count(uint8_t type) const
    {
        int32_t n = 0;
        for (const Received& r : got)
            n += r.type == type;
        return n;
    }

private:
    static TestClient*& current()
    {
        static TestClient* c = nullptr;
        return c;
    }
    template <int Type> static void record(ClientSlot*, const uint8_t* p, int32_t n)
    {
        if (current())
            current()->got.push_back({static_cast<uint8_t>(Type), std::vector<uint8_t>(p, p + n)});
    }
    template <size_t... I> static std::array<MsgHandlerRow, sizeof...(I) + 1> makeRows(std::index_sequence<I...>)
    {
        static const int context = 1;
        return {{{static_cast<uint32_t>(I + 1), &context, &record<static_cast<int>(I + 1)>, 0}...,
                 {0, nullptr, nullptr, 0}}};
    }
    // Every server message type 1..82 is recorded.
    static const std::array<MsgHandlerRow, 83>& rows()
    {
        static const auto r = makeRows(std::make_index_sequence<82>{});
        return r;
    }
    // Index = type, built here rather than in the memory manager's heap, which tests renew.
    static const NetHandlerIndex& index()
    {
        static const MsgHandlerRow* byType[83] = {};
        static const NetHandlerIndex i = [] {
            for (const MsgHandlerRow& r : rows())
                if (r.context)
                    byType[r.type] = &r;
            return NetHandlerIndex{byType, 83};
        }();
        return i;
    }
    uint32_t id_;
    std::unique_ptr<NetMsgQueue> queue_;
};

} // namespace testnet

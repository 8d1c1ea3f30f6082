// Reliable delivery end to end: a client queue and a server queue exchange packets through
// the hosting machine's loopback pair or through real UDP sockets on 127.0.0.1, with a shim
// that drops one datagram in five.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "net/netdrv.h"
#include "net/netgame.h"
#include "net/netmsg.h"
#include "platform/net.h"

namespace {

enum : uint8_t { kReliable = 1, kUnreliable = 2 };

struct Side {
    NetMsgQueue q;
    std::vector<uint32_t> reliable;
    std::vector<uint32_t> unreliable;
    uint32_t nextReliable = 0;
    uint32_t nextUnreliable = 0;
};

uint32_t idOf(const uint8_t* p, int32_t n)
{
    if (n < 4)
        return 0xFFFFFFFF;
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

void onReliable(ClientSlot* s, const uint8_t* p, int32_t n) { ((Side*)s)->reliable.push_back(idOf(p, n)); }
void onUnreliable(ClientSlot* s, const uint8_t* p, int32_t n) { ((Side*)s)->unreliable.push_back(idOf(p, n)); }

const int kCtx = 0;
const MsgHandlerRow kRows[] = {
    {kReliable, &kCtx, onReliable, 0}, {kUnreliable, &kCtx, onUnreliable, 0}, {0, nullptr, nullptr, 0}};

// A way from one side to the other. send() may be told to lose the datagram.
struct Wire {
    virtual ~Wire() = default;
    virtual void send(bool fromClient, const uint8_t* data, int32_t len) = 0;
    // Every datagram now waiting for that side, handed to fn.
    virtual void receive(bool atServer, const std::function<void(const uint8_t*, int32_t)>& fn) = 0;
};

struct LoopbackWire : Wire {
    LoopbackWire()
    {
        net_OwnsSimulation = 1;
        net_MultiplayerGame = 1;
        net_State.ownId = 1;
        netmsg_ClearLoopback(&netmsg_ToServer);
        netmsg_ClearLoopback(&netmsg_ToClient);
    }
    ~LoopbackWire() override
    {
        net_MultiplayerGame = 0;
        net_State.ownId = 0;
    }
    void send(bool fromClient, const uint8_t* data, int32_t len) override
    {
        if (fromClient)
            netmsg_SendPacket(data, len);
        else
            netmsg_ServerSendPacket(1, data, len);
    }
    void receive(bool atServer, const std::function<void(const uint8_t*, int32_t)>& fn) override
    {
        uint8_t buf[NETMSG_RECV_BUFFER];
        int32_t len = 0, local = 0;
        uint32_t sender = 0;
        while ((atServer ? netmsg_ServerReceive(buf, sizeof buf, &len, &sender, &local)
                         : netmsg_Receive(buf, sizeof buf, &len, &sender, &local)) == 0)
            fn(buf, len);
    }
};

struct UdpWire : Wire {
    const uint32_t kLocal = pnet_Address(127, 0, 0, 1);
    PlatSocket sock[2] = {PNET_NO_SOCKET, PNET_NO_SOCKET}; // 0 client, 1 server
    uint16_t port[2] = {0, 0};
    int pending[2] = {0, 0};
    UdpWire()
    {
        pnet_Startup();
        for (int i = 0; i < 2; ++i) {
            sock[i] = pnet_OpenUdp(kLocal, 0);
            port[i] = pnet_LocalPort(sock[i]);
        }
    }
    ~UdpWire() override
    {
        for (PlatSocket s : sock)
            pnet_Close(s);
        pnet_Cleanup();
    }
    bool ok() const { return sock[0] != PNET_NO_SOCKET && sock[1] != PNET_NO_SOCKET && port[0] && port[1]; }
    void send(bool fromClient, const uint8_t* data, int32_t len) override
    {
        const int to = fromClient ? 1 : 0;
        if (pnet_SendTo(sock[fromClient ? 0 : 1], data, len, kLocal, port[to]) == len)
            pending[to]++;
    }
    void receive(bool atServer, const std::function<void(const uint8_t*, int32_t)>& fn) override
    {
        const int at = atServer ? 1 : 0;
        uint8_t buf[NETMSG_RECV_BUFFER];
        for (;;) {
            // Wait briefly only for datagrams known to be on their way.
            if (pnet_Wait(sock[at], 0, pending[at] > 0 ? 200 : 0) != 1)
                break;
            uint32_t from = 0;
            uint16_t fromPort = 0;
            const int32_t n = pnet_RecvFrom(sock[at], buf, sizeof buf, &from, &fromPort);
            if (n < 0)
                break;
            if (pending[at] > 0)
                pending[at]--;
            // Only the peer's own socket is listened to.
            if (from == kLocal && fromPort == port[1 - at])
                fn(buf, n);
        }
        pending[at] = 0;
    }
};

struct Drop {
    bool random;
    uint32_t seed;
};

class Reliable : public ::testing::TestWithParam<std::tuple<int, Drop>> {
protected:
    void SetUp() override
    {
        host_ = net_OwnsSimulation;
        mp_ = net_MultiplayerGame;
    }
    void TearDown() override
    {
        net_OwnsSimulation = host_;
        net_MultiplayerGame = mp_;
    }
    int32_t host_ = 1, mp_ = 0;
};

// Queues the side's next messages while its queue has room for them.
void feed(Side& s, uint32_t total)
{
    for (int k = 0; k < 6 && s.q.sendList.count < 200; ++k) {
        uint8_t p[64] = {};
        if (s.nextReliable < total && (k % 2 == 0 || s.nextUnreliable >= total)) {
            std::memcpy(p, &s.nextReliable, 4); // little-endian host
            ASSERT_EQ(netmsg_Queue(&s.q, kReliable, 1, -1, p, sizeof p), 0);
            s.nextReliable++;
        } else if (s.nextUnreliable < total) {
            std::memcpy(p, &s.nextUnreliable, 4);
            ASSERT_EQ(netmsg_Queue(&s.q, kUnreliable, 0, 1, p, 20), 0);
            s.nextUnreliable++;
        }
    }
}

bool hasReliableWaiting(const NetMsgQueue& q)
{
    for (int16_t k = q.sendList.first; k >= 0; k = q.entries[k].next)
        if (q.entries[k].sendCount == NETMSG_UNTIL_ACKED)
            return true;
    return false;
}

bool done(const Side& client, const Side& server, uint32_t total)
{
    return client.nextReliable == total && server.nextReliable == total && client.nextUnreliable == total &&
        server.nextUnreliable == total && !hasReliableWaiting(client.q) && !hasReliableWaiting(server.q);
}

void checkDelivery(const Side& got, uint32_t total)
{
    ASSERT_EQ(got.reliable.size(), total);
    for (uint32_t i = 0; i < total; ++i)
        ASSERT_EQ(got.reliable[i], i) << "reliable message out of order or repeated";
    for (size_t i = 1; i < got.unreliable.size(); ++i)
        ASSERT_LT(got.unreliable[i - 1], got.unreliable[i]) << "unreliable message repeated or reordered";
    EXPECT_GT(got.unreliable.size(), 0u);
}

// A datagram a third party slips in once, as if from the peer: far ahead (just under the
// jump limit), acknowledging 0xFFFFFFFF, carrying messages under the reliable sequences
// that the peer still has to deliver.
std::vector<uint8_t> forgedFarAhead(const NetMsgQueue& at, const NetMsgQueue& peer)
{
    std::vector<uint8_t> d(8);
    const uint32_t seq = at.highestRecv + NETMSG_SEQUENCE_JUMP - 1, ack = 0xFFFFFFFF;
    std::memcpy(d.data(), &seq, 4);
    std::memcpy(d.data() + 4, &ack, 4);
    int n = 0;
    for (int16_t k = peer.sendList.first; k >= 0 && n < NETMSG_WINDOW; k = peer.entries[k].next, ++n) {
        const uint16_t rs = peer.entries[k].relSeq;
        d.insert(d.end(), {0xA0, kReliable, 4, (uint8_t)rs, (uint8_t)(rs >> 8), 0xEF, 0xBE, 0xAD, 0xDE});
    }
    return d;
}

// Runs the exchange to its end; with forge, each side meets a forged datagram mid-way.
void exchange(int wireKind, const Drop& drop, bool forge)
{
    std::unique_ptr<Wire> wire;
    if (wireKind == 0) {
        wire = std::make_unique<LoopbackWire>();
    } else {
        auto udp = std::make_unique<UdpWire>();
        if (!udp->ok())
            GTEST_SKIP() << "no UDP on 127.0.0.1";
        wire = std::move(udp);
    }
    NetHandlerIndex index = {};
    ASSERT_EQ(netmsg_BuildHandlerIndex(&index, kRows), 0);
    auto client = std::make_unique<Side>();
    auto server = std::make_unique<Side>();
    netmsg_ResetQueue(&client->q, 0);
    netmsg_ResetQueue(&server->q, 1);
    // Start near the top so delivery runs across the wrap from 32000 to 1.
    client->q.relSeq = 31900;
    server->q.relSeq = 31900;

    const uint32_t total = 400;
    std::minstd_rand rng(drop.seed);
    uint32_t datagrams = 0, dropped = 0;
    auto lose = [&]() {
        ++datagrams;
        const bool out = drop.random ? rng() % 5 == 0 : datagrams % 5 == 0;
        dropped += out;
        return out;
    };
    auto flush = [&](Side& s, bool fromClient) {
        uint8_t buf[NETMSG_PACKET_MAX];
        const int32_t n = netmsg_BuildPacket(&s.q, buf, sizeof buf);
        if (n == 0)
            return;
        if (!lose())
            wire->send(fromClient, buf, n);
        netmsg_PacketDone(&s.q, 1); // the transport took it; the shim lost it later
    };
    auto inject = [&](Side& at, const std::vector<uint8_t>& d) {
        netmsg_ReadPacket(&at.q, &index, (ClientSlot*)&at, d.data(), (int32_t)d.size());
    };

    // Bounded twice over: by rounds and by the clock, so a stuck exchange ends the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int round = 0;
    for (; round < 20000 && std::chrono::steady_clock::now() < deadline; ++round) {
        feed(*client, total);
        feed(*server, total);
        if (forge && round == 40)
            inject(*server, forgedFarAhead(server->q, client->q));
        if (forge && round == 60)
            inject(*client, forgedFarAhead(client->q, server->q));
        flush(*client, true);
        wire->receive(true, [&](const uint8_t* d, int32_t n) {
            netmsg_ReadPacket(&server->q, &index, (ClientSlot*)server.get(), d, n);
        });
        flush(*server, false);
        wire->receive(false, [&](const uint8_t* d, int32_t n) {
            netmsg_ReadPacket(&client->q, &index, (ClientSlot*)client.get(), d, n);
        });
        if (done(*client, *server, total))
            break;
    }
    netmsg_BuildHandlerIndex(&index, nullptr);
    ASSERT_TRUE(done(*client, *server, total)) << "delivery did not finish in " << round << " rounds";
    EXPECT_GT(dropped, datagrams / 8);
    checkDelivery(*server, total);
    checkDelivery(*client, total);
    EXPECT_EQ(client->q.blocked, 0);
    EXPECT_EQ(server->q.blocked, 0);
}

TEST_P(Reliable, every_reliable_message_arrives_once_and_in_order)
{
    exchange(std::get<0>(GetParam()), std::get<1>(GetParam()), false);
}

// The forged datagram neither makes either side refuse the peer's later packets nor
// drops or replaces a reliable message still on its way.
TEST_P(Reliable, forged_datagrams_mid_way_change_nothing_that_arrives)
{
    exchange(std::get<0>(GetParam()), std::get<1>(GetParam()), true);
}

INSTANTIATE_TEST_SUITE_P(Wires, Reliable,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::Values(Drop{false, 0}, Drop{true, 12345}, Drop{true, 777})),
                         [](const auto& info) {
                             const int w = std::get<0>(info.param);
                             const Drop d = std::get<1>(info.param);
                             return std::string(w == 0 ? "loopback" : "udp") +
                                 (d.random ? "_random" + std::to_string(d.seed) : std::string("_every_fifth"));
                         });

} // namespace

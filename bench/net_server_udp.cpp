// The server frame of bench/net_server.cpp, but over real UDP on the loopback: the host
// runs the game's TCP/IP driver, each of its 16 clients a session link of its own that
// joined through the handshake. Counters: core_share, the server frame's time as a share
// of one core at 62.5 updates a second (goal under 0.1), bytes_per_client, the bytes a
// second the server sends each client, received_per_client, what reached them, and
// client_sent_per_client, what each client sends; seconds are the game's (62.5 frames).
// clients_in_game must stay 16: the clients play as the game's client does (one packet
// every 6 updates, their challenges answered), so that none is sent away during the run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_server.h"
#include "foundation/text/config.h"
#include "net/netdrv.h"
#include "net/netmsg.h"
#include "platform/net.h"
#include "platform/wirelink.h"

namespace {

using namespace benchserver;

const uint32_t kLo = pnet_Address(127, 0, 0, 1);

// One client: its protocol queue and its link; what it receives is read and acknowledged,
// and the server's challenges are answered as the game's client answers them.
struct UdpClient {
    std::unique_ptr<WlinkLink, void (*)(WlinkLink*)> link{nullptr, nullptr};
    std::unique_ptr<NetMsgQueue> queue = std::make_unique<NetMsgQueue>();
    uint32_t id = 0;
    uint64_t bytes = 0, sent = 0;
    void pump()
    {
        wlink_Poll(link.get());
        WlinkEvent kind;
        uint32_t sender, player;
        uint8_t buf[WLINK_PAYLOAD_MAX];
        uint32_t size = sizeof buf;
        while (wlink_Next(link.get(), &kind, &sender, &player, buf, &size)) {
            if (kind == WlinkEvent::data && size <= sizeof buf) {
                bytes += size;
                current() = this;
                netmsg_ReadPacket(queue.get(), &index(), nullptr, buf, static_cast<int32_t>(size));
                current() = nullptr;
            }
            size = sizeof buf;
        }
    }
    void flush()
    {
        uint8_t packet[NETMSG_PACKET_MAX];
        const int32_t n = netmsg_BuildPacket(queue.get(), packet, sizeof packet);
        if (n > 0 && wlink_Send(link.get(), 0, packet, static_cast<uint32_t>(n), false) == WLINK_OK)
            sent += static_cast<uint64_t>(n);
        netmsg_PacketDone(queue.get(), n > 0);
    }

private:
    static UdpClient*& current()
    {
        static UdpClient* c = nullptr;
        return c;
    }
    template <int Type> static void challenge(ClientSlot*, const uint8_t* p, int32_t n)
    {
        uint8_t out[64];
        int32_t type = 0, length = 0;
        if (current() && answerChallenge(Type, p, n, out, sizeof out, &type, &length))
            netmsg_Queue(current()->queue.get(), type, 1, -1, out, length);
    }
    static const NetHandlerIndex& index()
    {
        static const int context = 1;
        static const MsgHandlerRow rows[] = {{54, &context, &challenge<54>, 0}, {64, &context, &challenge<64>, 0}};
        static const MsgHandlerRow* byType[83] = {};
        static const NetHandlerIndex i = [] {
            for (const MsgHandlerRow& r : rows)
                byType[r.type] = &r;
            return NetHandlerIndex{byType, 83};
        }();
        return i;
    }
};

bool joinClient(UdpClient& c, uint16_t port, int index)
{
    c.link = wlink_Open(0, kLo, port);
    netmsg_ResetQueue(c.queue.get(), 0);
    std::vector<WlinkSessionInfo> found;
    auto add = [](const WlinkSessionInfo& s, void* ctx) {
        static_cast<std::vector<WlinkSessionInfo>*>(ctx)->push_back(s);
    };
    for (int i = 0; i < 50 && found.empty(); ++i) {
        wlink_Enumerate(c.link.get(), net_AppId, add, &found);
        net_GameCycleNotify();
    }
    if (found.empty())
        return false;
    int32_t r = wlink_Join(c.link.get(), found[0].sessionId, net_AppId, nullptr);
    for (int i = 0; i < 50 && r == WLINK_CONNECTING; ++i) {
        net_GameCycleNotify();
        r = wlink_Join(c.link.get(), found[0].sessionId, net_AppId, nullptr);
    }
    if (r != WLINK_OK)
        return false;
    uint8_t join[30] = {};
    join[13] = static_cast<uint8_t>(1 + index % 2);
    join[18] = kCharClass;
    const std::string name = "Player" + std::to_string(index);
    for (int i = 0; i < 50 && !c.id; ++i) {
        c.id = wlink_CreatePlayer(c.link.get(), name.c_str(), join, sizeof join, 0);
        server_Frame(); // the host reads the creation and answers
    }
    return c.id != 0;
}

void BM_ServerFrameUdp(benchmark::State& state)
{
    TempDir dir("bench_server_udp", false);
    pnet_Startup();
    if (!start(dir)) {
        state.SkipWithError("no items or no pools");
        return;
    }
    const PlatSocket probe = pnet_OpenUdp(0, 0);
    const uint16_t port = pnet_LocalPort(probe);
    pnet_Close(probe);
    config_Block.mp_gameport = port;
    wlink_SetSearchAddress("127.0.0.1");
    server_Init();
    const NetAddressRecord lan{"255.255.255.255"};
    if (!server_OpenConnection(2, nullptr, nullptr, &lan) ||
        net_HostSession("Bench", "Host", 17, nullptr, 1, 0, port, 256) != 0 ||
        net_CreatePlayer("Host", 1, nullptr, 0) != 0) {
        state.SkipWithError("no session on the loopback");
        return;
    }
    server_SetupHostSlot("Host", 0, 0, 3);

    std::vector<UdpClient> clients(kClients);
    std::vector<std::vector<uint8_t>> data;
    for (int i = 0; i < kClients; ++i) {
        ClientSlot* s = nullptr;
        if (!joinClient(clients[i], port, i) || !(s = server_FindClientById(clients[i].id))) {
            state.SkipWithError("a client could not join");
            return;
        }
        data.push_back(placePlayer(s));
    }
    for (UdpClient& c : clients)
        c.bytes = c.sent = 0;
    // What the server sends is counted where it sends, apart from what reached the clients:
    // a datagram the loopback drops counts in the first only.
    const uint32_t sentBefore = netmsg_Traffic.bytesSent;

    uint32_t frame = 0;
    for (auto _ : state) {
        if (++frame % kInterval == 0)
            for (int i = 0; i < kClients; ++i) {
                clients[i].pump();
                netmsg_Queue(clients[i].queue.get(), 10, 0, 0, data[i].data(), static_cast<int32_t>(data[i].size()));
                clients[i].flush();
            }
        const auto t0 = std::chrono::steady_clock::now();
        server_Frame();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    const uint32_t sent = netmsg_Traffic.bytesSent - sentBefore;
    uint64_t bytes = 0, upstream = 0;
    int inGame = 0;
    for (UdpClient& c : clients) {
        c.pump();
        bytes += c.bytes;
        upstream += c.sent;
        const ClientSlot* s = server_FindClientById(c.id);
        inGame += s && s->state == SLOT_IN_GAME;
    }
    benchmark::DoNotOptimize(sink());
    state.counters["core_share"] =
        benchmark::Counter(1.0 / 62.5, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    const double gameSeconds = static_cast<double>(state.iterations()) / 62.5;
    const auto perClient = [&](double total) { return gameSeconds > 0 ? total / kClients / gameSeconds : 0; };
    state.counters["bytes_per_client"] = perClient(static_cast<double>(sent));
    state.counters["received_per_client"] = perClient(static_cast<double>(bytes));
    state.counters["client_sent_per_client"] = perClient(static_cast<double>(upstream));
    // Every client must still be in the game at the end: one sent away would lower the load.
    state.counters["clients_in_game"] = inGame;

    clients.clear();
    net_CloseSession();
    net_CloseConnection();
    net_Shutdown();
    wlink_SetSearchAddress(nullptr);
    stop();
    pnet_Cleanup();
}
BENCHMARK(BM_ServerFrameUdp)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

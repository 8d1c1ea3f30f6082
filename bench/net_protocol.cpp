// Reliable 64-byte messages of 16 clients through the protocol, the server
// acknowledging every packet: once through the hosting machine's in-memory
// loopback pair, and once over real UDP sockets on 127.0.0.1 (16 client sockets
// and one server socket, each datagram waited for and read back). Counters:
// messages per second, bytes on the wire (UDP payloads) per payload byte, and
// the least that framing allows (full packets of 6-byte frame headers behind
// one 8-byte packet header).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/memory/mem.h"
#include "net/netdrv.h"
#include "net/netgame.h"
#include "net/netmsg.h"
#include "platform/net.h"

namespace {

// Measures how many small messages per second the message queues carry, and how many wire bytes
// each payload byte costs. Each of the two runs builds one Protocol, which sets the process-wide
// network flags and holds a queue pair per client. For each client in turn, a packet is built from
// its own queue, carried across and read into the matching slot queue, whose next packet carries
// the acknowledgement back. Delivery is counted in the global s_delivered by the message handler,
// while Totals counts messages queued and bytes sent. report turns both into counters and a
// printed summary.
constexpr int kClients = 16;
constexpr int kPayload = 64;
constexpr int kFrame = 2 + 1 + 2; // flags, type, u8 length, reliable sequence
// The division rounds down, so the extra message always takes the queued frames past the room left
// under the target. With 69 bytes a frame, 690 bytes of room would give 10 + 1 = 11 messages, or
// 759 bytes.
constexpr int kPerFlush = (NETMSG_PACKET_TARGET - NETMSG_PACKET_HEADER) / (kFrame + kPayload) + 1;
constexpr uint32_t kLocalHost = pnet_Address(127, 0, 0, 1);

uint64_t s_delivered;
void onMessage(ClientSlot*, const uint8_t*, int32_t) { ++s_delivered; }
const int kCtx = 0;
// The table is passed without a length, so the zero row marks its end and must stay last.
const MsgHandlerRow kRows[] = {{1, &kCtx, onMessage, 0}, {0, nullptr, nullptr, 0}};

struct Pair {
    NetMsgQueue client;
    NetMsgQueue slot;
};

struct Totals {
    // wire adds up both directions, acknowledgements included. sent counts messages as they are
    // queued, before they are in a packet.
    uint64_t wire = 0, sent = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// The protocol's state for a run: the game flags, the heap, the handler index,
// the queues, the packet buffers and the totals.
struct Protocol {
    NetHandlerIndex index = {};
    std::unique_ptr<Pair[]> pairs = std::make_unique<Pair[]>(kClients);
    uint8_t packet[NETMSG_PACKET_MAX];
    uint8_t recv[NETMSG_RECV_BUFFER];
    Totals t;
    bool ok = false;
    // Sets process-wide state, so two of these must not be alive together. t starts its clock
    // before this body runs, so the printed rate also covers this set-up.
    Protocol()
    {
        net_OwnsSimulation = 1;
        net_MultiplayerGame = 1;
        net_State.ownId = 1;
        mem_Init();
        ok = netmsg_BuildHandlerIndex(&index, kRows) == 0;
        for (int i = 0; i < kClients; ++i) {
            netmsg_ResetQueue(&pairs[i].client, uint32_t(i));
            netmsg_ResetQueue(&pairs[i].slot, uint32_t(i));
        }
        // The counter is global and outlives a run, so without this the second benchmark would
        // start from the first one's total.
        s_delivered = 0;
    }
    ~Protocol()
    {
        net_MultiplayerGame = 0;
        net_State.ownId = 0;
        netmsg_BuildHandlerIndex(&index, nullptr);
    }
};

// A packet's worth of messages queued on the client's side and built into packet: its length.
int32_t clientPacket(Pair& q, Totals& t, uint8_t* packet)
{
    static const uint8_t payload[kPayload] = {};
    for (int k = 0; k < kPerFlush; ++k) {
        // Type 1 is the one that kRows routes to onMessage, so the two must change together.
        netmsg_Queue(&q.client, 1, 1, -1, payload, kPayload);
        ++t.sent;
    }
    return netmsg_BuildPacket(&q.client, packet, NETMSG_PACKET_MAX);
}

void report(benchmark::State& state, const char* what, const Totals& t)
{
    state.SetItemsProcessed(int64_t(s_delivered));
    // The library divides this by the time it measured for the loop, whereas the printed rate uses
    // wall time since t was built.
    state.counters["msgs_per_s"] = benchmark::Counter(double(s_delivered), benchmark::Counter::kIsRate);
    double perPayload = s_delivered ? double(t.wire) / double(s_delivered * kPayload) : 0;
    // The bound covers the client's packets only, without acknowledgements. With an 8-byte header
    // and 7 messages it would be (8 + 7 * 69) / (7 * 64) = 491 / 448, about 1.096.
    double limit = double(NETMSG_PACKET_HEADER + kPerFlush * (kFrame + kPayload)) / double(kPerFlush * kPayload);
    state.counters["wire_per_payload"] = perPayload;
    state.counters["framing_limit"] = limit;
    // Anything queued but not yet handed to onMessage counts here, including messages still
    // waiting in a queue at the end.
    state.counters["lost"] = double(t.sent - s_delivered);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t.start).count();
    std::printf("protocol %s: %d clients, %d reliable %d-byte messages a packet each, every packet acknowledged:\n"
                "%llu delivered (%.0f a second), %llu lost, %.3f wire bytes a payload byte (framing allows %.3f)\n",
                what, kClients, kPerFlush, kPayload, static_cast<unsigned long long>(s_delivered),
                seconds > 0 ? double(s_delivered) / seconds : 0.0,
                static_cast<unsigned long long>(t.sent - s_delivered), perPayload, limit);
}

void BM_LoopbackReliable(benchmark::State& state)
{
    Protocol p;
    if (!p.ok) {
        state.SkipWithError("no memory for the handler index");
        return;
    }
    auto& packet = p.packet;
    auto& recv = p.recv;
    Totals& t = p.t;
    for (auto _ : state) {
        for (int i = 0; i < kClients; ++i) {
            Pair& q = p.pairs[i];
            int32_t len = clientPacket(q, t, packet);
            netmsg_SendPacket(packet, len);
            netmsg_PacketDone(&q.client, 1);
            t.wire += uint64_t(len);
            int32_t got = 0, local = 0;
            uint32_t sender = 0;
            // Each packet is taken up before the next client sends, so it is read into q.slot
            // without looking at sender.
            if (netmsg_ServerReceive(recv, sizeof recv, &got, &sender, &local) == 0)
                netmsg_ReadPacket(&q.slot, &p.index, nullptr, recv, got);
            len = netmsg_BuildPacket(&q.slot, packet, sizeof packet); // the acknowledgement
            netmsg_ServerSendPacket(1, packet, len);
            netmsg_PacketDone(&q.slot, 1);
            t.wire += uint64_t(len);
            if (netmsg_Receive(recv, sizeof recv, &got, &sender, &local) == 0)
                netmsg_ReadPacket(&q.client, &p.index, nullptr, recv, got);
        }
    }
    report(state, "over the in-memory loopback", t);
}
BENCHMARK(BM_LoopbackReliable)->Iterations(20000);

// One datagram from a socket, waited for up to a second: its length, or -1.
int32_t receive(PlatSocket s, uint8_t* buf, int32_t size, uint16_t* port)
{
    // A missing datagram costs the full second inside the timed loop, so even a few losses pull
    // the UDP rate down sharply.
    if (pnet_Wait(s, 0, 1000) != 1)
        return -1;
    uint32_t address = 0;
    return pnet_RecvFrom(s, buf, size, &address, port);
}

void BM_UdpReliable(benchmark::State& state)
{
    if (pnet_Startup() != 0) {
        state.SkipWithError("no sockets");
        return;
    }
    PlatSocket server = pnet_OpenUdp(kLocalHost, 0);
    PlatSocket clients[kClients];
    uint16_t clientPort[kClients];
    bool ok = server != PNET_NO_SOCKET;
    for (int i = 0; i < kClients; ++i) {
        // Port 0 lets the system pick a free port, which is then read back. The loop runs on after
        // a failure so that each entry of clients is set before the closing loop tests it.
        clients[i] = pnet_OpenUdp(kLocalHost, 0);
        clientPort[i] = clients[i] != PNET_NO_SOCKET ? pnet_LocalPort(clients[i]) : 0;
        ok = ok && clientPort[i] != 0;
    }
    const uint16_t serverPort = ok ? pnet_LocalPort(server) : 0;
    {
        Protocol p;
        if (!ok || !serverPort || !p.ok) {
            state.SkipWithError("no UDP sockets on 127.0.0.1");
        } else {
            auto& packet = p.packet;
            auto& recv = p.recv;
            Totals& t = p.t;
            for (auto _ : state) {
                for (int i = 0; i < kClients; ++i) {
                    Pair& q = p.pairs[i];
                    int32_t len = clientPacket(q, t, packet);
                    if (pnet_SendTo(clients[i], packet, len, kLocalHost, serverPort) == len)
                        t.wire += uint64_t(len);
                    netmsg_PacketDone(&q.client, 1);
                    uint16_t from = 0;
                    int32_t got = receive(server, recv, sizeof recv, &from);
                    // The sender's port names its slot.
                    int slot = -1;
                    // After a timeout got is -1, so the search is skipped and slot stays -1.
                    for (int c = 0; c < kClients && got > 0; ++c)
                        if (clientPort[c] == from)
                            slot = c;
                    if (slot < 0)
                        continue;
                    // Everything from here to the reply goes by slot rather than i, since a
                    // datagram left from an earlier turn may come from another client.
                    netmsg_ReadPacket(&p.pairs[slot].slot, &p.index, nullptr, recv, got);
                    len = netmsg_BuildPacket(&p.pairs[slot].slot, packet, sizeof packet); // the acknowledgement
                    if (pnet_SendTo(server, packet, len, kLocalHost, clientPort[slot]) == len)
                        t.wire += uint64_t(len);
                    netmsg_PacketDone(&p.pairs[slot].slot, 1);
                    got = receive(clients[i], recv, sizeof recv, &from);
                    if (got > 0)
                        netmsg_ReadPacket(&q.client, &p.index, nullptr, recv, got);
                }
            }
            report(state, "over UDP on 127.0.0.1", t);
        }
    }
    // Reached after a failed set-up too, so sockets that did open are closed. The block above has
    // ended by now, so Protocol has already reset its flags.
    for (PlatSocket c : clients)
        if (c != PNET_NO_SOCKET)
            pnet_Close(c);
    if (server != PNET_NO_SOCKET)
        pnet_Close(server);
    pnet_Cleanup();
}
// A tenth of the loopback's rounds, yet still 2000 * 16 = 32000 client packets, each waited for
// through the system.
BENCHMARK(BM_UdpReliable)->Iterations(2000);

} // namespace

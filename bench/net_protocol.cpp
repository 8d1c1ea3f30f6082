// Reliable 64-byte messages of 16 clients through the protocol and the hosting machine's
// loopback pair, with the server acknowledging every packet. Counters: messages per second,
// bytes on the wire per payload byte, and the least that framing allows (full packets of
// 6-byte frame headers behind one 8-byte packet header).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "foundation/memory/mem.h"
#include "net/netdrv.h"
#include "net/netgame.h"
#include "net/netmsg.h"

namespace {

constexpr int kClients = 16;
constexpr int kPayload = 64;
constexpr int kFrame = 2 + 1 + 2; // flags, type, u8 length, reliable sequence

uint64_t s_delivered;
void onMessage(ClientSlot*, const uint8_t*, int32_t) { ++s_delivered; }
const int kCtx = 0;
const MsgHandlerRow kRows[] = {{1, &kCtx, onMessage, 0}, {0, nullptr, nullptr, 0}};

struct Pair {
    NetMsgQueue client;
    NetMsgQueue slot;
};

void BM_LoopbackReliable(benchmark::State& state)
{
    net_OwnsSimulation = 1;
    net_MultiplayerGame = 1;
    net_State.ownId = 1;
    mem_Init();
    NetHandlerIndex index = {};
    if (netmsg_BuildHandlerIndex(&index, kRows) != 0) {
        state.SkipWithError("no memory for the handler index");
        return;
    }

    auto pairs = std::make_unique<Pair[]>(kClients);
    for (int i = 0; i < kClients; ++i) {
        netmsg_ResetQueue(&pairs[i].client, (uint32_t)i);
        netmsg_ResetQueue(&pairs[i].slot, (uint32_t)i);
    }
    uint8_t payload[kPayload] = {};
    uint8_t packet[NETMSG_PACKET_MAX];
    uint8_t recv[NETMSG_RECV_BUFFER];
    const int perFlush = (NETMSG_PACKET_TARGET - NETMSG_PACKET_HEADER) / (kFrame + kPayload) + 1;
    uint64_t wire = 0, sent = 0;
    s_delivered = 0;

    for (auto _ : state) {
        for (int i = 0; i < kClients; ++i) {
            Pair& p = pairs[i];
            for (int k = 0; k < perFlush; ++k) {
                netmsg_Queue(&p.client, 1, 1, -1, payload, kPayload);
                ++sent;
            }
            int32_t len = netmsg_BuildPacket(&p.client, packet, sizeof packet);
            netmsg_SendPacket(packet, len);
            netmsg_PacketDone(&p.client, 1);
            wire += (uint64_t)len;
            int32_t got = 0, local = 0;
            uint32_t sender = 0;
            if (netmsg_ServerReceive(recv, sizeof recv, &got, &sender, &local) == 0)
                netmsg_ReadPacket(&p.slot, &index, nullptr, recv, got);
            len = netmsg_BuildPacket(&p.slot, packet, sizeof packet); // the acknowledgement
            netmsg_ServerSendPacket(1, packet, len);
            netmsg_PacketDone(&p.slot, 1);
            wire += (uint64_t)len;
            if (netmsg_Receive(recv, sizeof recv, &got, &sender, &local) == 0)
                netmsg_ReadPacket(&p.client, &index, nullptr, recv, got);
        }
    }
    state.SetItemsProcessed((int64_t)s_delivered);
    state.counters["msgs_per_s"] = benchmark::Counter((double)s_delivered, benchmark::Counter::kIsRate);
    state.counters["wire_per_payload"] = (double)wire / (double)(s_delivered * kPayload);
    state.counters["framing_limit"] =
        (double)(NETMSG_PACKET_HEADER + perFlush * (kFrame + kPayload)) / (double)(perFlush * kPayload);
    state.counters["lost"] = (double)(sent - s_delivered);
    net_MultiplayerGame = 0;
    net_State.ownId = 0;
    netmsg_BuildHandlerIndex(&index, nullptr);
}
BENCHMARK(BM_LoopbackReliable);

} // namespace

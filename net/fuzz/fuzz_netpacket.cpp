// Arbitrary datagrams into the packet reader. The input is a run of datagrams, each
// a u16 length and its bytes, read in turn by one queue that has sent packets of its own.
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/memory/mem.h"
#include "net/netmsg.h"
#include "testsupport/fuzz_seed.h"

namespace {

uint32_t s_sink;

// Handlers read their payload in place and check its length themselves.
void readIds(ClientSlot*, const uint8_t* p, int32_t n)
{
    for (int32_t i = 0; i + 4 <= n; i += 4)
        s_sink += (uint32_t)p[i] | ((uint32_t)p[i + 3] << 24);
}

void readText(ClientSlot*, const uint8_t* p, int32_t n)
{
    int32_t i = 0;
    while (i < n && p[i])
        ++i;
    s_sink += (uint32_t)i;
}

const int kCtx = 0;
const MsgHandlerRow kRows[] = {{1, &kCtx, readIds, 0},  {2, &kCtx, readText, 0},   {7, &kCtx, readIds, 0},
                               {65, &kCtx, readIds, 0}, {255, &kCtx, readText, 0}, {0, nullptr, nullptr, 0}};

NetHandlerIndex s_index;
NetMsgQueue s_queue;

std::vector<uint8_t> framed(const std::vector<std::vector<uint8_t>>& datagrams)
{
    std::vector<uint8_t> out;
    for (const auto& d : datagrams) {
        out.push_back((uint8_t)d.size());
        out.push_back((uint8_t)(d.size() >> 8));
        out.insert(out.end(), d.begin(), d.end());
    }
    return out;
}

// Packets made by the protocol's own writer: what a peer really sends.
std::vector<std::vector<uint8_t>> seeds()
{
    static NetMsgQueue q;
    netmsg_ResetQueue(&q, 0);
    std::vector<std::vector<uint8_t>> packets;
    const uint8_t ids[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    const char text[] = "player one";
    std::vector<uint8_t> big(600, 0x55);
    netmsg_Queue(&q, 1, 1, -1, ids, sizeof ids);
    netmsg_Queue(&q, 2, 0, 2, text, sizeof text);
    netmsg_Queue(&q, 65, 0, 1, big.data(), (int32_t)big.size());
    netmsg_Queue(&q, 7, 1, -1, nullptr, 0);
    uint8_t buf[NETMSG_PACKET_MAX];
    for (int i = 0; i < 3; ++i) {
        const int32_t n = netmsg_BuildPacket(&q, buf, sizeof buf);
        if (n > 0)
            packets.emplace_back(buf, buf + n);
        netmsg_PacketDone(&q, 1);
    }
    std::vector<std::vector<uint8_t>> out;
    out.push_back(framed(packets));
    out.push_back(framed({packets[0]}));
    out.push_back(framed({packets[0], packets[0]}));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    mem_Init();
    netmsg_BuildHandlerIndex(&s_index, kRows);
    fuzz_SeedCorpus(*argc, *argv, seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    netmsg_ResetQueue(&s_queue, 0);
    // Something of our own in flight, so acknowledgements have entries to free.
    const uint8_t b = 1;
    netmsg_Queue(&s_queue, 1, 1, -1, &b, 1);
    netmsg_Queue(&s_queue, 2, 0, 3, &b, 1);
    uint8_t out[NETMSG_PACKET_MAX];
    if (netmsg_BuildPacket(&s_queue, out, sizeof out) <= NETMSG_PACKET_HEADER)
        __builtin_trap(); // two messages waited
    netmsg_PacketDone(&s_queue, 1);

    size_t pos = 0;
    while (pos + 2 <= size) {
        size_t n = (size_t)data[pos] | ((size_t)data[pos + 1] << 8);
        pos += 2;
        if (n > size - pos)
            n = size - pos;
        // An exact-size copy, so reading one byte too far is caught.
        std::vector<uint8_t> dgram(data + pos, data + pos + n);
        netmsg_ReadPacket(&s_queue, &s_index, nullptr, dgram.data(), (int32_t)dgram.size());
        pos += n;
        const int32_t built = netmsg_BuildPacket(&s_queue, out, sizeof out);
        if (built > 0)
            netmsg_PacketDone(&s_queue, 1);
    }
    return 0;
}

// Arbitrary datagrams into the session link's reader, then into a hosting link and a
// joining one over loopback, so that every handler sees what the reader let through.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/net.h"
#include "platform/wirelink.h"
#include "testsupport/fuzz_seed.h"

namespace {

// The same sixteen bytes go into the seeded request and into the hosting link's appId, so the two
// agree.
const uint8_t kApp[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

std::vector<uint8_t> header(uint8_t kind) { return {0x4D, 0x42, 0x58, 0x31, kind, 1, 0, 0}; }

} // namespace

// libFuzzer calls this once before the first input. Each seed starts with the eight bytes from
// header(), so mutation begins from that shape.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::vector<uint8_t> enumReq = header(1);
    enumReq.insert(enumReq.end(), kApp, kApp + 16);
    std::vector<uint8_t> data = header(10);
    data.insert(data.end(), {0, 0, 0, 0, 'h', 'i'});
    std::vector<uint8_t> create = header(8);
    create.insert(create.end(), {3, 'b', 'o', 'b', 2, 0, 7, 7});
    fuzz_SeedCorpus(*argc, *argv, {enumReq, data, create, header(12)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size > 20000)
        return 0;
    WlinkPacket pk;
    // The reader runs before any socket is needed, so it is exercised even when the network fails
    // to start.
    wlink_Decode(bytes, static_cast<uint32_t>(size), &pk);
    // Bytes the reader hands out must lie inside the datagram; the trap turns a breach into a
    // crash the fuzzer reports.
    if (pk.kind != WlinkKind::none && pk.bytes && pk.size)
        if (pk.bytes < bytes || pk.bytes + pk.size > bytes + size)
            __builtin_trap();

    static bool started = pnet_Startup() == 0;
    if (!started)
        return 0;
    const uint32_t lo = pnet_Address(127, 0, 0, 1);
    // Links and socket are static: they are opened once, and their state carries over from one
    // input to the next.
    static auto host = wlink_Open(0, lo, 0);
    static auto client = wlink_Open(0, lo, 0);
    static PlatSocket raw = pnet_OpenUdp(lo, 0);
    if (!host || !client || raw == PNET_NO_SOCKET)
        return 0;
    static bool hosted = [] {
        WlinkHostParams p{};
        p.appId = kApp;
        p.name = "fuzz";
        p.maxPlayers = 4;
        return wlink_Host(host.get(), p) == WLINK_OK;
    }();
    (void)hosted;
    pnet_SendTo(raw, bytes, static_cast<int32_t>(size), lo, wlink_LocalPort(host.get()));
    pnet_SendTo(raw, bytes, static_cast<int32_t>(size), lo, wlink_LocalPort(client.get()));
    wlink_Poll(host.get());
    wlink_Poll(client.get());
    WlinkEvent kind;
    uint32_t sender, player, n = 64;
    uint8_t out[64];
    // n is passed by address, so it is set back to the full 64 before each further call.
    while (wlink_Next(host.get(), &kind, &sender, &player, out, &n))
        n = sizeof out;
    return 0;
}

#pragma once
// A gateway on the loopback for the tests: the scrambler and the framing as the text
// describes them, written apart from the client's, and a UDP peer that answers every
// request with a fixed text.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/text/crc.h"
#include "net/gateway/gate.h"
#include "platform/net.h"

namespace gatetest {

inline constexpr uint32_t kLoopback = pnet_Address(127, 0, 0, 1);

// The scrambler as the text describes it, written apart from the client's.
struct RefScrambler {
    uint32_t a, noKey, start;
    uint32_t hash(const char* key) const
    {
        if (!key)
            return noKey;
        const int64_t l = static_cast<int64_t>(std::strlen(key));
        int64_t sum = 0;
        for (int64_t i = 0; i < l; ++i) {
            const int64_t c = static_cast<signed char>(key[i]);
            sum += c * c + i;
        }
        return static_cast<uint32_t>((sum + l + start) & 0xFFFFFFFF);
    }
    std::vector<uint8_t> scramble(std::vector<uint8_t> b, const char* key) const
    {
        const size_t l = key ? std::strlen(key) : 0;
        const uint32_t x1 = (a * hash(key) + 1) % 65536, x2 = (a * x1 + 1) % 65536, x3 = (a * x2 + 1) % 65536;
        for (size_t i = 0; l && i < b.size(); ++i)
            b[i] = static_cast<uint8_t>((b[i] + static_cast<uint8_t>(key[i % l])) % 256);
        if (x3 % 2 == 1)
            b = std::vector<uint8_t>(b.rbegin(), b.rend());
        unsigned s = x1 % 256;
        for (size_t i = 0; i < b.size(); ++i) {
            b[i] = static_cast<uint8_t>((b[i] + i % 256 + s) % 256);
            s = (s + x2 % 256) % 256;
        }
        uint32_t g = x3;
        for (auto& c : b) {
            g = (a * g + 1) % 65536;
            c = static_cast<uint8_t>((c + g % 256) % 256);
        }
        return b;
    }
    bool x3Odd(const char* key) const
    {
        const uint32_t x1 = (a * hash(key) + 1) % 65536, x2 = (a * x1 + 1) % 65536;
        return ((a * x2 + 1) % 65536) % 2 == 1;
    }
};

inline RefScrambler reference()
{
    return {gate_Scrambler.multiplier, gate_Scrambler.noKeyStart, gate_Scrambler.hashStart};
}

// ---- a gateway peer on the loopback, answering with a fixed text

// The framing of the text, written apart: CRC word in front; from 32 bytes the CRC's bits
// go into bit 0 of the first 32 bytes and the word carries the bits they replaced.
inline std::vector<uint8_t> frame(const std::vector<uint8_t>& payload)
{
    const uint32_t crc = crc_Block(payload.data(), static_cast<uint32_t>(payload.size()));
    std::vector<uint8_t> out(4 + payload.size());
    std::memcpy(out.data() + 4, payload.data(), payload.size());
    uint32_t w = crc;
    if (payload.size() >= 32) {
        w = 0;
        for (int i = 0; i < 32; ++i) {
            w |= static_cast<uint32_t>(out[4 + i] & 1) << i;
            out[4 + i] = static_cast<uint8_t>((out[4 + i] & 0xFE) | ((crc >> i) & 1));
        }
    }
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(w >> (8 * i));
    return out;
}

inline std::vector<uint8_t> unframe(const uint8_t* d, size_t n)
{
    std::vector<uint8_t> p(d + 4, d + n);
    if (p.size() >= 32) {
        const uint32_t w = static_cast<uint32_t>(d[0]) | d[1] << 8 | d[2] << 16 | static_cast<uint32_t>(d[3]) << 24;
        for (int i = 0; i < 32; ++i)
            p[i] = static_cast<uint8_t>((p[i] & 0xFE) | ((w >> i) & 1));
    }
    return p;
}

struct GatewayPeer {
    PlatSocket sock = PNET_NO_SOCKET;
    uint16_t port = 0;
    std::string reply;
    bool badChecksum = false;
    std::atomic<int> requests{0};
    std::mutex m;
    std::vector<std::vector<uint8_t>> payloads; // the requests as they came, unframed
    std::atomic<bool> quit{false};
    std::thread t;

    explicit GatewayPeer(std::string text, bool bad = false, uint32_t address = kLoopback)
        : reply(std::move(text))
        , badChecksum(bad)
    {
        EXPECT_EQ(pnet_Startup(), 0);
        sock = pnet_OpenUdp(address, 0);
        EXPECT_NE(sock, PNET_NO_SOCKET);
        port = pnet_LocalPort(sock);
        t = std::thread([this] { run(); });
    }
    ~GatewayPeer()
    {
        quit = true;
        t.join();
        pnet_Close(sock);
        pnet_Cleanup();
    }
    void run()
    {
        std::vector<uint8_t> buf(70000);
        while (!quit) {
            if (pnet_Wait(sock, 0, 5) != 1)
                continue;
            uint32_t from = 0;
            uint16_t fromPort = 0;
            const int32_t n = pnet_RecvFrom(sock, buf.data(), static_cast<int32_t>(buf.size()), &from, &fromPort);
            if (n < 4)
                continue;
            std::vector<uint8_t> p = unframe(buf.data(), static_cast<size_t>(n));
            const RefScrambler ref = reference();
            {
                std::lock_guard<std::mutex> lock(m);
                payloads.push_back(p);
            }
            ++requests;
            if (reply.empty())
                continue;
            std::vector<uint8_t> text(reply.begin(), reply.end());
            std::vector<uint8_t> out = frame(ref.scramble(text, gate_Scrambler.key));
            if (badChecksum)
                out[0] ^= 0x55;
            (void)pnet_SendTo(sock, out.data(), static_cast<int32_t>(out.size()), from, fromPort);
        }
    }
};

} // namespace gatetest

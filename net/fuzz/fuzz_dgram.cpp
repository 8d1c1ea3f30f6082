// Arbitrary datagrams into the gateway's CRC unframing, then re-framing what passed.
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/gateway/dgram.h"
#include "testsupport/fuzz_seed.h"

namespace {

// Feeds each input to dgram_Decode with three output sizes and traps if the reported length
// exceeds the room given. What decodes is framed again by this helper, decoded once more and
// compared with the first result. An empty vector from the helper means that encoding failed, and
// the comparison is then skipped.
std::vector<uint8_t> frame(const std::vector<uint8_t>& p)
{
    std::vector<uint8_t> out(p.size() + 4);
    int32_t size = (int32_t)out.size();
    if (dgram_Encode(p.data(), (int32_t)p.size(), out.data(), &size) != 0)
        return {};
    out.resize((size_t)size);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::vector<uint8_t> shortOne(12, 'v');
    std::vector<uint8_t> longOne(80);
    // The text is 17 characters long, so the modulus repeats it without its terminator.
    for (size_t i = 0; i < longOne.size(); ++i)
        longOne[i] = (uint8_t)("VAR port = 7597\r\n"[i % 17]);
    fuzz_SeedCorpus(*argc, *argv, {frame(shortOne), frame(longOne)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    std::vector<uint8_t> d(data, data + size);
    // A 100-byte input is tried with room for 100, 50 and 0 bytes, so the too-small paths run as
    // well.
    for (size_t cap : {size, size / 2, (size_t)0}) {
        // Decoding gets a writable pointer, so each pass works on its own copy.
        std::vector<uint8_t> work = d;
        std::vector<uint8_t> out(cap);
        int32_t n = (int32_t)cap;
        if (dgram_Decode(work.data(), (int32_t)work.size(), out.data(), &n) == 0) {
            if (n < 0 || (size_t)n > cap)
                __builtin_trap();
            out.resize((size_t)n);
            std::vector<uint8_t> again = frame(out);
            std::vector<uint8_t> back(out.size());
            int32_t m = (int32_t)back.size();
            // A zero framing word reads as a long form first, so only the others must round-trip.
            const bool zeroWord = again.size() >= 4 && !again[0] && !again[1] && !again[2] && !again[3];
            if (!again.empty() && !zeroWord &&
                (dgram_Decode(again.data(), (int32_t)again.size(), back.data(), &m) != 0 || back != out))
                __builtin_trap();
        }
    }
    return 0;
}

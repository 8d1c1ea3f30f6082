// Arbitrary reply datagrams as the gateway client takes them: unframed, unscrambled and
// read for "VAR" values of every kind, with the scrambler's round trip checked.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "net/gateway/dgram.h"
#include "net/gateway/gate.h"
#include "testsupport/fuzz_seed.h"

namespace {

// Runs the gateway's reply path on arbitrary bytes: decode the frame, unscramble the payload, then
// look up variables in the text. The seeds are built the opposite way by this helper, which
// scrambles first and frames second, so they reach the parser. The input is also parsed directly,
// without depending on a valid frame.
std::vector<uint8_t> reply(const std::string& text)
{
    std::vector<uint8_t> p(text.begin(), text.end());
    gate_Scramble(p.data(), static_cast<int32_t>(p.size()), gate_Scrambler.key);
    std::vector<uint8_t> out(p.size() + 4);
    int32_t size = static_cast<int32_t>(out.size());
    if (dgram_Encode(p.data(), static_cast<int32_t>(p.size()), out.data(), &size) != 0)
        return {};
    out.resize(static_cast<size_t>(size));
    return out;
}

void readAll(const char* text)
{
    static const char* const kNames[] = {"POSTIPADDRESS", "POSTIPPORT", "CUS", "PVT", "", "VAR"};
    for (const char* name : kNames) {
        char out[32];
        int32_t number = 0;
        uint32_t address = 0;
        (void)gate_GetVar(text, name, GATE_VAR_TEXT, out, sizeof out);
        // A text lookup must leave a terminated string whether or not the name was found, so at
        // most 31 characters fit.
        if (std::strlen(out) >= sizeof out)
            __builtin_trap();
        (void)gate_GetVar(text, name, GATE_VAR_TEXT, out, 1);
        (void)gate_GetVar(text, name, GATE_VAR_NUMBER, &number, 0);
        (void)gate_GetVar(text, name, GATE_VAR_ADDRESS, &address, 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_SeedCorpus(*argc, *argv,
                    {reply("VAR POSTIPADDRESS 10.0.0.7\r\nVAR POSTIPPORT 27900\r\nVAR CUS \"a b\"\r\nVAR PVT p\r\n"),
                     reply("// none\nvar x 0x1F\rVAR y 1.2.3\n\n"), reply(std::string(1100, 'V') + " VAR a b\n")});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The limit is the largest payload, 65535, plus the four bytes of room that reply allows for
    // framing.
    if (size > 65539)
        return 0;
    std::vector<uint8_t> d(data, data + size);
    std::vector<uint8_t> payload(65535);
    int32_t n = static_cast<int32_t>(payload.size());
    if (dgram_Decode(d.data(), static_cast<int32_t>(d.size()), payload.data(), &n) == 0) {
        if (n < 0 || n > 65535)
            __builtin_trap();
        payload.resize(static_cast<size_t>(n));
        const std::vector<uint8_t> scrambled = payload;
        gate_Unscramble(payload.data(), n, gate_Scrambler.key);
        // Scrambling the unscrambled bytes must restore the input exactly, even for bytes that the
        // scrambler never produced.
        std::vector<uint8_t> back = payload;
        gate_Scramble(back.data(), n, gate_Scrambler.key);
        if (back != scrambled)
            __builtin_trap();
        std::string text(payload.begin(), payload.end());
        // Passing c_str ends the text at the first zero byte of the payload.
        readAll(text.c_str());
    }
    // The raw bytes as a reply text too, cut at the first zero.
    std::string raw(d.begin(), d.end());
    // Lets the parser see inputs that fail to decode.
    readAll(raw.c_str());
    return 0;
}

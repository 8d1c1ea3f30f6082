// The demo file reader: any bytes as a playback file, read through to its end.
#include "testsupport/fuzz_folder.h"
#include "testsupport/fuzz_seed.h"
#include "ui/input/demo.h"
#include "ui/input/keys.h"

#include <cstring>
#include <vector>

namespace {

// Builds a file from a header and little-endian words, five words to a record.
std::vector<uint8_t> seed(std::initializer_list<uint32_t> words, size_t headerBytes)
{
    DemoHeader h{};
    std::memcpy(h.playerName, "Pat", 4);
    std::memcpy(h.missionName, "sample.bms", 11);
    h.faceNumber = 3;
    std::vector<uint8_t> b(DEMO_HEADER_SIZE);
    demo_EncodeHeader(h, b.data());
    // A headerBytes below 68 cuts the header short, as the 40-byte seed does to reach the refusal
    // in rcf_ReadHeader.
    b.resize(headerBytes);
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return b;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_Folder("fuzzdemo");
    // The seeds cover two whole records, ids past the command table, a record cut after three
    // words, and a short header.
    fuzz_SeedCorpus(*argc, *argv,
                    {seed({39, 1, 0, 0, 0, 0x80000009u, 1, 2, 3, 4}, DEMO_HEADER_SIZE),
                     seed({512, 1, 0, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 0}, DEMO_HEADER_SIZE),
                     seed({39, 1, 0}, DEMO_HEADER_SIZE), seed({}, 40)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz_WriteInput("fuzz.rcf", data, size);
    if (rcf_ReadHeader(path.c_str())) {
        // Every record is read once; none the reader hands on passes its checks unseen.
        uint32_t records = 1;
        while (const DemoRecord* r = demo_PendingRecord()) {
            (void)r;
            if (!demo_ReadNext())
                break;
            ++records;
        }
        // Traps if the reader hands out more records than the bytes could hold: 128 bytes allow at
        // most 128 / 20 + 1 = 7.
        if (records > size / DEMO_RECORD_SIZE + 1)
            __builtin_trap();
    }
    // Closes the file and clears the demo state, so one input does not affect the next.
    demo_Shutdown();
    return 0;
}

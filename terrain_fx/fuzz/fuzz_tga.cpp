// Fuzzes the particle TGA decoder over whole files.
#include <cstdint>
#include <memory>
#include <vector>

#include "terrain_fx/particles/tgaimage.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/dktga.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::vector<uint32_t> pic = {0xFF102030, 0x80405060, 0x80405060, 0x00000000};
    fuzz_SeedCorpus(*argc, *argv,
                    {dktga_Build(2, 2, pic, {2, 24}), dktga_Build(2, 2, pic, {10, 32}), dktga_Build(2, 2, pic, {3, 8}),
                     dktga_Build(2, 2, {}, {1, 8}, {0x102030, 0x405060}, {0, 1, 1, 0})});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 18)
        return 0;
    // The loader refuses sides past its limit; keep the fuzzer's blocks small too.
    const int32_t w = (data[12] | data[13] << 8) % 65, h = (data[14] | data[15] << 8) % 65;
    auto out = std::make_unique<uint8_t[]>(size_t(w) * size_t(h) * 4);
    tga_Decode(data, size, w, h, out.get());
    return 0;
}

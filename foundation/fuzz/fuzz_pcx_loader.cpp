// PCX pictures through the picture loader.
#include "foundation/fuzz/fuzz_picture.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/pcx.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitFiles();
    std::vector<uint8_t> pal(768, 0x40);
    std::vector<uint8_t> px(17 * 9);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<uint8_t>(i % 5 == 0 ? 0xC9 : i / 4);
    fuzz_SeedCorpus(*argc, *argv,
                    {dkpcx_Build(17, 9, px, pal), dkpcx_Build(4, 4, std::vector<uint8_t>(16, 1), pal),
                     dkpcx_Build(64, 1, std::vector<uint8_t>(64, 0xFE), pal)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz_LoadPicture(data, size); }

// BMP pictures through the picture loader.
#include "foundation/fuzz/fuzz_picture.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/pcx.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitFiles();
    std::vector<uint8_t> pal(768, 0x20);
    std::vector<uint8_t> rows(8 * 4);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<uint8_t>(i);
    fuzz_SeedCorpus(*argc, *argv,
                    {dkbmp_Build(8, 4, 8, rows, pal, 256), dkbmp_Build(8, 4, 4, rows, pal, 16),
                     dkbmp_Build(16, 2, 1, rows, pal, 2), dkbmp_Build(4, 3, 8, rows, pal, 256, true)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz_LoadPicture(data, size); }

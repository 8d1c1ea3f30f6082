// DDS parsing and decoding of every level of any input.
#include "render/image/dds.h"
#include "render/image/imgdec.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/dkdds.h"

#include <cstddef>
#include <cstdint>

// Seeds the corpus with five small built textures, then sends each input through two routes:
// dds_Parse followed by dds_DecodeLevel for every level, and imgdec_DecodeDds on the raw bytes.
// Decode results are ignored, so a refused file is a normal outcome.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::vector<uint32_t> px(16 * 8);
    for (size_t i = 0; i < px.size(); i++)
        px[i] = uint32_t(i * 0x9E3779B9u);
    fuzz_SeedCorpus(*argc, *argv,
                    {dkdds_Build(16, 8, DKDDS_DXT1, px, 5), dkdds_Build(16, 8, DKDDS_DXT3, px, 2),
                     dkdds_Build(16, 8, DKDDS_DXT5, px, 1), dkdds_Build(16, 8, DKDDS_A8R8G8B8, px, 3),
                     dkdds_Build(5, 3, DKDDS_R5G6B5, std::vector<uint32_t>(15, 0xFF00FF00u), 2)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DdsImage img;
    // The cast makes the product 64-bit: in 32 bits, 65536 x 65536 would wrap to 0 and pass the
    // limit of 1048576 pixels.
    if (dds_Parse(data, size, &img) == DDS_OK && uint64_t(img.width) * img.height <= (1u << 20)) {
        std::vector<uint32_t> px;
        for (uint32_t l = 0; l < img.levelCount; l++)
            dds_DecodeLevel(&img, l, &px);
    }
    ImgPixels out;
    imgdec_DecodeDds(data, size, &out, 1024);
    return 0;
}

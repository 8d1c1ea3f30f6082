// TGA decoding under both rule sets.
#include "render/image/imgdec.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/dktga.h"

#include <cstddef>
#include <cstdint>

// Seeds the corpus with six TGA files, plain and run-length encoded, in true colour, grey and
// palette form, then decodes each input twice, once per rule set, into the same output object.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::vector<uint32_t> px(7 * 5);
    // Gives pairs of equal pixels between differing ones, so the run-length seeds hold both
    // repeats and single pixels.
    for (size_t i = 0; i < px.size(); i++)
        px[i] = i % 3 ? 0xFF102030u : uint32_t(i * 0x01020304u);
    auto with = [](uint32_t type, uint32_t bits, bool top) {
        DkTgaOptions o;
        o.type = type;
        o.bits = bits;
        o.topDown = top;
        // Two ID bytes sit between header and data, so a reader must skip them.
        o.idLength = 2;
        return o;
    };
    std::vector<uint8_t> idx(35);
    // Indices stay within the four palette entries.
    for (size_t i = 0; i < idx.size(); i++)
        idx[i] = uint8_t(i % 4);
    fuzz_SeedCorpus(*argc, *argv,
                    {dktga_Build(7, 5, px, with(2, 32, false)), dktga_Build(7, 5, px, with(10, 24, true)),
                     dktga_Build(7, 5, px, with(3, 8, false)), dktga_Build(7, 5, px, with(11, 8, false)),
                     dktga_Build(7, 5, {}, with(1, 8, false), {0x102030, 0x405060, 0x708090, 0xA0B0C0}, idx),
                     dktga_Build(7, 5, {}, with(9, 8, false), {0x102030, 0x405060, 0x708090, 0xA0B0C0}, idx)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ImgPixels out;
    imgdec_DecodeTga(data, size, TGA_FULL, &out, 1024);
    imgdec_DecodeTga(data, size, TGA_GAME, &out, 1024);
    return 0;
}

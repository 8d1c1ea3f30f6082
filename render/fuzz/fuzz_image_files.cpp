// The sniffing decoder on BMP, PNG and JPEG files (the last two through their libraries).
#include "platform/jpeg.h"
#include "platform/png.h"
#include "render/image/imgdec.h"
#include "render/image/tests/imgfixture.h"
#include "testsupport/fuzz_seed.h"

#include <cstddef>
#include <cstdint>

// Seeds the corpus with two BMP files, one PNG and one JPEG, then hands each input to
// imgdec_Decode, which is told only the bytes and their size, not the format.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::vector<uint32_t> px = imgtest::pattern(9, 6);
    // Eight rows of 4 bytes: 8 pixels of 4 bits fill 4 bytes exactly, so no row needs padding.
    std::vector<uint8_t> rows(8 * 4);
    for (size_t i = 0; i < rows.size(); i++)
        rows[i] = uint8_t(i * 7);
    std::vector<uint8_t> pal(16 * 3);
    for (size_t i = 0; i < pal.size(); i++)
        pal[i] = uint8_t(i * 5);
    fuzz_SeedCorpus(*argc, *argv,
                    {imgtest::bmp24(9, 6, px), dkbmp_Build(8, 8, 4, rows, pal, 16), platpng_Encode(px.data(), 9, 6),
                     platjpeg_Encode(px.data(), 9, 6, 80)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ImgPixels out;
    imgdec_Decode(data, size, &out, 1024);
    return 0;
}

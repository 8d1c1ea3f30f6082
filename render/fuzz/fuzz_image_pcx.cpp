// PCX decoding: 8-bit as colours and as indices, 24-bit in planes; BMP rides along.
#include "render/image/imgdec.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/pcx.h"

#include <cstddef>
#include <cstdint>

namespace {
// Seeds the corpus with PCX files and one BMP, then runs each input through three decoders in
// turn. The 24-bit seed is assembled by hand: an 8-bit file is built, cut back to its header and
// given new rows.
std::vector<uint8_t> pcx24(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> f = dkpcx_Build(w, h, std::vector<uint8_t>(size_t(w) * h, 0xC7), std::vector<uint8_t>(768, 9));
    // Keeps the 128-byte PCX header and drops the 8-bit rows and palette behind it.
    f.resize(128);
    // Byte 65 is the plane count; three planes of 8 bits make 24-bit colour.
    f[65] = 3;
    // PCX rows have an even byte count per plane: width 5 gives 6.
    uint32_t bpl = w + (w & 1);
    std::vector<uint8_t> line(size_t(bpl) * 3);
    for (size_t i = 0; i < line.size(); i++)
        line[i] = uint8_t(i * 7);
    for (uint32_t y = 0; y < h; y++) {
        std::vector<uint8_t> enc = dkpcx_EncodeRow(line.data(), uint32_t(line.size()));
        f.insert(f.end(), enc.begin(), enc.end());
    }
    return f;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::vector<uint8_t> idx(9 * 4);
    // 0xC3 has both top bits set, which marks a run count in PCX, so even a single such pixel must
    // be stored as a run.
    for (size_t i = 0; i < idx.size(); i++)
        idx[i] = uint8_t(i < 10 ? 0xC3 : i);
    std::vector<uint8_t> pal(768);
    for (size_t i = 0; i < pal.size(); i++)
        pal[i] = uint8_t(i);
    fuzz_SeedCorpus(*argc, *argv,
                    {dkpcx_Build(9, 4, idx, pal), dkpcx_Build(64, 2, std::vector<uint8_t>(128, 5), pal), pcx24(5, 3),
                     dkbmp_Build(4, 2, 8, {0, 1, 1, 0, 1, 1, 0, 0}, {1, 2, 3, 4, 5, 6}, 2)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ImgPixels out;
    imgdec_DecodePcx(data, size, &out, 1024);
    uint32_t w, h;
    std::vector<uint8_t> idx;
    uint8_t pal[768];
    imgdec_DecodePcxIndexed(data, size, &w, &h, &idx, pal, 1024);
    imgdec_DecodeBmp(data, size, &out, 1024);
    return 0;
}

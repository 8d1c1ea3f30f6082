// Fuzzes the tile record readers: the input is a ".TIL" image for the owning
// machine, and the same bytes cut into multiplayer slices for a client.
#include <cstdint>
#include <vector>

#include "foundation/memory/mem.h"
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/terrain/polytrn_data.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/dkterrain.h"

namespace {

std::vector<uint8_t> g_chars(16, TSD_GRASS);

void ask()
{
    for (int k = 0; k < 8; ++k) {
        Fixed16 x = k * 40 * 65536, y = -k * 33 * 65536;
        polytrn_GetSurface(x, y);
        polytrn_HasTileRecordNear(x, -y, 8 * 65536);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::vector<DkTile> tiles;
    for (int k = 0; k < 20; ++k)
        tiles.push_back({k * 16 * 65536, -k * 16 * 65536, (uint8_t)k, 0});
    std::vector<std::vector<uint8_t>> seeds = {dkterrain_Til(tiles), dkterrain_Til({}),
                                               dkterrain_Til({{0, 0, 255, 7}})};
    fuzz_SeedCorpus(*argc, *argv, seeds);
    mem_Init();
    // A surface map so that the lookups walk the records.
    polytrn_data.charmap = g_chars.data();
    polytrn_data.charPitch = 4;
    polytrn_data.charShift = 2;
    for (auto& row : polytrn_data.sectors)
        for (uint32_t& s : row)
            s = 1;
    polytrn_data.maskX = polytrn_data.maskY = -16;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t n = size > 0xFFFFFF ? 0xFFFFFF : (uint32_t)size;
    polytrn_SetTileData(data, n);
    ask();

    // Server side: slice what was stored, and feed it back as a client.
    std::vector<std::vector<uint8_t>> out;
    uint8_t buf[200];
    uint32_t cursor = 0, len = 0;
    while (out.size() < 4000 && polytrn_WriteMPTileData(buf, sizeof buf, &cursor, &len) == 0)
        out.emplace_back(buf, buf + len);
    for (const auto& s : out)
        polytrn_MPTileData(s.data(), (uint32_t)s.size());
    ask();

    // Client side: the input as a run of slices, each led by a length byte.
    for (size_t at = 0; at < size;) {
        uint32_t l = data[at++];
        if (l > size - at)
            l = (uint32_t)(size - at);
        polytrn_MPTileData(data + at, l);
        at += l;
    }
    ask();
    return 0;
}

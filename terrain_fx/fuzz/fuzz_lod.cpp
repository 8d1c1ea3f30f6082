// Fuzzes the LOD storage stream reader: the index pass over any bytes, then
// every decoder over each level the pass accepted.
#include <cstdint>
#include <vector>

#include "foundation/memory/mem.h"
#include "terrain_fx/terrain/lod.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/dkterrain.h"

namespace {

// One height for each cell of the 1024 by 1024 map that lod_Open is given.
std::vector<uint16_t> g_heights(1024 * 1024, 100);

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    mem_Init();
    std::vector<std::vector<uint8_t>> seeds;
    seeds.push_back(dkterrain_LodStream());
    seeds.push_back(dkterrain_LodGrid(3, true));
    DkLodTile t;
    t.vertices = {{0, 0}, {3, 1}, {0, 5}, {7, 7}};
    DkLodStrip s;
    s.indices = {0, 1, 2, 1, 2, 3, 3, 2};
    t.strips = {s, s};
    t.groupSize = 3;
    seeds.push_back(dkterrain_LodStreamOf({{t}, std::vector<DkLodTile>(4, t)}));
    seeds.push_back(dkterrain_LodStreamOf({{t}}, true));
    fuzz_SeedCorpus(*argc, *argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Caps the input at 4 MiB, which also keeps the cast to uint32_t below exact.
    if (size > (1u << 22))
        return 0;
    lod_Open(1024, 64, g_heights.data(), "");
    // The two lowest bits of the size pick the first two locks, so the same input always runs with
    // the same settings.
    lod_SetLocks(size & 1, size & 2, 0, 1, 1, 0, 1, 1);
    if (lod_ReadStreamBytes(data, (uint32_t)size) == LOD_OK) {
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
        for (int l = 0; l < lod_MaxLevels; ++l) {
            if (!lod_HasLevel(l))
                continue;
            const LodLevel* lv = lod_GetLevel(l);
            // The extra element keeps data() pointing at storage for a level with no vertices or
            // indices; the decoders are not offered it as room.
            vertices.resize((size_t)lod_GetMaxVertices(l) * lod_VertexBytes + 1);
            indices.resize(lod_GetMaxIndices(l) + 1);
            // Tries zero, the top bit alone, one tile size in both 16-bit halves, 1023 in both
            // (the last cell of the map) and all bits set.
            for (uint32_t packed : {0u, 0x80000000u, lv->tileSize | lv->tileSize << 16, 0x03FF03FFu, 0xFFFFFFFFu}) {
                lod_ReadVertices(lv, packed, vertices.data(), lod_GetMaxVertices(l));
                int m = lod_BeginStrips(lv, packed);
                // Strips are stored one behind the other, so the room passed to each read shrinks
                // by what the earlier ones used.
                uint32_t at = 0;
                for (int k = 0; k < m && k < 8; ++k) {
                    int32_t n = 0, range = 0, kind = 0;
                    if (lod_ReadStrip(indices.data() + at, (uint32_t)indices.size() - 1 - at, &n, &range, &kind) != 0)
                        break;
                    at += (uint32_t)n;
                }
            }
        }
    }
    // Runs after a refused stream too, so each input begins with a fresh lod_Open.
    lod_Close();
    return 0;
}

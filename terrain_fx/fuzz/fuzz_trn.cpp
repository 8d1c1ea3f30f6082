// Fuzzes the terrain definition reader: any bytes as "<name>.trn".
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "terrain_fx/terrain/polytrn.h"
#include "testsupport/fuzz_seed.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/dkterrain.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::vector<std::vector<uint8_t>> seeds;
    seeds.push_back(dkterrain_Hilly("seed").files[0].bytes);
    // Besides ordinary lines this seed has a radius of 1e300, which fits a double but not a float,
    // and a quoted name with a space and several dots.
    seeds.push_back(
        dkterrain_Lines({"polytrn_colormap c", "polytrn_detailmap d", "polytrn_polydata p", "polytrn_sectorcount 16",
                         "polytrn_sectors 1 2 3 4 1 2 3 4 1 2 3 4 1 2 3 4", "foliage", "match 1 2 3 4 5 6",
                         "stampdown_radius 1e300", "end", "polytrn_tilestrip \"a b.c.d\"", "lock_topleft 1"}));
    fuzz_SeedCorpus(*argc, *argv, seeds);
    mem_Init();
    file_Init();
    // The reader looks for loose files in the working folder: a fresh one per run.
    static TempDir dir("swa_fuzz_trn");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader takes a name instead of a buffer, so the input goes through a file; mode "wb"
    // empties what the previous input left.
    if (FILE* f = std::fopen("f.trn", "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        // Closing writes out the buffered bytes before the reader opens the file.
        std::fclose(f);
    }
    // An empty input passes a null last argument, so both forms of the call are run.
    polytrn_ReadDef("f", "", size ? "strip" : nullptr);
    return 0;
}

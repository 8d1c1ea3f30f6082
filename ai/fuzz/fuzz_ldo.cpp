// Helicopter loadout files read from any bytes, plain and scrambled.
#include "ai/heli/heli.h"
#include "ai/heli/heli_state.h"
#include "foundation/fuzz/fuzz_common.h"
#include "foundation/text/def.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/dkheli.h"

#include <cstdio>
#include <string>

// Byte 0 of each input picks the seed, and the remaining bytes become a .ldo file that
// heli_LoadLoadout reads after heli_ResetAll. One corpus entry is plain and one scrambled.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitFiles();
    std::vector<uint8_t> plain =
        dkheli_Loadout({{"EFAM_L1", "WPN_HELLFIRE"}, {"bay_r3", "wpn_stinger"}, {"WPN_20MM", "-9e99"}}, 0);
    plain.insert(plain.begin(), 0);
    std::vector<uint8_t> scrambled = dkheli_Loadout({{"BAY_L1", "WPN_HYDRA70"}, {"EFAM_R9", "WPN_X"}}, DEF_PROGRAM_SEED);
    scrambled.insert(scrambled.begin(), 1);
    fuzz_SeedCorpus(*argc, *argv, {plain, scrambled});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 16)
        return 0;
    def_SetSeed(data[0] & 1 ? DEF_PROGRAM_SEED : 0);
    // The reader adds ".ldo" to the name it is given.
    const std::string base = fuzz_ScratchPath() + "_arm";
    FILE* f = std::fopen((base + ".ldo").c_str(), "wb");
    if (!f)
        return 0;
    // An input of one byte writes nothing and still passes, since 0 == 0, so an empty file is
    // tried too.
    const bool ok = std::fwrite(data + 1, 1, size - 1, f) == size - 1;
    // fclose stands first in the test so that the file is closed even after a short write.
    if (std::fclose(f) != 0 || !ok)
        return 0;
    heli_ResetAll();
    heli_LoadLoadout(nullptr, base.c_str());
    return 0;
}

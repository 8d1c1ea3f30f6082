// The rearming menu's layout read from any bytes, plain and scrambled.
#include "ai/heli/farp.h"
#include "foundation/fuzz/fuzz_common.h"
#include "foundation/text/def.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/dkaiveh.h"

// Byte 0 of each input picks plain or scrambled reading, and the rest goes through a scratch file
// to farp_ParseLine. The plain seed aims at that parser's limits with a negative index, a long
// picture name, a number too big for int32_t, NaN and missing values.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitFiles();
    std::vector<uint8_t> plain = dkaiveh_Farp({"iconpos 99 1 2", "ARMHP -1 5 5", "displaypiece 9 x.tga",
                                               "displaypiece 8 a_name_longer_than_twelve.tga", "FARPPOSX 1e30",
                                               "FARPCOLOR nan 300 -4", "Hydracount"},
                                              0);
    plain.insert(plain.begin(), 0);
    std::vector<uint8_t> scrambled = dkaiveh_Farp(dkaiveh_FarpLines(), DEF_PROGRAM_SEED);
    scrambled.insert(scrambled.begin(), 1);
    fuzz_SeedCorpus(*argc, *argv, {plain, scrambled});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 16)
        return 0;
    if (!fuzz_WriteScratch(data + 1, size - 1))
        return 0;
    // The layout is global, so clearing it keeps one input's values from carrying into the next.
    farp_Layout = {};
    def_LoadFile(fuzz_ScratchPath().c_str(), farp_ParseLine, data[0] & 1 ? DEF_PROGRAM_SEED : 0);
    return 0;
}

// AI profiles read from any bytes, plain and scrambled.
#include "ai/core/ai.h"
#include "foundation/fuzz/fuzz_common.h"
#include "foundation/text/def.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/dknav.h"

// The low bit of each input's first byte picks a seed of 0 or DEF_PROGRAM_SEED, and the rest
// becomes a file that ai_FindProfile reads by path. The corpus entries carry the same leading
// byte, 0 for plain and 1 for scrambled.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitFiles();
    std::vector<uint8_t> plain =
        dknav_Profile({"type HELO", "turn_rate 400", "view_fov 1e30", "primary_flags WEAPON_TURRET WEAPON_FAST",
                       "default_state HELO_COMBAT", "patrol_speed -9e99", "react_time nan"},
                      0);
    plain.insert(plain.begin(), 0);
    std::vector<uint8_t> scrambled =
        dknav_Profile({"type GROUND", "subtype BOAT", "EVADE_FLAGS COUNTER"}, DEF_PROGRAM_SEED);
    scrambled.insert(scrambled.begin(), 1);
    fuzz_SeedCorpus(*argc, *argv, {plain, scrambled});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // At least one byte is needed, because data[0] is read and size - 1 must not wrap.
    if (size == 0 || size > 1 << 16)
        return 0;
    def_SetSeed(data[0] & 1 ? DEF_PROGRAM_SEED : 0);
    if (!fuzz_WriteScratch(data + 1, size - 1))
        return 0;
    ai_Init();
    ai_FindProfile(fuzz_ScratchPath().c_str());
    return 0;
}

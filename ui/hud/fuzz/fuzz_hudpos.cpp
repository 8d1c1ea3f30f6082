// "hudpos.def": every key of the layout, read plain and scrambled.
#include "ui/hud/fuzz/hud_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hudfuzz_Seed(argc, argv, dkhud_SamplePos(),
                 {"HUDSTANCE 9, 1, 2, x.tga", "Weaponplate -3 y.tga", "HUDDECLUT_TEAMID 1e400 nan -0 0.5",
                  "basealphavalue 1e300", "alphafadetime -1e300"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hudfuzz_Read(data, size, hud_ReadPosKey);
    return 0;
}

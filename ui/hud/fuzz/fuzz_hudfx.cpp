// "hudfx.def": the model names of the HUD, read plain and scrambled.
#include "ui/hud/fuzz/hud_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hudfuzz_Seed(argc, argv, dkhud_SampleFx(), {"3DIPower9 x", "3DIHud \"a name, with commas\"", "3dipower1"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hudfuzz_Read(data, size, hud_ReadFxKey);
    return 0;
}

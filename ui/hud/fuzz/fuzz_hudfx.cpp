// "hudfx.def": the model names of the HUD, read plain and scrambled.
#include "foundation/fuzz/fuzz_common.h"
#include "foundation/text/def.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/deffile.h"
#include "tools/datakit/dkhud.h"
#include "ui/hud/hud.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitFiles();
    std::vector<std::string> lines = dkhud_Lines(dkhud_SampleFx());
    for (const char* l : {"3DIPower9 x", "3DIHud \"a name, with commas\"", "3dipower1"})
        lines.push_back(l);
    const std::string text = dkdef_Lines(lines);
    std::vector<uint8_t> plain(text.begin(), text.end());
    plain.insert(plain.begin(), 0);
    std::vector<uint8_t> scrambled = dkdef_Build(text, DEF_PROGRAM_SEED);
    scrambled.insert(scrambled.begin(), 1);
    fuzz_SeedCorpus(*argc, *argv, {plain, scrambled});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint32_t seed = data[0] & 1 ? DEF_PROGRAM_SEED : 0;
    if (fuzz_WriteScratch(data + 1, size - 1))
        def_LoadFile(fuzz_ScratchPath().c_str(), hud_ReadFxKey, seed);
    hud_SetDeclutterLevel(data[0] >> 1);
    return 0;
}

#pragma once
// What both HUD file fuzzers share: a corpus seeded with the sample layout plus
// the lines given, each plain (first byte even) and scrambled (odd), and one
// input read through the file's per-line reader.
#include "foundation/fuzz/fuzz_common.h"
#include "foundation/text/def.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/deffile.h"
#include "tools/datakit/dkhud.h"
#include "ui/hud/hud.h"

#include <string>
#include <vector>

inline void hudfuzz_Seed(int* argc, char*** argv, const std::vector<DkHudKey>& keys,
                         std::initializer_list<const char*> extra)
{
    fuzz_InitFiles();
    std::vector<std::string> lines = dkhud_Lines(keys);
    lines.insert(lines.end(), extra.begin(), extra.end());
    const std::string text = dkdef_Lines(lines);
    std::vector<uint8_t> plain(text.begin(), text.end());
    plain.insert(plain.begin(), 0);
    std::vector<uint8_t> scrambled = dkdef_Build(text, DEF_PROGRAM_SEED);
    scrambled.insert(scrambled.begin(), 1);
    fuzz_SeedCorpus(*argc, *argv, {plain, scrambled});
}

inline void hudfuzz_Read(const uint8_t* data, size_t size, DefLineProc proc)
{
    if (size == 0)
        return;
    const uint32_t seed = data[0] & 1 ? DEF_PROGRAM_SEED : 0;
    if (fuzz_WriteScratch(data + 1, size - 1))
        def_LoadFile(fuzz_ScratchPath().c_str(), proc, seed);
    hud_SetDeclutterLevel(data[0] >> 1);
}

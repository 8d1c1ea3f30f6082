// The "ammo.def" reader over arbitrary text, read as a mission start reads it:
// through the definition-file reader, plain, from a file in a folder of its own.
#include "testsupport/fuzz_seed.h"
#include "testsupport/fuzz_world.h"
#include "world/weapons/ammodef.h"

#include <cstdint>
#include <string>

// libFuzzer calls this once before the first input, so the world set up here is shared by every
// run that follows.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitWorld(fuzz_Folder("fuzz_ammodef"), dkitems_Sample(), FuzzPools::none);
    std::string sample = "ammo A\r\n velocity 900\r\n flag shotgun\r\n kztype rounds_kz_Slash\r\n effects_table\r\n"
                         "  dirt none none 0\r\n  move x y 0\r\n end\r\n light_impact 1 2 3 4 0\r\nend\r\n"
                         "ammo B\r\n type_id 100\r\n drag -1\r\nend\r\n";
    // The second seed is malformed: an ammo with no name, a 300-character name, effect rows with
    // too few and too many fields, and one "end" too many.
    std::string odd = "ammo\r\nammo " + std::string(300, 'Z') +
        "\r\n effects_table\r\n flesh\r\n flesh a b c d e f\r\n null 1 2 3\r\nammo C\r\nend\r\nend\r\n";
    fuzz_SeedCorpus(*argc, *argv,
                    {std::vector<uint8_t>(sample.begin(), sample.end()), std::vector<uint8_t>(odd.begin(), odd.end())});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string input = fuzz_WriteInput("fuzz.def", data, size);
    ammodef_Load(input.c_str());
    const int32_t n = ammodef_Count();
    // A trap turns a broken promise of the reader into a crash that the fuzzer records with its
    // input.
    if (n < 0 || n > AMMODEF_MAX)
        __builtin_trap();
    for (int32_t i = 0; i < n; ++i) {
        const AmmoDef* a = ammodef_Get(i);
        if (!a || a->name[sizeof a->name - 1] || a->effectCount > AMMODEF_TAGS ||
            a->moveEffect > AMMODEF_MAX_MOVE_EFFECT)
            __builtin_trap();
        // Stored tags run from 1 to AMMODEF_TAGS - 1; 0 must not be stored.
        for (uint16_t r = 0; r < a->effectCount; ++r)
            if (a->effects[r].tag < 1 || a->effects[r].tag >= AMMODEF_TAGS)
                __builtin_trap();
        ammodef_CheckValue(i);
        ammodef_GetBlastSound(i);
    }
    // Asks for an index past the last record. The answer is not checked, only that the call
    // survives.
    ammodef_Get(n + 3);
    ammodef_Free();
    return 0;
}

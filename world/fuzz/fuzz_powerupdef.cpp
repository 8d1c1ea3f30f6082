// The "powerup.def" reader over arbitrary text, read as a mission start reads it.
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/def.h"
#include "testsupport/fuzz_folder.h"
#include "testsupport/fuzz_seed.h"
#include "world/weapons/powerup.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_Folder("fuzz_powerupdef");
    mem_Init();
    file_Init();
    def_SetSeed(0);
    std::string sample = "powerup MEDKIT\r\n respawn_time 30\r\n hp -1\r\n mana 5\r\n weapon all\r\n"
                         " ammo CLASS_556MM 60\r\n action pickup\r\n  delay 3\r\n end\r\nend\r\n";
    // Malformed on purpose: a powerup without a name, a 300-character name, an action without a
    // name and surplus "end" lines.
    std::string odd =
        "powerup\r\npowerup " + std::string(300, 'Q') + "\r\n action\r\n action respawn\r\nend\r\nend\r\nend\r\n";
    fuzz_SeedCorpus(*argc, *argv,
                    {std::vector<uint8_t>(sample.begin(), sample.end()), std::vector<uint8_t>(odd.begin(), odd.end())});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string input = fuzz_WriteInput("fuzz.def", data, size);
    // All inputs share one process, so the table is emptied before the load as well as after it.
    powerup_FreeDefs();
    powerup_LoadDefs(input.c_str());
    const int32_t n = powerup_DefCount();
    // The count has to respect both the fixed maximum and the size of the table, since the loop
    // below indexes by it.
    if (n < 0 || n > POWERUP_MAX_DEFS || n > powerup_TableSize())
        __builtin_trap();
    for (int32_t i = 0; i < n; ++i) {
        const PowerUpDef* d = powerup_GetDef(i);
        // A name holds at most 16 characters, and both actions must be set even when the text
        // defines neither.
        if (!d || d->name[sizeof d->name - 1] || std::char_traits<char>::length(d->name) > 16 || !d->pickupAction ||
            !d->respawnAction)
            __builtin_trap();
    }
    powerup_FreeDefs();
    return 0;
}

// The "weapon.def" reader over arbitrary text, read as a mission start reads it:
// the table cleared, then the file through the definition-file reader, plain.
#include "testsupport/fuzz_seed.h"
#include "testsupport/fuzz_world.h"
#include "world/weapons/acttab.h"
#include "world/weapons/weapon.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitWorld(fuzz_Folder("fuzz_weapondef"), dkitems_Sample(), FuzzPools::none);
    std::string sample = "ammoclass_max_carry CLASS_556MM -300\r\nweapon RIFLE\r\n category 1\r\n clipsize 30\r\n"
                         " clipslot 3\r\n ammoclass CLASS_556MM 1\r\n pos 1 2 3 4 5 6\r\n flags Auto\r\n"
                         " action fire\r\n  delaystart auto\r\n  function wpn_std_fire 1 2 3 4\r\n end\r\nend\r\n";
    // Out-of-range numbers (category 99, rank -4, clipslot 400000), an unknown action, short
    // "sights" and "pos" lines, and a last weapon that is never closed.
    std::string odd = "weapon\r\nend\r\nweapon " + std::string(300, 'W') +
        "\r\n action bogus\r\n action idle\r\n action fire\r\n end\r\n category 99\r\n rank -4\r\n"
        " clipslot 400000\r\n sights a 1 2\r\n pos 1\r\nweapon X\r\n";
    fuzz_SeedCorpus(*argc, *argv,
                    {std::vector<uint8_t>(sample.begin(), sample.end()), std::vector<uint8_t>(odd.begin(), odd.end())});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string input = fuzz_WriteInput("fuzz.def", data, size);
    // The load does not start from an empty table by itself here, so records of the previous input
    // have to be cleared first.
    weapon_ClearDefs();
    weapon_LoadDefs(input.c_str());
    // Walks the whole table and not a count, because an empty name is what marks an unused record.
    for (int32_t i = 0; i < WEAPON_RECORDS; ++i) {
        const WeaponDef* d = weapon_Record(i);
        if (!d->name[0])
            continue;
        // Whatever the text said, a named record must hold values usable as indices: a clipslot of
        // 400000 may not survive, since only 0 to 9 pass.
        if (d->name[sizeof d->name - 1] || d->category < 0 || d->category >= WEAPON_CATEGORIES || d->rank < 0 ||
            d->rank >= WEAPON_RANKS || d->clipSlot < 0 || d->clipSlot > 9 || d->ammoClass < 0 ||
            d->ammoClass >= WEAPON_AMMO_CLASSES || d->sightCount > WEAPON_SIGHTS)
            __builtin_trap();
        // Every state of a completed weapon has an action that runs.
        for (const Action* a : d->actions)
            if (!a || !a->function)
                __builtin_trap();
        // The checksum is dropped; the call only makes the code read the finished record.
        weapon_DefCrc(i);
    }
    return 0;
}

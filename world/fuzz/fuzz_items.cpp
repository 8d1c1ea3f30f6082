// The "items.def" reader over arbitrary text, read as start-up reads it:
// through the definition-file reader, plain, from a file in a folder of its own.
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "testsupport/fuzz_folder.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/items_writer.h"
#include "world/objects/items.h"
#include "world/objects/objclass.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_Folder("fuzz_items");
    mem_Init();
    file_Init();
    std::string sample = dkitems_Text(dkitems_Sample());
    std::string odd = "begin A\r\n  num_doors 99999999999\r\n  open_rate 0\r\n  max_angle -1e300\r\n"
                      "  attrib: Door Parent ???\r\n  husk_sub_part_types 0_x 17_y 3_HULL _ 4\r\n"
                      "  deathfx\r\n  addeweap\r\n  frobnicate 1\r\n  \"sid\" \"" +
        std::string(300, 'Q') + "\"\r\nend\r\nbegin\r\n";
    fuzz_SeedCorpus(*argc, *argv,
                    {std::vector<uint8_t>(sample.begin(), sample.end()), std::vector<uint8_t>(odd.begin(), odd.end())});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string input = fuzz_WriteInput("fuzz.def", data, size);
    items_Load(input.c_str(), 0);
    items_BindClassFunctions();
    for (int32_t i = 0; i < items_Count; ++i) {
        const ItemDef* d = items_Get(i);
        // Every text field stays terminated; the short id is a field of 8 characters.
        if (d->name[sizeof d->name - 1] || d->graphic[sizeof d->graphic - 1] || d->launchFx[sizeof d->launchFx - 1] ||
            d->deathFx[4].name2[sizeof d->deathFx[4].name2 - 1])
            __builtin_trap();
        if (items_FindById(d->id) > i)
            __builtin_trap(); // the first record of an id is found
    }
    return 0;
}

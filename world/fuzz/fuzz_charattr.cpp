// "charattr.def" over arbitrary bytes, read with the labelled-file reader as
// start-up reads it; the lookups answer for every class and attribute.
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "testsupport/fuzz_folder.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/charattr_writer.h"
#include "world/weapons/charattr.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_Folder("fuzz_charattr", true); // the game reads "charattr.def" from its working folder
    mem_Init();
    mem_InitAux1();
    mem_InitAux2();
    file_Init();
    fuzz_SeedCorpus(*argc, *argv, {dkcharattr_Build(dkcharattr_Sample()), {'[', 'C', ']'}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    fuzz_Folder().write("charattr.def", std::vector<uint8_t>(data, data + size));
    charattr_Load();
    float v = 0;
    for (int32_t c = -1; c <= 9; ++c) {
        for (int32_t a = -1; a <= 23; ++a)
            charattr_GetValue(c, a, &v);
        charattr_HasAttribute(c, ~0u);
        charattr_Checksum(c, 0);
        const CharAttr* r = charattr_Get(c);
        if (r->valid && (r->classNumber < 1 || r->classNumber > 8))
            __builtin_trap();
    }
    return 0;
}

// String-table checks, and every look-up of a table that passes them.
#include "foundation/fuzz/fuzz_common.h"
#include "foundation/text/text.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/strtab.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitFiles();
    fuzz_SeedCorpus(*argc, *argv,
                    {dkstr_Build({}),
                     dkstr_Build({{"Team Names", {{"TEAM000", "Blue"}, {"TEAM001", "Red"}}},
                                  {"Misc", {{"TEAM000", "x"}, {"Empty", ""}}}}),
                     dkstr_Build({{"G", {}}, {"H", {{"k", "v"}}}})});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    // The table is read in place: give it its own copy, as the loaded block would be.
    std::vector<uint8_t> copy(data, data + size);
    if (!text_CheckTable(copy.data(), static_cast<uint32_t>(copy.size())))
        return 0;
    const auto* t = reinterpret_cast<const TextTable*>(copy.data());
    uint32_t n = text_GetCount(t);
    size_t sum = 0;
    for (uint32_t i = 0; i < n && i < 4096; ++i) {
        const char* key = text_GetKeyName(t, i);
        const char* text = text_GetEntry(t, i);
        sum += std::strlen(key) + std::strlen(text);
        text_GetString(t, "misc", key);
    }
    text_GetString(t, "", "");
    // The same bytes through the loader.
    if (fuzz_WriteScratch(data, size))
        if (TextTable* loaded = text_LoadTable(fuzz_ScratchPath().c_str(), TEXT_ID_STARTUP))
            mem_FreeMem(loaded);
    return sum == 0xFFFFFFFF;
}

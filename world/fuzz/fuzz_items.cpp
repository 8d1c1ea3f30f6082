// The "items.def" line handler over arbitrary text: lines cut at CR LF as the
// definition-file reader cuts them, tokenised and handed over one by one.
#include "foundation/memory/mem.h"
#include "foundation/text/def.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/items_writer.h"
#include "world/objects/items.h"
#include "world/objects/objclass.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    mem_Init();
    std::string sample = dkitems_Text(dkitems_Sample());
    std::string odd = "begin A\r\n  num_doors 99999999999\r\n  open_rate 0\r\n  max_angle -1e300\r\n"
                      "  attrib: Door Parent ???\r\n  husk_sub_part_types 0_x 17_y 3_HULL _ 4\r\n"
                      "  deathfx\r\n  addeweap\r\n  \"sid\" \"" + std::string(300, 'Q') + "\"\r\nend\r\n";
    fuzz_SeedCorpus(*argc, *argv, {std::vector<uint8_t>(sample.begin(), sample.end()),
                                   std::vector<uint8_t>(odd.begin(), odd.end())});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    items_Load(nullptr, 0); // a fresh, empty table
    items_ResetParser();
    std::string text(reinterpret_cast<const char*>(data), size);
    DefTokens tokens;
    int32_t line = 1;
    for (size_t at = 0; at <= text.size(); ++line) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        std::string one = text.substr(at, end - at);
        def_Tokenize(&tokens, one.c_str());
        if (tokens.count && tokens.token[0][0] != '/' && items_ParseLine(&tokens, line))
            break;
        at = end + 2;
    }
    items_ParseLine(nullptr, line);
    items_BindClassFunctions();
    for (int32_t i = 0; i < items_Count; ++i) {
        const ItemDef* d = items_Get(i);
        if (d->name[sizeof d->name - 1] || d->graphic[sizeof d->graphic - 1] || d->sid[sizeof d->sid - 1])
            __builtin_trap(); // every text field must stay terminated
        items_FindById(d->id);
    }
    return 0;
}

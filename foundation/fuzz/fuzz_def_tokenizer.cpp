// The line tokenizer and the definition-file reader, plain and scrambled.
#include "foundation/fuzz/fuzz_common.h"
#include "foundation/text/def.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/deffile.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

int32_t touch(DefTokens* t, int32_t)
{
    if (!t)
        return 0;
    size_t sum = 0;
    for (uint32_t i = 0; i < t->count; ++i)
        sum += std::strlen(t->token[i]);
    return sum == 0xFFFFFFFF ? 1 : 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitFiles();
    std::string text = dkdef_Lines({"// items", "item \"Big Gun\", 12, 0.5 ; note", "  tabs\tand,commas  ",
                                    "\"unterminated quote", std::string(1200, 'w')});
    std::vector<uint8_t> plain(text.begin(), text.end());
    plain.insert(plain.begin(), 0); // first byte even: read plain
    std::vector<uint8_t> scrambled = dkdef_Build(text, DEF_PROGRAM_SEED);
    scrambled.insert(scrambled.begin(), 1); // odd: read with the program seed
    fuzz_SeedCorpus(*argc, *argv, {plain, scrambled, {0, 'a', '\r', '\n', 'b', '\n', '\r'}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    uint32_t seed = data[0] & 1 ? DEF_PROGRAM_SEED : 0;
    std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
    DefTokens t;
    def_Tokenize(&t, line.c_str());
    touch(&t, 1);
    if (fuzz_WriteScratch(data + 1, size - 1))
        def_LoadFile(fuzz_ScratchPath().c_str(), touch, seed);
    return 0;
}

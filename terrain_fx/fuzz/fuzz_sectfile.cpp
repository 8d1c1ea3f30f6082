// Fuzzes the section-file reader and its queries.
#include <cstdint>
#include <string>
#include <vector>

#include "terrain_fx/particles/sectfile.h"
#include "testsupport/fuzz_seed.h"

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The seeds go from well-formed text to a section header cut off at the end, then to stray
    // separators, an empty string and a quote that is never closed.
    fuzz_SeedCorpus(
        *argc, *argv,
        {bytes("[particledef]\n{\n\tid = smoke;\n\tcolor1 = 128, 128, 128;\n\tgraphic1 = smoke.tga, additive;\n}\n"),
         bytes("[effectdef]{ id = fx; pdefs = \"a\", \"b\", c; }[x"), bytes("[a]{;;=;,\"\";x=\"q;}")});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The view has no terminating zero, so the size alone marks the end of the input.
    SectStream s{std::string_view(reinterpret_cast<const char*>(data), size)};
    SectionList list = sectfile_Read(s);
    for (const auto& sec : list) {
        // Each key goes through every getter whatever its value looks like, so mismatched types
        // are tried too; the 64-byte buffer makes longer strings meet the size limit.
        for (const auto& [key, e] : sec->entries) {
            float f3[3];
            int32_t i;
            uint32_t c;
            char buf[64];
            sec->GetFloat3(key.c_str(), f3);
            sec->GetInt(key.c_str(), &i);
            sec->GetColor(key.c_str(), &c);
            sec->GetString(key.c_str(), buf, sizeof buf);
        }
    }
    return 0;
}

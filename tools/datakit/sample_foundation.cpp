#include "tools/datakit/sample.h"

#include "tools/datakit/strtab.h"

#include <cstdio>
#include <filesystem>

namespace {

void addTable(SampleSet& set, const std::filesystem::path& dir, const char* source, const char* name, bool scramble)
{
    std::string text, error;
    if (!sample_ReadSource(dir / "strings" / source, text)) {
        std::fprintf(stderr, "datakit: missing %s\n", (dir / "strings" / source).c_str());
        return;
    }
    std::vector<uint8_t> table = dkstr_Compile(text, &error);
    if (table.empty()) {
        std::fprintf(stderr, "datakit: %s: %s\n", source, error.c_str());
        return;
    }
    set.push_back(SampleFile{name, std::move(table), false, scramble});
}

} // namespace

void sample_Foundation(SampleSet& set)
{
    const std::filesystem::path dir = sample_SourceDir();
    std::string early;
    if (sample_ReadSource(dir / "earlyerr.txt", early))
        set.push_back(SampleFile{"earlyerr.txt", std::vector<uint8_t>(early.begin(), early.end()), true, false});
    else
        std::fprintf(stderr, "datakit: missing %s\n", (dir / "earlyerr.txt").c_str());
    addTable(set, dir, "gameerr.txt", "gameerr.bin", false);
    addTable(set, dir, "gametext.txt", "gametext.bin", true);
    addTable(set, dir, "keyhelp.txt", "keyhelp.bin", false);
}

/*
 * Adds the early error text byte for byte, then three string tables; if that text can't be read, a
 * message goes to stderr and the run carries on with the tables.
 */
#include "tools/datakit/sample.h"

#include <cstdio>
#include <filesystem>

void sample_Foundation(SampleSet& set)
{
    const std::filesystem::path dir = sample_SourceDir();
    std::string early;
    if (sample_ReadSource((dir / "earlyerr.txt").string(), early))
        set.push_back(SampleFile{"earlyerr.txt", std::vector<uint8_t>(early.begin(), early.end()), true, false});
    else
        std::fprintf(stderr, "datakit: missing %s\n", (dir / "earlyerr.txt").c_str());
    sample_AddStringTable(set, "gameerr.txt", "gameerr.bin", false);
    sample_AddStringTable(set, "gametext.txt", "gametext.bin", true);
    sample_AddStringTable(set, "keyhelp.txt", "keyhelp.bin", false);
}

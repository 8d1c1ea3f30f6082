#include "tools/datakit/sample.h"

#include "tools/datakit/strtab.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The readable sources: data/sample of the working folder (scripts/run starts
// datakit at the top of the tree), else the tree this file was built from.
std::filesystem::path sourceDir()
{
    std::error_code ec;
    if (std::filesystem::is_directory("data/sample/strings", ec))
        return "data/sample";
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data" / "sample";
}

bool readSource(const std::filesystem::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

void addTable(SampleSet& set, const std::filesystem::path& dir, const char* source, const char* name, bool scramble)
{
    std::string text, error;
    if (!readSource(dir / "strings" / source, text)) {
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
    const std::filesystem::path dir = sourceDir();
    std::string early;
    if (readSource(dir / "earlyerr.txt", early))
        set.push_back(SampleFile{"earlyerr.txt", std::vector<uint8_t>(early.begin(), early.end()), true, false});
    else
        std::fprintf(stderr, "datakit: missing %s\n", (dir / "earlyerr.txt").c_str());
    addTable(set, dir, "gameerr.txt", "gameerr.bin", false);
    addTable(set, dir, "gametext.txt", "gametext.bin", true);
    addTable(set, dir, "keyhelp.txt", "keyhelp.bin", false);
}

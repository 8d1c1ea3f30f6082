/*
 * Gathers the sample data in memory, checks it and writes it out. sample_Build passes one shared
 * set through the area functions, refuses it if a start-up file is missing, then walks it once:
 * loose files go straight to disk, the others are collected and packed last. The source helpers
 * serve the area functions; a source that fails there only leaves a gap, which the start-up check
 * notices for the names it lists.
 */
#include "tools/datakit/sample.h"

#include "tools/datakit/pff.h"
#include "tools/datakit/strtab.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The game finds names in any case, so two spellings are one file.
bool sameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only a to z are raised, so "Sky.TGA" equals "sky.tga", while other bytes must match
        // exactly.
        char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
        char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// What start-up reads before anything else: a set without them is no use.
const char* const kStartupFiles[] = {"earlyerr.txt", "gameerr.bin", "gametext.bin", "keyhelp.bin"};

bool hasName(const SampleSet& set, const char* name)
{
    for (const SampleFile& f : set)
        if (sameName(f.name, name))
            return true;
    return false;
}

} // namespace

std::string sample_SourceDir()
{
    // With an error code the test answers false for a missing folder instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_directory("data/sample/strings", ec))
        return "data/sample";
    // Three parents up from tools/datakit/sample.cpp is the top of the tree, so moving this source
    // file to another depth changes the result.
    return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data" / "sample").string();
}

bool sample_ReadSource(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

void sample_AddStringTable(SampleSet& set, const char* source, const char* name, bool scramble)
{
    const std::filesystem::path path = std::filesystem::path(sample_SourceDir()) / "strings" / source;
    std::string text, error;
    if (!sample_ReadSource(path.string(), text)) {
        std::fprintf(stderr, "datakit: missing %s\n", path.c_str());
        return;
    }
    std::vector<uint8_t> table = dkstr_Compile(text, &error);
    // An empty table stands for a failed compile, so no empty table gets into the set.
    if (table.empty()) {
        std::fprintf(stderr, "datakit: %s: %s\n", source, error.c_str());
        return;
    }
    set.push_back(SampleFile{name, std::move(table), false, scramble});
}

int sample_Build(const std::string& dir)
{
    SampleSet set;
    sample_Foundation(set);
    sample_Config(set);
    sample_World(set);
    sample_Classes(set);
    sample_Terrain(set);
    sample_Audio(set);
    sample_Draw2d(set);

    sample_Models(set);
    sample_Session(set);
    sample_Menus(set);
    sample_Frontend(set);
    sample_Net(set);
    sample_Anim(set);
    sample_Particles(set);
    sample_Marks(set);
    sample_Ai(set);
    sample_AiVeh(set);
    sample_Sky(set);
    sample_Foliage(set);
    sample_Hud(set);
    sample_Script(set);
    sample_Water(set);
    sample_AiPersons(set);
    sample_Cine(set);
    sample_Heli(set);
    sample_Screens(set);
    sample_Online(set);
    sample_Cmap(set);
    // Runs after the last area function, since any of them may supply these names, and before
    // anything is written.
    for (const char* name : kStartupFiles) {
        if (!hasName(set, name)) {
            std::fprintf(stderr, "datakit: the sample set lacks %s\n", name);
            return -1;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::vector<DkPffFile> packed;
    for (size_t i = 0; i < set.size(); ++i) {
        const SampleFile& f = set[i];
        // Comparing with earlier files only meets each pair once. Loose files that come before the
        // repeated name are already on disk when this returns -1.
        for (size_t j = 0; j < i; ++j) {
            if (sameName(set[j].name, f.name)) {
                std::fprintf(stderr, "datakit: %s is in the sample set twice\n", f.name.c_str());
                return -1;
            }
        }
        if (!f.loose) {
            packed.push_back(DkPffFile{f.name, f.bytes, f.scramble});
            continue;
        }
        if (dk_WriteFile((std::filesystem::path(dir) / f.name).string(), f.bytes) != 0) {
            std::fprintf(stderr, "datakit: cannot write %s/%s\n", dir.c_str(), f.name.c_str());
            return -1;
        }
    }
    std::string error;
    std::string archive = (std::filesystem::path(dir) / "demores.pff").string();
    if (dkpff_Write(archive, packed, DkPffOptions{}, &error) != 0) {
        std::fprintf(stderr, "datakit: %s: %s\n", archive.c_str(), error.c_str());
        return -1;
    }
    return 0;
}

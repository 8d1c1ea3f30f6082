#include "tools/datakit/sample.h"

#include "tools/datakit/deffile.h"

#include <cstdio>
#include <filesystem>

namespace {

// A definition file of data/sample/defs, CR LF and scrambled as the loaders read it.
void addDefinition(SampleSet& set, const char* name)
{
    const std::filesystem::path path = std::filesystem::path(sample_SourceDir()) / "defs" / name;
    std::string text;
    if (!sample_ReadSource(path.string(), text)) {
        std::fprintf(stderr, "datakit: missing %s\n", path.c_str());
        return;
    }
    set.push_back(SampleFile{name, dkdef_Build(dkdef_CrLf(text), SWA_DEF_SEED)});
}

} // namespace

void sample_Session(SampleSet& set)
{
    addDefinition(set, "ammo.def");
    addDefinition(set, "weapon.def");
    addDefinition(set, "powerup.def");
    // The sample mission has no table of its own, so it reads the fallback.
    sample_AddStringTable(set, "medmssn.txt", "medmssn.bin", false);
    // The loading and menu-reload pictures and the "stdbox" pictures come with
    // the 2D layer's part of the set (sample_Draw2d).
}

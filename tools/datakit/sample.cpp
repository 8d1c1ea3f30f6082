#include "tools/datakit/sample.h"

#include <cstdio>
#include <filesystem>

namespace {

int writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return -1;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok)
        std::filesystem::rename(tmp, path, ec);
    return ok && !ec ? 0 : -1;
}

} // namespace

int sample_Build(const std::string& dir)
{
    SampleSet set;
    sample_Foundation(set);
    sample_Config(set);
    sample_World(set);
    sample_Terrain(set);
    sample_Audio(set);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Until the archive writer lands, every file is written loose.
    for (const SampleFile& f : set) {
        if (writeFile(std::filesystem::path(dir) / f.name, f.bytes) != 0) {
            std::fprintf(stderr, "datakit: cannot write %s/%s\n", dir.c_str(), f.name.c_str());
            return -1;
        }
    }
    return 0;
}

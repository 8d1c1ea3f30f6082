#pragma once
// Fuzz targets seed their own corpus: from LLVMFuzzerInitialize, call
// fuzz_SeedCorpus with inputs made by datakit; they are written into the first
// corpus folder on the command line when it is still empty.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

inline void fuzz_SeedCorpus(int argc, char** argv, const std::vector<std::vector<uint8_t>>& seeds)
{
    namespace fs = std::filesystem;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            continue;
        fs::path dir(argv[i]);
        std::error_code ec;
        if (!fs::is_directory(dir, ec) || !fs::is_empty(dir, ec))
            return;
        int n = 0;
        for (const auto& s : seeds) {
            std::string name = (dir / ("seed" + std::to_string(n++))).string();
            if (FILE* f = std::fopen(name.c_str(), "wb")) {
                if (!s.empty())
                    std::fwrite(s.data(), 1, s.size(), f);
                std::fclose(f);
            }
        }
        return;
    }
}

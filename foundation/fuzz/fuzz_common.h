#pragma once
// Shared set-up of the file-format fuzz targets: heaps, a cleared file
// manager, and one scratch file per process that each input is written to.
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

// Removed again when the fuzzer exits.
struct FuzzScratchFile {
    std::string path =
        (std::filesystem::temp_directory_path() / ("swa-fuzz-" + std::to_string(std::random_device{}()) + ".dat"))
            .string();
    ~FuzzScratchFile()
    {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

inline const std::string& fuzz_ScratchPath()
{
    static const FuzzScratchFile file;
    return file.path;
}

inline void fuzz_InitFiles()
{
    mem_Init();
    mem_InitAux1();
    mem_InitAux2();
    file_Init();
}

inline bool fuzz_WriteScratch(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(fuzz_ScratchPath().c_str(), "wb");
    if (!f)
        return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

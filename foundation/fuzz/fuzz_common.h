#pragma once
// Shared set-up of the file-format fuzz targets: heaps, a cleared file
// manager, and one scratch file per process that each input is written to.
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "testsupport/tempdir.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

// In a folder of the process's own, removed again when the fuzzer exits.
inline const std::string& fuzz_ScratchPath()
{
    static const TempDir folder("swa-fuzz", false);
    static const std::string path = (folder.path / "input.dat").string();
    return path;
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

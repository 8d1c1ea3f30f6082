#pragma once
// The one input of the picture fuzz targets: the bytes as a file through the loader.
#include "foundation/fuzz/fuzz_common.h"
#include "foundation/image/pcx.h"

inline int fuzz_LoadPicture(const uint8_t* data, size_t size)
{
    if (!fuzz_WriteScratch(data, size))
        return 0;
    if (void* pixels = pcx_LoadImage(fuzz_ScratchPath().c_str()))
        mem_FreeMem(pixels);
    return 0;
}

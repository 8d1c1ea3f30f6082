#pragma once
// A fuzz target's own folder: made on its first use (with the tag and the choice of
// entering it as the working folder, so call it first from LLVMFuzzerInitialize) and
// kept for the run and removed at exit (not entered by default, so that corpus paths on the command line
// stay valid). Inputs that the game reads by name are written there.
#include "testsupport/tempdir.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

inline TempDir& fuzz_Folder(const char* tag = "fuzz", bool enter = false)
{
    static TempDir dir(tag, enter);
    return dir;
}

// Writes one input under the name and gives the file's full path.
inline std::string fuzz_WriteInput(const char* name, const uint8_t* data, size_t size)
{
    fuzz_Folder().write(name, std::span(data, size));
    return (fuzz_Folder().path / name).string();
}

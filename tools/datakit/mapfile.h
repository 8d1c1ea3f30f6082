#pragma once
// Writer of the program's map file, which the crash dump reads to name the
// functions on a stack. It is made after the link from two listings: the
// program's symbols (`nm -C -n --defined-only`) and the linker's own map
// (`-Wl,-Map`), which tells the object file each function came from. Layout:
//    <module>
//
//     Address  Name  Value  Kind  Object
//    0001:<offset>  "<name>"  <address in hex>  f  <object>
// one line per function in address order; the offset counts from the lowest
// function address.
#include <string>

// The map text for module from the two listings; functions without a known
// object get "?".
std::string dkmap_Build(const std::string& symbols, const std::string& linkMap, const std::string& module);
// Reads both listings and writes the map file (`datakit mapfile`); the module is
// the output's file name up to its first ".". 0, or -1 with error set.
int dkmap_WriteFile(const std::string& symbolsPath, const std::string& linkMapPath, const std::string& out,
                    std::string* error = nullptr);

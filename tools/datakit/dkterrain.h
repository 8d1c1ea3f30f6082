#pragma once
// Writers of the terrain's files: the definition (".trn", CR LF lines), the
// depth map, the colour map and tile strip (32-bit TGA), the surface table
// (".TSD"), the tile records (".TIL"), a minimal LOD stream, and a whole
// small hilly terrain for the sample data set and the tests.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/sample.h"

using DkBytes = std::vector<uint8_t>;

// Lines joined with CR LF after each one, plain (the definition is read unscrambled).
DkBytes dkterrain_Lines(const std::vector<std::string>& lines);

// A 1024 x 1024 depth map, row by row; byte(row, column).
DkBytes dkterrain_DepthMap(uint8_t (*byte)(int row, int col));
// Rolling hills (bytes 44..164, slopes under 0.6), the same bytes every time;
// they repeat seamlessly every 1024 samples.
DkBytes dkterrain_HillyDepth();

// Uncompressed 32-bit TGA stored bottom row first (as the game reads every
// TGA); texels 0xAARRGGBB row-major, top row first.
DkBytes dkterrain_Tga32(int width, int height, const std::vector<uint32_t>& texels);

// 8-bit PCX of width x height palette indices, row-major, with a grey palette.
DkBytes dkterrain_Pcx8(int width, int height, const std::vector<uint8_t>& pixels);

// Surface table lines "INDEX_<cell> <surface name>", scrambled with seed (0: plain).
struct DkTsdEntry {
    int cell;
    int surface; // code 0..19
};
DkBytes dkterrain_Tsd(const std::vector<DkTsdEntry>& entries, uint32_t seed);

// ".TIL": "0lit", n, n x 12 + 16, 0, then n 12-byte records.
struct DkTile {
    int32_t x, y; // 16.16, left and top edge
    uint8_t cell, orient;
};
DkBytes dkterrain_Til(const std::vector<DkTile>& tiles);

// A minimal LOD stream: "CPT0" header with one level of one shared flat tile
// (4 corner vertices, 8 strips of one quad each).
DkBytes dkterrain_LodStream();

// The names and bytes of a complete small terrain "<base>.trn" and its maps;
// the tile strip is "<stripName>.tga" with its "<stripName>.TSD" (empty:
// "<base>_strip").
struct DkTerrainFiles {
    std::vector<SampleFile> files;
};
DkTerrainFiles dkterrain_Hilly(const std::string& base, const std::string& stripName = "");

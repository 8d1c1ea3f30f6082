#pragma once
// Writers of the terrain's files: the definition (".trn", CR LF lines), the
// depth map, the colour map and tile strip (32-bit TGA), the surface table
// (".TSD"), the tile records (".TIL"), a minimal LOD stream, and a whole
// small hilly terrain for the sample data set and the tests.
#include <cstdint>
#include <string>
#include <utility>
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

// LOD stream tiles as written: vertex offsets inside the tile and index lists.
struct DkLodStrip {
    std::vector<uint16_t> indices;
    int range = -1; // vertices used; -1: the tile's vertex count
    int kind = 0;   // 1 triangle strip, 0 triangle list
};
struct DkLodTile {
    std::vector<std::pair<int, int>> vertices; // (u along columns, v along rows)
    std::vector<DkLodStrip> strips;
    int width = -1;     // bits per coordinate; -1: as few as hold the largest
    int groupSize = 16; // indices per group
    bool shared = false;
    int stripCount = -1; // the count field as written; -1: strips.size()
};
// A stream of the given levels (tiles row-major per level; a shared tile ends
// its level). chunks: the records follow "DPTH" (when depth holds 0x200000
// bytes) and "POLY" instead of a "CPT0" header. storedLevels -1: levels.size().
DkBytes dkterrain_LodStreamOf(const std::vector<std::vector<DkLodTile>>& levels, bool chunks = false,
                              const DkBytes& depth = {}, int storedLevels = -1);
// One regular tile of side `size`: a grid of `cells` cells inside, edge
// vertices every `edgeStep` samples; strip s uses every (1 << (s / 2))-th grid
// line, so that the eight strips thin out with distance. The edge vertices are
// the same in every strip and every size, so neighbours meet without cracks.
DkLodTile dkterrain_LodGridTile(int size, int cells = 16, int edgeStep = 4);
// Levels 0..levels-1 of regular tiles (shared: one record per level).
DkBytes dkterrain_LodGrid(int levels = 5, bool shared = true);

// The names and bytes of a complete small terrain "<base>.trn" and its maps;
// the tile strip is "<stripName>.tga" with its "<stripName>.TSD" (empty:
// "<base>_strip").
struct DkTerrainFiles {
    std::vector<SampleFile> files;
};
// valley: the sample's terrain, the hills cut by a river valley (its bed below
// the water level of 20 units) and crossed by a road drawn on the colour map.
DkTerrainFiles dkterrain_Hilly(const std::string& base, const std::string& stripName = "", bool valley = false);
// A 32 x 32 scorch mark of the colour, its alpha fading to the edge (the
// sample terrain carries "trscrch1.tga" .. "trscrch3.tga" and "qburn01.tga").
DkBytes dkterrain_ScorchTexture(uint32_t rgb);
// The sample terrain's depth bytes and its colour texel (row, column).
DkBytes dkterrain_SampleDepth();
// The sample terrain's height (Fixed16) at a sample (row = distance south, column = x); a byte of
// the depth map is half a unit.
int32_t dkterrain_SampleHeight(int row, int col);
uint32_t dkterrain_SampleColour(int row, int col);
// The sample's water level in units (the river bed lies below it).
constexpr int dkterrain_SampleWaterLevel = 20;

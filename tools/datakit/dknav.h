#pragma once
// Writers of the AI's files: navigation graphs (".ain") and AI profiles (".aip").
#include <cstdint>
#include <string>
#include <vector>

struct DkNavLink {
    uint32_t to;        // node number
    uint16_t flags = 0; // 0x1 jump, 0x8 climb, 0x30 gait limit
};

struct DkNavNode {
    int32_t pos[3] = {}; // Fixed16
    uint8_t radius = 16; // sixteenths of a unit
    uint8_t flags = 0;   // 0x1 never cut past, 0x2 two-sided cover
    uint8_t kind = 0;
    uint8_t coverStart = 0, coverEnd = 0;
    uint32_t carried = 0;
    std::vector<DkNavLink> links; // at most 10 are written
};

// The ".ain" bytes: a u32 count, then 104 bytes a node, little-endian.
std::vector<uint8_t> dknav_Build(const std::vector<DkNavNode>& nodes);
// Links a and b both ways with the flags.
void dknav_Link(std::vector<DkNavNode>& nodes, uint32_t a, uint32_t b, uint16_t flags = 0);
// Links each node of a square grid (at: node index per cell, row by row, -1 for
// none) to its eight neighbours, leaving out diagonals past a missing node.
void dknav_LinkGrid(std::vector<DkNavNode>& nodes, const std::vector<int>& at, int side);
// The sample mission's graph: a grid of nodes two units apart around the
// bunker at (500, 520), none inside its walls, linked to their eight
// neighbours; heights from the sample terrain.
std::vector<DkNavNode> dknav_SampleGraph();
// An AI profile's file bytes: the lines as a definition file scrambled with the seed.
std::vector<uint8_t> dknav_Profile(const std::vector<std::string>& lines, uint32_t seed);

/*
 * Packs a vector of navigation nodes into fixed 104-byte records, and builds such a vector for the
 * sample bunker. The sample path lays out the nodes first and notes each one's index in a cell
 * table; the grid linker then turns that table into two-way links, which the packer writes out as
 * node numbers. Node order must therefore not change once links exist.
 */
#include "tools/datakit/dknav.h"

#include "tools/datakit/deffile.h"
#include "tools/datakit/dkterrain.h"

#include <cstdlib>

namespace {

// Overwrites four bytes in place, so b must already reach at + 4.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

std::vector<uint8_t> dknav_Build(const std::vector<DkNavNode>& nodes)
{
    // Bytes that no line below sets stay zero: 0..11, 92..93 and 96..103 of each record, and the
    // unused link slots.
    std::vector<uint8_t> b(4 + nodes.size() * 104, 0);
    put32(b, 0, static_cast<uint32_t>(nodes.size()));
    for (size_t i = 0; i < nodes.size(); ++i) {
        const DkNavNode& n = nodes[i];
        const size_t r = 4 + i * 104;
        for (int a = 0; a < 3; ++a)
            put32(b, r + 12 + 4 * a, static_cast<uint32_t>(n.pos[a]));
        put32(b, r + 24, n.carried);
        // Links past the tenth are dropped, as ten targets fill bytes 32..71 and ten flag pairs
        // bytes 72..91. The grid linker gives a node at most eight.
        const size_t count = n.links.size() < 10 ? n.links.size() : 10;
        b[r + 28] = static_cast<uint8_t>(count);
        b[r + 29] = n.kind;
        b[r + 30] = n.radius;
        b[r + 31] = n.flags;
        for (size_t k = 0; k < count; ++k) {
            put32(b, r + 32 + 4 * k, n.links[k].to);
            b[r + 72 + 2 * k] = static_cast<uint8_t>(n.links[k].flags);
            b[r + 73 + 2 * k] = static_cast<uint8_t>(n.links[k].flags >> 8);
        }
        b[r + 94] = n.coverStart;
        b[r + 95] = n.coverEnd;
    }
    return b;
}

void dknav_Link(std::vector<DkNavNode>& nodes, uint32_t a, uint32_t b, uint16_t flags)
{
    // Neither index is checked, and linking a pair twice stores it twice.
    nodes[a].links.push_back({b, flags});
    nodes[b].links.push_back({a, flags});
}

void dknav_LinkGrid(std::vector<DkNavNode>& nodes, const std::vector<int>& at, int side)
{
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const int a = at[size_t(j * side + i)];
            if (a < 0)
                continue;
            // Half of the eight directions is enough: the link back covers the other half, and
            // each pair is met once.
            static const int kStep[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
            for (const auto& s : kStep) {
                const int ni = i + s[0], nj = j + s[1];
                if (ni < 0 || ni >= side || nj >= side)
                    continue;
                const int b = at[size_t(nj * side + ni)];
                // A diagonal past a missing node would cut a wall's corner.
                if (b < 0 || (s[0] && s[1] && (at[size_t(j * side + ni)] < 0 || at[size_t(nj * side + i)] < 0)))
                    continue;
                dknav_Link(nodes, static_cast<uint32_t>(a), static_cast<uint32_t>(b));
            }
        }
}

std::vector<DkNavNode> dknav_SampleGraph()
{
    constexpr int32_t U = 65536;
    constexpr int kX0 = 490, kY0 = 508, kSide = 11; // 490..510 x 508..528, two units apart
    std::vector<DkNavNode> nodes;
    std::vector<int> at(kSide * kSide, -1);
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            const int x = kX0 + 2 * i, y = kY0 + 2 * j;
            // The bunker's walls span 497..503 x 517..523; keep a unit clear of them.
            if (x >= 496 && x <= 504 && y >= 516 && y <= 524)
                continue;
            DkNavNode n;
            n.pos[0] = x * U;
            n.pos[1] = y * U;
            // Rows grow southwards while y grows northwards, hence the negation: y = 508 reads row
            // 516.
            n.pos[2] = dkterrain_SampleHeight((-y) & 1023, x & 1023);
            n.radius = 16;
            // Nodes beside the west wall give cover along the x axis, both ways.
            if (x == 494 && y >= 516 && y <= 524) {
                n.coverStart = 224; // from the east: bearings near 128 (threat to node pointing west)
                n.coverEnd = 32;
                n.flags = 0x2;
            }
            // The index is taken before the push, so it equals the node's place; skipped cells
            // keep -1.
            at[j * kSide + i] = static_cast<int>(nodes.size());
            nodes.push_back(n);
        }
    dknav_LinkGrid(nodes, at, kSide);
    return nodes;
}

std::vector<uint8_t> dknav_Profile(const std::vector<std::string>& lines, uint32_t seed)
{
    return dkdef_Build(dkdef_Lines(lines), seed);
}

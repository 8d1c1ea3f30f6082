/*
 * Generates terrain from formulas and encodes it into the bytes of the terrain's files. Wave
 * functions give a height byte for a row and column; the depth map, terrain colours, surface map
 * and single height lookups derive from those bytes, so they agree with each other. The mesh side
 * has a tile builder that makes vertices and triangle lists, and a stream writer that packs them
 * bit by bit, level after level. The full-terrain function ties both sides together and fills its
 * maps from the depth bytes before it moves those into the file list.
 */
#include "tools/datakit/dkterrain.h"

#include "tools/datakit/deffile.h"
#include "tools/datakit/pcx.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr double kPi = 3.14159265358979323846;

void put16(DkBytes& b, uint32_t v)
{
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}
void put32(DkBytes& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Fields packed from the least significant bit of each byte on.
struct BitWriter {
    DkBytes& out;
    uint64_t acc = 0;
    int bits = 0;
    // Appends the low n bits of v, dropping higher ones; n must be below 32. Fewer than 8 bits
    // stay pending between calls: put(5, 3) then put(1, 5) gives 5 | 1 << 3, the single byte 0x0D.
    void put(uint32_t v, int n)
    {
        acc |= (uint64_t)(v & ((1u << n) - 1)) << bits;
        bits += n;
        while (bits >= 8) {
            out.push_back((uint8_t)acc);
            acc >>= 8;
            bits -= 8;
        }
    }
    void toByte()
    {
        if (bits)
            put(0, 8 - bits);
    }
    // Pads by the size of the whole buffer, not by what this writer added. It must also end a
    // stream, because pending bits are not flushed on destruction.
    void toWord()
    {
        toByte();
        while (out.size() % 4)
            out.push_back(0);
    }
};

// The position in the table is the surface code, which the surface map in dkterrain_Hilly uses as
// well: 1 dirt, 2 grass, 5 sand.
const char* const kSurfaceNames[20] = {
    "TSD_NULL",       "TSD_DIRT",     "TSD_GRASS", "TSD_SNOW",    "TSD_CEMENT",    "TSD_SAND",  "TSD_PACKEDDIRT",
    "TSD_UNDERWATER", "TSD_RAILROAD", "TSD_MUD",   "TSD_ICE",     "TSD_QUICKSAND", "TSD_STONE", "TSD_WOOD",
    "TSD_METAL",      "TSD_GLASS",    "TSD_CLOTH", "TSD_FOLIAGE", "TSD_HMETAL",    "TSD_FLESH",
};

uint8_t hillByte(int row, int col)
{
    // A few long waves: hills about 150 units apart, nothing steeper than a slope
    // a person can walk; the same bytes on every machine (no library randomness).
    double r = row * (2.0 * kPi / 1024.0), c = col * (2.0 * kPi / 1024.0);
    // Whole multiples of r and c make the waves close after 1024 samples; a fractional one would
    // leave a seam. The weights add up to 1, so h stays within -1..1 and the byte within 44..164,
    // inside the clamp below.
    double h = 0.5 * std::sin(2 * c + 0.5) * std::cos(r) + 0.3 * std::sin(3 * r + 1.3 * std::sin(c)) +
        0.2 * std::cos(4 * c - 3 * r);
    int v = (int)std::lround(104 + 60 * h);
    return (uint8_t)(v < 8 ? 8 : v > 200 ? 200 : v);
}

// The sample's valley: a river bed winding down the columns near 300, periodic
// like the hills so the map still repeats every 1024 samples.
int valleyCarve(int row, int col)
{
    double c0 = 300 + 60 * std::sin(row * (4.0 * kPi / 1024.0));
    double d = std::fabs(col - c0);
    d = std::min(d, 1024 - d);
    // A parabola across the valley: the full 96 is cut at the centre line, 72 at a distance of 55
    // and nothing from 110 on.
    double k = d < 110 ? 1 - (d / 110) * (d / 110) : 0;
    return (int)std::lround(k * 96);
}

// A road across the hills: rows near 640, gently winding, six texels wide.
bool onRoad(int row, int col)
{
    // One full wave over the 1024 columns, so the road meets itself at the wrap. At column 256 its
    // centre is row 680.
    double r0 = 640 + 40 * std::sin(col * (2.0 * kPi / 1024.0));
    return std::fabs(row - r0) < 3.0;
}

uint8_t sampleByte(int row, int col)
{
    // The carve can exceed the hill. Without the floor of 12, a hill of 44 less 96 would be -52,
    // which the cast turns into a peak of 204.
    int v = hillByte(row, col) - valleyCarve(row, col);
    return (uint8_t)(v < 12 ? 12 : v);
}

} // namespace

DkBytes dkterrain_ScorchTexture(uint32_t rgb)
{
    // A dark round mark, opaque in the middle and fading out to the edge.
    std::vector<uint32_t> t(32 * 32);
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c) {
            // The centre lies between texels 15 and 16, so the mark is symmetric. The four middle
            // texels round to alpha 255, the middle of a side keeps 15 and the corners get 0.
            double d = std::hypot(r - 15.5, c - 15.5) / 16.0;
            int a = d >= 1.0 ? 0 : (int)std::lround(255 * (1.0 - d * d));
            t[(size_t)r * 32 + c] = (uint32_t)a << 24 | (rgb & 0xFFFFFF);
        }
    return dkterrain_Tga32(32, 32, t);
}

DkBytes dkterrain_SampleDepth() { return dkterrain_DepthMap(sampleByte); }

// The masks wrap any row or column, negative ones included. Byte 40 gives 40 * 32768, which is 20
// units in Fixed16, the sample's water level.
int32_t dkterrain_SampleHeight(int row, int col) { return sampleByte(row & 1023, col & 1023) * 32768; }

uint32_t dkterrain_SampleColour(int row, int col)
{
    // Alpha 0x80 is full brightness: the terrain's passes double it back.
    if (onRoad(row, col))
        return 0x806E6458u;
    uint32_t h = sampleByte(row, col);
    if (h < 40) // the river bed below the water level: dark wet mud
        return 0x80000000u | (60 + h) << 16 | (52 + h) << 8 | (36 + h / 2);
    return 0x80000000u | (40 + h / 2) << 16 | (120 - h / 4) << 8 | 30;
}

DkBytes dkterrain_Lines(const std::vector<std::string>& lines) { return dkdef_Build(dkdef_Lines(lines), 0); }

DkBytes dkterrain_DepthMap(uint8_t (*byte)(int row, int col))
{
    DkBytes b(1024 * 1024);
    for (int r = 0; r < 1024; ++r)
        for (int c = 0; c < 1024; ++c)
            b[r * 1024 + c] = byte(r, c);
    return b;
}

DkBytes dkterrain_HillyDepth() { return dkterrain_DepthMap(hillByte); }

DkBytes dkterrain_Tga32(int width, int height, const std::vector<uint32_t>& texels)
{
    DkBytes b;
    b.push_back(0); // no id
    b.push_back(0); // no colour map
    b.push_back(2); // uncompressed true colour
    for (int k = 0; k < 5; ++k)
        b.push_back(0);
    put16(b, 0);
    put16(b, 0);
    put16(b, (uint32_t)width);
    put16(b, (uint32_t)height);
    b.push_back(32);
    // 8 alpha bits, origin bottom left: the game's reader ignores the origin bit
    // and always takes the rows as stored bottom-up.
    b.push_back(0x08);
    // The input has its top row first, so walking the rows backwards stores the bottom one first.
    // Texels missing from a short input become 0, transparent black.
    for (int r = height - 1; r >= 0; --r)
        for (int c = 0; c < width; ++c) {
            size_t k = (size_t)r * (size_t)width + (size_t)c;
            uint32_t t = k < texels.size() ? texels[k] : 0;
            b.push_back((uint8_t)t);         // blue
            b.push_back((uint8_t)(t >> 8));  // green
            b.push_back((uint8_t)(t >> 16)); // red
            b.push_back((uint8_t)(t >> 24)); // alpha
        }
    return b;
}

DkBytes dkterrain_Pcx8(int width, int height, const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> greys(768);
    // Three equal bytes per entry, so palette index i is shown as grey i.
    for (int k = 0; k < 768; ++k)
        greys[k] = (uint8_t)(k / 3);
    return dkpcx_Build((uint32_t)width, (uint32_t)height, pixels, greys);
}

DkBytes dkterrain_Tsd(const std::vector<DkTsdEntry>& entries, uint32_t seed)
{
    std::vector<std::string> lines = {"; surface of each tile strip cell"};
    for (const DkTsdEntry& e : entries)
        lines.push_back("INDEX_" + std::to_string(e.cell) + " " + kSurfaceNames[e.surface % 20]);
    return dkdef_Build(dkdef_Lines(lines), seed);
}

DkBytes dkterrain_Til(const std::vector<DkTile>& tiles)
{
    DkBytes b = {'0', 'l', 'i', 't'};
    uint32_t n = (uint32_t)tiles.size();
    put32(b, n);
    // The length of the whole file: a 16-byte header and 12 bytes a tile, so 76 for five tiles.
    put32(b, n * 12 + 16);
    put32(b, 0);
    for (const DkTile& t : tiles) {
        put32(b, (uint32_t)t.x);
        put32(b, (uint32_t)t.y);
        b.push_back(t.cell);
        b.push_back(t.orient);
        put16(b, 0);
    }
    return b;
}

DkBytes dkterrain_LodStream()
{
    DkBytes b = {'C', 'P', 'T', '0'};
    put16(b, 0);
    put16(b, 1); // one level stored
    b.resize(160, 0);
    // Level 0: one tile of 1024 samples, shared; its four corners.
    BitWriter w{b};
    // The corner coordinate 1024 needs 11 bits; 10 end at 1023.
    const int W = 11;
    w.put(0, 10);
    w.put(0, 10);
    w.put(4, 16); // vertices
    w.put(W, 4);
    w.put(8, 7); // strips
    w.put(1, 1); // shared
    w.put(8, 8); // indices per group
    const int corner[4][2] = {{0, 0}, {1024, 0}, {0, 1024}, {1024, 1024}};
    for (const auto& v : corner) {
        w.put((uint32_t)v[0], W);
        w.put((uint32_t)v[1], W);
    }
    // Tile header and corners take 56 + 88 bits, 18 bytes, padded here to 20. The eight strips add
    // 7 bytes each, so the stream ends at 160 + 20 + 56 = 236 bytes.
    w.toWord();
    for (int s = 0; s < 8; ++s) {
        w.toByte();
        w.put(4, 16); // indices
        w.put(4, 15); // vertex range
        w.put(1, 1);  // triangle strip
        w.put(2, 4);  // one group: width 2, base 0
        w.put(0, 12);
        for (uint32_t i = 0; i < 4; ++i)
            w.put(i, 2);
    }
    w.toWord();
    return b;
}

DkBytes dkterrain_LodStreamOf(const std::vector<std::vector<DkLodTile>>& levels, bool chunks, const DkBytes& depth,
                              int storedLevels)
{
    DkBytes b = chunks ? DkBytes{'L', 'O', 'D', 'C'} : DkBytes{'C', 'P', 'T', '0'};
    put16(b, 0);
    put16(b, (uint32_t)(storedLevels < 0 ? (int)levels.size() : storedLevels));
    b.resize(160, 0);
    if (chunks) {
        // A depth map of another size is left out without an error, and the stream goes straight
        // on to "POLY".
        if (depth.size() == 0x200000) {
            b.insert(b.end(), {'D', 'P', 'T', 'H'});
            b.insert(b.end(), depth.begin(), depth.end());
        }
        b.insert(b.end(), {'P', 'O', 'L', 'Y'});
    }
    BitWriter w{b};
    for (const auto& tiles : levels)
        for (const DkLodTile& t : tiles) {
            w.toWord();
            int width = t.width;
            if (width < 0) {
                int most = 0;
                for (const auto& v : t.vertices)
                    most = std::max({most, v.first, v.second});
                // Finds the smallest width whose range exceeds the largest coordinate: 1023 gives
                // 10, 1024 gives 11, and a tile of zeros gives 0, which writes no coordinate bits.
                // The field below has 4 bits, so 15 is the limit.
                for (width = 0; (1 << width) <= most; ++width) {
                }
            }
            w.put(0, 10);
            w.put(0, 10);
            w.put((uint32_t)t.vertices.size(), 16);
            w.put((uint32_t)width, 4);
            w.put((uint32_t)(t.stripCount < 0 ? (int)t.strips.size() : t.stripCount), 7);
            w.put(t.shared ? 1 : 0, 1);
            w.put((uint32_t)t.groupSize, 8);
            for (const auto& v : t.vertices) {
                w.put((uint32_t)v.first, width);
                w.put((uint32_t)v.second, width);
            }
            w.toWord();
            for (const DkLodStrip& s : t.strips) {
                w.toByte();
                const std::vector<uint16_t>& ix = s.indices;
                w.put((uint32_t)ix.size(), 16);
                w.put((uint32_t)(s.range < 0 ? (int)t.vertices.size() : s.range), 15);
                w.put((uint32_t)s.kind, 1);
                // Without a group size all indices form one group. An empty list skips the loop,
                // so a step of 0 does no harm.
                size_t k = t.groupSize > 0 ? (size_t)t.groupSize : ix.size();
                for (size_t at = 0; at < ix.size(); at += k) {
                    size_t end = std::min(ix.size(), at + k);
                    uint16_t lo = *std::min_element(ix.begin() + (long)at, ix.begin() + (long)end);
                    uint16_t hi = *std::max_element(ix.begin() + (long)at, ix.begin() + (long)end);
                    // Each index is stored as its distance from the group's lowest. Indices 5, 9,
                    // 6 have base 5 and a spread of 4, so 3 bits each hold 0, 4, 1. Equal indices
                    // need no bits beyond the base.
                    int gw = 0;
                    while ((1 << gw) <= hi - lo)
                        ++gw;
                    w.put((uint32_t)gw, 4);
                    w.put(lo, 12);
                    for (size_t i = at; i < end; ++i)
                        w.put((uint32_t)(ix[i] - lo), gw);
                }
            }
        }
    w.toWord();
    return b;
}

DkLodTile dkterrain_LodGridTile(int size, int cells, int edgeStep)
{
    DkLodTile t;
    // Size must divide evenly by cells and by E, and cells by 8, or the lookups in tri ask for
    // points that were not added and at.at throws. Size must also be at least cells: with E at 0
    // the edge loops would not advance.
    const int g = size / cells, E = std::min(edgeStep, g);
    std::map<std::pair<int, int>, uint16_t> at;
    auto add = [&](int u, int v) {
        // The index is the vertex count before the push. A point already present keeps its first
        // index, which the repeated passes over the inner grid rely on.
        if (at.emplace(std::make_pair(u, v), (uint16_t)t.vertices.size()).second)
            t.vertices.push_back({u, v});
    };
    // Edge vertices first: every strip uses all of them.
    for (int s = 0; s < size; s += E)
        add(s, 0);
    for (int s = 0; s < size; s += E)
        add(size, s);
    for (int s = 0; s < size; s += E)
        add(size - s, size);
    for (int s = 0; s < size; s += E)
        add(0, size - s);
    // Then the inner grid, coarsest lines first, so that a thinner strip uses a prefix.
    int counts[4] = {};
    // With 16 cells the passes bring the inner points to 1, 9, 49 and 225. At size 1024 the edge
    // has 1024 vertices, so counts becomes 1025, 1033, 1073, 1249.
    for (int f = 8, n = 0; f >= 1; f >>= 1, ++n) {
        for (int i = 1; i < cells; ++i)
            for (int j = 1; j < cells; ++j)
                if (i % f == 0 && j % f == 0)
                    add(j * g, i * g);
        counts[n] = (int)t.vertices.size();
    }
    for (int s = 0; s < 8; ++s) {
        // Strips go in pairs with equal triangles: f is 1, 1, 2, 2, 4, 4, 8, 8. G is the spacing
        // of the grid lines in use and n the cells per side.
        const int f = 1 << (s / 2), n = cells / f, G = g * f;
        DkLodStrip st;
        auto tri = [&](std::pair<int, int> a, std::pair<int, int> b, std::pair<int, int> c) {
            for (const auto& p : {a, b, c})
                st.indices.push_back(at.at(p));
        };
        // The ring between the edge and the inner grid, one side at a time.
        for (int side = 0; side < 4; ++side) {
            // Turns a position along the side (tt) and a depth inwards (d) into tile coordinates.
            // The four cases are rotations, not mirrors, so the triangles keep one winding.
            auto map = [&](int tt, int d) -> std::pair<int, int> {
                switch (side) {
                case 0:
                    return {tt, d};
                case 1:
                    return {size - d, tt};
                case 2:
                    return {size - tt, size - d};
                default:
                    return {d, size - tt};
                }
            };
            // Stitches no edge steps to ni inner steps by advancing whichever next point comes
            // first along the side. At size 1024, strip 0 has 256 against 14, and 32 edge
            // triangles precede the first inner one. In strips 6 and 7 ni is 0, so all edge steps
            // fan out from the centre point.
            int no = size / E, ni = n - 2, a = 0, b = 0;
            while (a < no || b < ni) {
                if (b == ni || (a < no && (a + 1) * E <= (b + 2) * G)) {
                    tri(map(a * E, 0), map((b + 1) * G, G), map((a + 1) * E, 0));
                    ++a;
                } else {
                    tri(map(a * E, 0), map((b + 1) * G, G), map((b + 2) * G, G));
                    ++b;
                }
            }
        }
        // Fills the squares inside the ring, two triangles each in the ring's winding; with n = 2
        // there are none.
        for (int i = 1; i + 1 < n; ++i)
            for (int j = 1; j + 1 < n; ++j) {
                std::pair<int, int> p00{j * G, i * G}, p10{(j + 1) * G, i * G}, p01{j * G, (i + 1) * G},
                    p11{(j + 1) * G, (i + 1) * G};
                tri(p00, p01, p10);
                tri(p10, p01, p11);
            }
        st.range = counts[3 - s / 2]; // the edge and the grid lines this strip uses
        t.strips.push_back(std::move(st));
    }
    return t;
}

DkBytes dkterrain_LodGrid(int levels, bool shared)
{
    std::vector<std::vector<DkLodTile>> all;
    for (int l = 0; l < levels; ++l) {
        // Level l has 1 << l tiles per side. The five default sizes, 1024 to 64, all get edge
        // vertices 4 apart; a sixth level would get 2. More than 7 levels would make the size
        // smaller than the 16 cells.
        int size = 1024 >> l, perSide = 1024 / size;
        DkLodTile t = dkterrain_LodGridTile(size);
        t.shared = shared;
        all.push_back(std::vector<DkLodTile>(shared ? 1 : (size_t)(perSide * perSide), t));
    }
    return dkterrain_LodStreamOf(all);
}

DkTerrainFiles dkterrain_Hilly(const std::string& base, const std::string& stripName, bool valley)
{
    const std::string stripBase = stripName.empty() ? base + "_strip" : stripName;
    DkTerrainFiles t;
    auto add = [&](const std::string& name, DkBytes bytes) {
        t.files.push_back({name, std::move(bytes), false, false});
    };

    // Colour: grass green shading to brown on the heights, fully opaque.
    DkBytes depth = valley ? dkterrain_SampleDepth() : dkterrain_HillyDepth();
    std::vector<uint32_t> colour(1024 * 1024);
    for (int k = 0; k < 1024 * 1024; ++k) {
        uint32_t h = depth[k];
        colour[k] = valley ? dkterrain_SampleColour(k / 1024, k % 1024)
                           : 0xFF000000u | (40 + h / 2) << 16 | (120 - h / 4) << 8 | 30;
    }
    // Surface map at a quarter of the array: grass, dirt on the heights, sand low.
    std::vector<uint8_t> chars(256 * 256);
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) {
            uint8_t h = depth[(r * 4) * 1024 + c * 4];
            // Takes every fourth sample. Sand occurs with the valley alone, since the plain hills
            // do not go below 44.
            chars[r * 256 + c] = h > 160 ? 1 : h < 40 ? 5 : 2;
        }
    std::vector<uint8_t> foliage(256 * 256);
    for (int k = 0; k < 256 * 256; ++k)
        foliage[k] = chars[k] == 2 ? 3 : 0;
    std::vector<uint32_t> detail(64 * 64), strip(256 * 64);
    // The added shade is at most 15 in each channel, 0x80 to 0x8F, so no channel carries into the
    // next.
    for (int k = 0; k < 64 * 64; ++k)
        detail[k] = 0xFF808080u + ((k * 37) % 16) * 0x010101u;
    // The left half is road and the right half planks, in step with the ".TSD" entries below:
    // cells 0 and 1 cement, 2 and 3 wood.
    for (int k = 0; k < 256 * 64; ++k)
        strip[k] = (k % 256) < 128 ? 0xFF505050u : 0xFF806040u; // road, wooden planks

    add(base + ".trn",
        dkterrain_Lines({
            "; " + base + ": a small hilly terrain of one 1024 x 1024 height array",
            "polytrn_depthmap " + base + ".dep",
            "polytrn_colormap " + base + ".tga",
            "polytrn_detailmap " + base + "_det.tga",
            "polytrn_charmap " + base + "_chr.pcx",
            "polytrn_foliagemap " + base + "_fol.pcx",
            "polytrn_polydata " + base + ".lod",
            "polytrn_tilestrip " + stripBase + ".tga",
            "polytrn_tileinfo " + base,
            "polytrn_scale 128",
            "polytrn_detaildensity 128",
            "polytrn_origin 0, 0",
            "polytrn_sectorcount 2",
            "polytrn_sectors 1, 3",
            "polytrn_sectors 2, 4",
            "polytrn_wrapx 1",
            "polytrn_wrapy 1",
            "foliage",
            "graphic grass01.tga",
            "match 2",
            "color_lower 0",
            "color_upper 16777215",
            "end",
        }));
    if (valley)
        for (const char* name : {"trscrch1.tga", "trscrch2.tga", "trscrch3.tga", "qburn01.tga"})
            add(name, dkterrain_ScorchTexture(name[1] == 'b' ? 0x302010 : 0x181410));
    add(base + ".dep", std::move(depth));
    add(base + ".tga", dkterrain_Tga32(1024, 1024, colour));
    add(base + "_det.tga", dkterrain_Tga32(64, 64, detail));
    add(base + "_chr.pcx", dkterrain_Pcx8(256, 256, chars));
    add(base + "_fol.pcx", dkterrain_Pcx8(256, 256, foliage));
    add(base + ".lod", dkterrain_LodGrid());
    add(stripBase + ".tga", dkterrain_Tga32(256, 64, strip));
    add(stripBase + ".TSD", dkterrain_Tsd({{0, 4}, {1, 4}, {2, 13}, {3, 13}}, SWA_DEF_SEED));
    // A short road of four tiles near the middle of the first sector, then a bridge deck.
    std::vector<DkTile> tiles;
    for (int k = 0; k < 4; ++k)
        tiles.push_back({(200 + 16 * k) * 65536, -200 * 65536, 0, 0});
    // Continues the road's 16-unit spacing (200, 216, 232, 248, then 264) with cell 2, a wooden
    // one.
    tiles.push_back({264 * 65536, -200 * 65536, 2, 4});
    add(base + ".TIL", dkterrain_Til(tiles));
    return t;
}

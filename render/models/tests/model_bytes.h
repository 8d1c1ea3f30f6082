/*
 * Turns plain value structs into the bytes of a complete 3DI model. Each record has a function
 * that appends its fields in order. renderPart gathers a part's records into one blob and puts the
 * part header in front, and model joins the blocks in file order. Most counts in the main header
 * come from HeaderSpec and not from the lists beside it, so a caller who adds points, parts,
 * registers or matrices must set the matching count too.
 */
#pragma once
// 3DI files laid out byte by byte for the reader's tests, independent of the
// data kit's writer: each helper writes the fields at the offsets the format
// gives, little-endian, and nothing else.
#include "tools/datakit/dkbytes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace mbytes {

// The little-endian appender; the layouts below are this file's own.
struct Bytes : DkOut {
    void text(const char* s, size_t n) { DkOut::text(s, n); }
    void add(const Bytes& o) { DkOut::add(o); }
    // Overwrites four bytes that are already there and never grows the buffer, so at + 3 must lie
    // inside it. On a finished header, set32(136, 9) puts 09 00 00 00 over the vertex count.
    void set32(size_t at, uint32_t v)
    {
        for (int k = 0; k < 4; k++)
            b[at + k] = uint8_t(v >> (8 * k));
    }
};

// The counts here are written as given and are not checked against the blocks that follow, so a
// header can also promise more or less than the file holds.
struct HeaderSpec {
    char kind = 'M';
    uint8_t version = 2;
    int32_t revision = 0x103;
    uint8_t blockFlags = 0;
    int32_t lods = 1;
    int32_t vertices = 0, points = 0, ctrlRegs = 0, matrices = 0, occluders = 0;
    int32_t radius = 0x30000;
};

// The 236-byte header; runtime words are filled with a pattern the reader must ignore.
inline Bytes header(const HeaderSpec& h)
{
    // No offset is computed: a field's place is the sum of the sizes before it. The name starts at
    // 8, the block flags at 24 and the LOD count at 28. Adding or dropping one write shifts all
    // later fields and breaks the total of 236.
    Bytes o;
    o.u8('G');
    o.u8('P');
    o.u8(uint8_t(h.kind));
    o.u8(h.version);
    o.i32(h.revision);
    o.text("testmodel", 16);
    o.u8(h.blockFlags);
    o.zeros(3);
    o.i32(h.lods);
    // Each threshold is half the one before: 0x100000, 0x80000, 0x40000, 0x20000. All four are
    // written whatever the LOD count is.
    for (int i = 0; i < 4; i++)
        o.i32(0x100000 >> i); // thresholds
    o.zeros(16);
    o.u32(0x6f726730); // class codes
    o.u32(0x626f6e65);
    o.u32(0);
    o.u32(0);
    o.zeros(16);
    o.i32(h.radius); // 96
    o.zeros(12);
    for (int i = 0; i < 6; i++)
        o.u32(0xDEADBEEF); // 112-135 runtime
    o.i32(h.vertices);     // 136
    o.u32(0xDEADBEEF);     // 140
    for (int i = 0; i < 4; i++)
        o.u32(0xDEADBEEF); // 144
    o.zeros(16);
    o.i32(h.points); // 176
    o.u32(0xDEADBEEF);
    o.u32(0xDEADBEEF);
    o.i32(h.ctrlRegs); // 188
    o.u32(0xDEADBEEF);
    o.i32(h.matrices); // 196
    o.u32(0xDEADBEEF);
    o.u32(0xDEADBEEF);
    o.i32(h.occluders); // 208
    o.u32(0xDEADBEEF);
    o.zeros(20);
    return o;
}

// A point takes 48 bytes. The second triple is twice the first, so x = 3 gives 3 and then 6, and a
// reader that confuses the two gets a different number unless the coordinate is 0.
inline Bytes point(int32_t x, int32_t y, int32_t z, int32_t group, const char* name)
{
    Bytes o;
    o.i32(x);
    o.i32(y);
    o.i32(z);
    o.i32(x * 2);
    o.i32(y * 2);
    o.i32(z * 2);
    o.i32(group);
    o.u32(0x11223344);
    o.text(name, 16);
    return o;
}

// A texture record takes 60 bytes. The signed values go through uint16_t with their bits
// unchanged, so an id of -1 is stored as FF FF.
inline Bytes partTexture(const char* name, const char* alpha, int16_t id, uint16_t flags, int16_t w, int16_t h)
{
    Bytes o;
    o.text(name, 16);
    o.text(alpha, 16);
    o.u32(0);
    o.u16(uint16_t(id));
    o.u16(flags);
    o.u16(uint16_t(w));
    o.u16(uint16_t(h));
    for (int i = 0; i < 4; i++)
        o.u32(0xDEADBEEF); // runtime handles
    return o;
}

// A collision part without data: header with a blob of size 0.
inline Bytes emptyCollision()
{
    Bytes o;
    o.zeros(136);
    return o;
}

// Segmented vertices: position (i, 0, 0), normal up, colour, texture pairs.
inline Bytes segVertices(int n, uint32_t colour)
{
    // Eleven words make 44 bytes a vertex. Only x differs between vertices, so vertex 3 can be
    // told by x = 3.
    Bytes o;
    for (int i = 0; i < n; i++) {
        o.f32(float(i));
        o.f32(0);
        o.f32(0);
        o.f32(0);
        o.f32(1);
        o.f32(0);
        o.u32(colour);
        o.f32(0.5f);
        o.f32(0.25f);
        o.f32(0);
        o.f32(0);
    }
    return o;
}

// 60-byte palette-skinned vertices with the four palette bytes given.
inline Bytes skinVertices(int n, uint32_t colour, const uint8_t palette[4])
{
    // One vertex is 12 + 12 + 4 + 12 + 4 + 16 = 60 bytes. All vertices get the same four palette
    // bytes.
    Bytes o;
    for (int i = 0; i < n; i++) {
        o.f32(float(i));
        o.f32(0);
        o.f32(0);
        o.f32(1);
        o.f32(0);
        o.f32(0);
        for (int k = 0; k < 4; k++)
            o.u8(palette[k]);
        o.f32(0);
        o.f32(1);
        o.f32(0);
        o.u32(colour);
        o.zeros(16);
    }
    return o;
}

// 48-byte old-style skin vertices.
inline Bytes skinOldVertices(int n, uint32_t colour)
{
    // One vertex is 12 + 4 + 12 + 4 + 16 = 48 bytes: a single float stands where the 60-byte
    // layout has three, and there are no palette bytes.
    Bytes o;
    for (int i = 0; i < n; i++) {
        o.f32(float(i));
        o.f32(0);
        o.f32(0);
        o.f32(1);
        o.f32(0);
        o.f32(1);
        o.f32(0);
        o.u32(colour);
        o.zeros(16);
    }
    return o;
}

// The nine rgb defaults all differ, so a swapped or shifted byte shows up in a comparison. The -1
// defaults of tex and tex2 are stored as 0xFF.
struct SectionSpec {
    uint32_t flags = 0;
    int8_t frames = 0, counter = 0;
    uint8_t rgb[3][3] = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    int8_t tex[3] = {-1, -1, -1};
    int8_t tex2 = -1;
    uint8_t env48 = 0, env49 = 0, shaderMode = 0;
    uint8_t colourMode = 1, alphaMode = 1, alphaValue = 255, alphaRef = 0, blend = 0, extension = 0;
    uint8_t animOp[4] = {}, animArg[4] = {};
};

// A section has a fixed size of 152 bytes, so sections can follow one another in the blob without
// any offsets.
inline Bytes section(const SectionSpec& s)
{
    Bytes o;
    o.zeros(16);
    o.u32(s.flags); // 16
    o.zeros(2);
    o.u8(uint8_t(s.frames)); // 22
    o.u8(uint8_t(s.counter));
    o.u32(0xDEADBEEF); // 24 runtime colour
    o.zeros(3);
    for (auto& t : s.rgb)
        for (uint8_t c : t)
            o.u8(c); // 31-39
    for (int8_t t : s.tex)
        o.u8(uint8_t(t)); // 40-42
    o.u8(uint8_t(s.tex2));
    o.u32(0x00102030); // 44 environment colour
    o.u8(s.env48);
    o.u8(s.env49);
    o.u8(s.shaderMode);
    o.zeros(5);
    o.u8(s.colourMode); // 56
    o.u8(s.alphaMode);
    o.u8(s.alphaValue);
    o.u8(s.alphaRef);
    o.u8(s.blend);
    o.u8(s.extension); // 61
    o.zeros(18);
    // 80 u, 88 v, 96 colour (12 bytes), 108 alpha
    for (int k = 0; k < 4; k++) {
        o.u8(s.animOp[k]);
        o.u8(s.animArg[k]);
        o.u16(100);
        // The third record holds two 32-bit colours where the others hold two 16-bit numbers, so
        // it takes 12 bytes and not 8. That is why the fourth starts at 108 and not at 104. The -5
        // is stored as FB FF.
        if (k == 2) {
            o.u32(0xFF0000FF);
            o.u32(0xFF00FF00);
        } else {
            o.u16(uint16_t(-5));
            o.u16(500);
        }
    }
    o.zeros(4 * 3); // 116-127 runtime
    o.zeros(24);
    return o;
}

struct BatchSpec {
    int32_t section = 0;
    uint32_t primitive = 0;
    int32_t base = 0;
    int32_t last = 0; // the word at 20
    std::vector<uint16_t> indices;
    // skin layout
    int32_t word24 = 0, word28 = 0;
    std::vector<int8_t> palette;
};

// The fixed part is 40 bytes, or 48 for a skin, and the indices follow at once with no padding.
// The index count is taken from the vector, so those two always agree for up to 65535 indices.
inline Bytes batch(const BatchSpec& s, bool skin)
{
    Bytes o;
    o.i32(s.section);
    o.u32(0xDEADBEEF);
    o.u16(uint16_t(s.indices.size()));
    o.u16(0);
    o.u32(s.primitive);
    o.i32(s.base);
    o.i32(s.last);
    if (skin) {
        // Both forms fill the same 24 bytes. A palette that is not empty wins, and word24 and
        // word28 are then ignored. The palette {3, 5} gives 3, 5, 21 zeros and the count 2 in the
        // last byte.
        if (!s.palette.empty()) {
            for (int i = 0; i < 23; i++)
                o.u8(i < int(s.palette.size()) ? uint8_t(s.palette[i]) : 0);
            o.u8(uint8_t(s.palette.size()));
        } else {
            o.i32(s.word24);
            o.i32(s.word28);
            o.zeros(16);
        }
    } else {
        o.zeros(16);
    }
    for (uint16_t i : s.indices)
        o.u16(i);
    return o;
}

// The skin flag decides which lists are written: skinFirst, skinSecond and skinGroups with it,
// groupFirst and groupSecond without it. The lists of the other kind are ignored.
struct PartSpec {
    bool skin = false;
    int entries = 0;
    // non-skin: each group one batch list (first and second lists)
    std::vector<std::vector<BatchSpec>> groupFirst, groupSecond;
    std::vector<BatchSpec> skinFirst, skinSecond;
    int skinGroups = 1;
    std::vector<SectionSpec> sections;
    bool nodeAnim = false;
    std::vector<std::vector<uint8_t>> nodeAnims; // 92 bytes each
    std::vector<BatchSpec> mirrors;
    std::vector<int32_t> projectorSections;
    int32_t groupCountOverride = -1;
    uint16_t word8[2] = {}; // the animated texture's frame count and frame time
};

inline Bytes renderPart(const PartSpec& p)
{
    // The blob comes first because the part header starts with its size.
    Bytes blob;
    for (int i = 0; i < p.entries; i++) {
        blob.u32(uint32_t(i));
        blob.u32(0);
        blob.u32(0);
    }
    int groups = p.skin ? p.skinGroups : int(p.groupFirst.size());
    for (int g = 0; g < groups; g++) {
        blob.u32(0xDEADBEEF);
        blob.i32(p.skin ? 0 : 1); // one batch list
        blob.u32(0xDEADBEEF);
        blob.zeros(16);
        blob.f32(float(g));
        blob.f32(1.5f);
        blob.f32(-2.0f);
        blob.zeros(28);
        blob.u8(0xAA);
        blob.u8(0xAA);
        blob.zeros(2);
    }
    // Writes a 32-byte record with the lengths of a first and a second batch list. The batches
    // themselves come later.
    auto list = [&](size_t a, size_t b) {
        blob.u32(0xDEADBEEF);
        blob.i32(int32_t(a));
        blob.u32(0xDEADBEEF);
        blob.i32(int32_t(b));
        blob.zeros(16);
    };
    // A skin's groups own no batch lists. One record for the whole part stands in for them,
    // followed directly by all its batches.
    if (p.skin) {
        blob.u32(0xDEADBEEF);
        blob.i32(1);
        blob.u32(0xDEADBEEF);
        blob.zeros(16);
        list(p.skinFirst.size(), p.skinSecond.size());
        for (auto& b : p.skinFirst)
            blob.add(batch(b, true));
        for (auto& b : p.skinSecond)
            blob.add(batch(b, true));
    } else {
        // All list records come before the first batch, so the two loops cannot be merged.
        // groupSecond may be shorter than groupFirst; the groups it does not reach get a second
        // count of 0.
        for (int g = 0; g < groups; g++)
            list(p.groupFirst[g].size(), p.groupSecond.size() > size_t(g) ? p.groupSecond[g].size() : 0);
        for (int g = 0; g < groups; g++) {
            for (auto& b : p.groupFirst[g])
                blob.add(batch(b, false));
            if (p.groupSecond.size() > size_t(g))
                for (auto& b : p.groupSecond[g])
                    blob.add(batch(b, false));
        }
    }
    for (auto& s : p.sections)
        blob.add(section(s));
    // The bytes go in unchecked, so each entry must already have its full 92 bytes. Filling this
    // list does not set the node animation bit in the header; nodeAnim does that.
    for (auto& a : p.nodeAnims)
        blob.b.insert(blob.b.end(), a.begin(), a.end());
    // Each mirror is 48 bytes followed by its own batch, always in the layout without a palette,
    // even in a skin part.
    for (auto& m : p.mirrors) {
        blob.u32(1);
        for (int k = 0; k < 3; k++)
            blob.f32(float(k));
        for (int k = 0; k < 3; k++)
            blob.f32(k == 1 ? 1.0f : 0.0f);
        blob.u32(0xDEADBEEF);
        blob.zeros(16);
        blob.add(batch(m, false));
    }
    for (int32_t s : p.projectorSections) {
        blob.zeros(32);
        blob.f32(0);
        blob.f32(-1);
        blob.f32(0);
        blob.zeros(20);
        // k % 5 == 0 picks elements 0, 5, 10 and 15, the diagonal, which makes an identity matrix.
        // The record has 128 bytes before the section number and 132 after it, and is filled up to
        // 232.
        for (int k = 0; k < 16; k++)
            blob.f32(k % 5 == 0 ? 1.0f : 0.0f);
        blob.i32(s);
        blob.zeros(232 - 132);
    }
    Bytes h;
    h.u32(uint32_t(blob.size())); // word 0
    h.u32(0xDEADBEEF);
    h.i32(int32_t(p.sections.size())); // word 2
    h.u32(0xDEADBEEF);
    // An override changes only this word. The blob keeps its real groups, so the two can be made
    // to disagree; 0 counts as an override, negative values do not.
    h.i32(p.groupCountOverride >= 0 ? p.groupCountOverride : groups); // word 4
    h.u32(0xDEADBEEF);
    h.i32(p.entries); // word 6
    h.u32(0xDEADBEEF);
    h.u16(p.word8[0]); // word 8
    h.u16(p.word8[1]);
    h.zeros(11 * 4);                                    // words 9-19
    // Bit 0 is the skin layout and bit 1 the node animation, so a part with both stores 3.
    h.u32((p.skin ? 1u : 0u) | (p.nodeAnim ? 2u : 0u)); // word 20
    h.u32(0xDEADBEEF);
    h.u32(0xDEADBEEF);
    h.u32(0xDEADBEEF);
    h.i32(int32_t(p.mirrors.size())); // word 24
    h.u32(0xDEADBEEF);
    h.i32(int32_t(p.projectorSections.size())); // word 26
    h.u32(0xDEADBEEF);
    h.u32(0xDEADBEEF); // 28
    h.zeros(5 * 4);
    h.add(blob);
    return h;
}

inline Bytes ctrlReg(const char* name)
{
    Bytes o;
    o.text(name, 16);
    o.u32(0xDEADBEEF);
    o.zeros(24);
    return o;
}

// A whole model: the header, then every block in file order.
struct ModelSpec {
    HeaderSpec h;
    std::vector<Bytes> points, textures;
    Bytes collision = emptyCollision();
    Bytes vertices;
    std::vector<PartSpec> parts;
    std::vector<std::string> ctrlRegs;
    std::vector<Bytes> matrices;
    Bytes tail; // light info, vertex stream, occluders
};

inline std::vector<uint8_t> model(const ModelSpec& m)
{
    Bytes o = header(m.h);
    for (auto& p : m.points)
        o.add(p);
    // The texture count is the one block count that sits outside the header, and it is written
    // even when it is 0.
    o.u32(uint32_t(m.textures.size()));
    for (auto& t : m.textures)
        o.add(t);
    o.add(m.collision);
    o.add(m.vertices);
    for (auto& p : m.parts)
        o.add(renderPart(p));
    for (auto& c : m.ctrlRegs)
        o.add(ctrlReg(c.c_str()));
    for (auto& x : m.matrices)
        o.add(x);
    o.add(m.tail);
    return o.b;
}

// One kind-'M' model of n vertices with one LOD, one group, one section and one list batch.
inline ModelSpec simpleModel(int n = 4)
{
    // n must be at least 3, since the batch uses the vertices 0, 1 and 2. With the default 4, last
    // is 3. The header's vertex count is set here together with the vertices.
    ModelSpec m;
    m.h.vertices = n;
    m.vertices = segVertices(n, 0xFF406080);
    PartSpec p;
    BatchSpec b;
    b.last = n - 1;
    b.indices = {0, 1, 2};
    p.groupFirst = {{b}};
    p.sections = {SectionSpec{}};
    m.parts = {p};
    return m;
}

} // namespace mbytes

/*
 * Serialises a Dk3diModel by appending block after block to one byte buffer. dk3di_Build writes
 * the file header and then the blocks in a fixed order, with helpers for the nested records. part
 * and collision first fill a body and then put a header with its size and counts in front. No
 * block offsets are written, so a reader depends on the counts, the record sizes and the order; a
 * field added or moved shifts all that follows.
 */
#include "tools/datakit/dk3di.h"

#include "tools/datakit/dkbytes.h"

#include <algorithm>
#include <cstring>

namespace {

using Out = DkOut;

// Takes 8 bytes. The signed limits are cast, not clamped, so -1 goes out as 0xFFFF.
void anim(Out& o, const Dk3diAnim& a)
{
    o.u8(a.op);
    o.u8(a.arg);
    o.u16(a.speed);
    o.u16(uint16_t(a.low));
    o.u16(uint16_t(a.high));
}

// One record is 152 bytes, whatever the section uses; the zero runs keep the later fields at their
// places.
void section(Out& o, const Dk3diSection& s)
{
    o.zeros(16);
    o.u32(s.flags);
    o.zeros(2);
    o.u8(uint8_t(s.frames));
    o.u8(uint8_t(s.counter));
    o.u32(0);
    o.zeros(3);
    for (const auto& t : s.rgb)
        for (uint8_t c : t)
            o.u8(c);
    // An index of -1, the default, is written as byte 255.
    for (int8_t t : s.tex)
        o.u8(uint8_t(t));
    o.u8(uint8_t(s.tex2));
    o.u32(s.envColour);
    o.u8(s.envKind);
    o.u8(s.envExtra);
    o.u8(s.shaderMode);
    o.zeros(5);
    o.u8(s.colourMode);
    o.u8(s.alphaMode);
    o.u8(s.alphaValue);
    o.u8(s.alphaRef);
    o.u8(s.blend);
    o.u8(s.extension);
    o.zeros(18);
    anim(o, s.u);
    anim(o, s.v);
    // Written out by hand because the two colours are 32-bit, while anim writes 16-bit limits.
    o.u8(s.colour.op);
    o.u8(s.colour.arg);
    o.u16(s.colour.speed);
    o.u32(s.colour.a);
    o.u32(s.colour.b);
    anim(o, s.alpha);
    o.zeros(12 + 24);
}

// An explicit last of 0 or more wins. Otherwise indices 0, 1, 5 give 5, or 6 for a palette skin,
// which wants the span and not the highest index. Without indices both forms give 0.
int32_t lastWord(const Dk3diBatch& b, bool paletteSkin)
{
    if (b.last >= 0)
        return b.last;
    int32_t top = -1;
    for (uint16_t i : b.indices)
        top = std::max<int32_t>(top, i);
    return paletteSkin ? top + 1 : std::max(top, 0);
}

// The fixed part is 48 bytes for both kinds of skin and 40 for the rest, followed by the indices
// at 2 bytes each. The index count is a 16-bit field, so a batch must hold fewer than 65536.
void batch(Out& o, const Dk3diBatch& b, bool skin, bool paletteSkin)
{
    o.i32(b.section);
    o.u32(0);
    o.u16(uint16_t(b.indices.size()));
    o.u16(0);
    o.u32(b.primitive);
    o.i32(b.base);
    o.i32(lastWord(b, paletteSkin));
    if (skin && paletteSkin) {
        // The palette fills 24 bytes: 23 entries, padded with 0, and the count in the last byte.
        for (int i = 0; i < 23; i++)
            o.u8(i < int(b.palette.size()) ? uint8_t(b.palette[i]) : 0);
        o.u8(uint8_t(b.palette.size()));
    } else if (skin) {
        o.i32(b.bones[0]);
        o.i32(b.bones[1]);
        o.zeros(16);
    } else {
        o.zeros(16);
    }
    for (uint16_t i : b.indices)
        o.u16(i);
}

// Holds only the two batch counts, in 32 bytes. The batches themselves follow after the records of
// all lists in the part.
void list(Out& o, const Dk3diList& l)
{
    o.u32(0);
    o.i32(int32_t(l.first.size()));
    o.u32(0);
    o.i32(int32_t(l.second.size()));
    o.zeros(16);
}

// Builds the body first, because the header in front of it starts with the body's size. The kind
// of the model decides on palette skins; whether this part is a skin at all is its own flag.
Out part(const Dk3diPart& p, char kind)
{
    bool paletteSkin = kind == 'P';
    Out blob;
    for (const auto& e : p.entries)
        for (uint32_t w : e)
            blob.u32(w);
    for (const Dk3diGroup& g : p.groups) {
        blob.u32(0);
        // In a skin the lists belong to the part and not to a group, so groups report 0 lists and
        // the part's own count follows in the record below.
        blob.i32(p.skin ? 0 : int32_t(g.lists.size()));
        blob.u32(0);
        blob.zeros(16);
        for (float f : g.pivot)
            blob.f32(f);
        blob.zeros(28 + 4);
    }
    // Pointers to the lists in file order, so that the two passes below, records and then batches,
    // go through them in the same order. They point into p, which does not change here.
    std::vector<const Dk3diList*> lists;
    if (p.skin) {
        blob.u32(0);
        blob.i32(int32_t(p.skinLists.size()));
        blob.u32(0);
        blob.zeros(16);
        for (const Dk3diList& l : p.skinLists)
            lists.push_back(&l);
    } else {
        for (const Dk3diGroup& g : p.groups)
            for (const Dk3diList& l : g.lists)
                lists.push_back(&l);
    }
    for (const Dk3diList* l : lists)
        list(blob, *l);
    for (const Dk3diList* l : lists) {
        // All of a list's first batches come before its second ones, matching the order of the two
        // counts in its record.
        for (const Dk3diBatch& b : l->first)
            batch(blob, b, p.skin, paletteSkin);
        for (const Dk3diBatch& b : l->second)
            batch(blob, b, p.skin, paletteSkin);
    }
    for (const Dk3diSection& s : p.sections)
        section(blob, s);
    // The part header has only a flag for these records and no count, so there must be one for
    // each group. Each takes 92 bytes.
    for (const Dk3diNodeAnim& a : p.nodeAnims) {
        blob.u32(a.flags);
        blob.u8(a.parent);
        blob.u8(a.source);
        blob.zeros(2);
        blob.i32(a.pivotMatrix);
        for (int k = 0; k < 3; k++) {
            // A spin rate and 4 zero bytes fill the same 8 bytes as an animation, so the record
            // keeps its size either way.
            if (a.spinRates) {
                blob.f32(a.spin[k]);
                blob.zeros(4);
            } else {
                anim(blob, a.rotation[k]);
            }
        }
        for (const Dk3diAnim& s : a.scale)
            anim(blob, s);
        blob.zeros(92 - 60);
    }
    for (const Dk3diMirror& m : p.mirrors) {
        blob.u32(1);
        for (float f : m.point)
            blob.f32(f);
        for (float f : m.normal)
            blob.f32(f);
        blob.u32(0);
        blob.zeros(16);
        // A mirror's batch has the rigid 40-byte form even when the part is a skin.
        batch(blob, m.batch, false, false);
    }
    for (const Dk3diProjector& pr : p.projectors) {
        blob.zeros(32);
        for (float f : pr.direction)
            blob.f32(f);
        blob.zeros(20);
        for (float f : pr.projection)
            blob.f32(f);
        blob.i32(pr.section);
        blob.zeros(232 - 132);
    }
    Out h;
    // Counts the body only, not the 136 bytes of this header.
    h.u32(uint32_t(blob.b.size()));
    h.u32(0);
    h.i32(int32_t(p.sections.size()));
    h.u32(0);
    h.i32(int32_t(p.groups.size()));
    h.u32(0);
    h.i32(int32_t(p.entries.size()));
    h.u32(0);
    h.u16(uint16_t(p.texFrames));
    h.u16(uint16_t(p.texFrameTime));
    h.zeros(11 * 4);
    // Bit 0 marks a skin and bit 1 the presence of node animations, so a skin with both gives 3.
    h.u32((p.skin ? 1u : 0u) | (p.nodeAnims.empty() ? 0u : 2u));
    h.zeros(3 * 4);
    h.i32(int32_t(p.mirrors.size()));
    h.u32(0);
    h.i32(int32_t(p.projectors.size()));
    h.u32(0);
    h.zeros(6 * 4);
    h.add(blob);
    return h;
}

// Works like part: body first, then a 136-byte header. A model without collision data still gets
// that header, with its counts at 0.
Out collision(const Dk3diCollision& c)
{
    Out blob;
    for (const auto& v : c.vertices)
        for (int16_t x : v)
            blob.u16(uint16_t(x));
    for (const auto& v : c.normals)
        for (int16_t x : v)
            blob.u16(uint16_t(x));
    for (const Dk3diPolygon& p : c.polygons) {
        for (int16_t v : p.v)
            blob.u16(uint16_t(v));
        blob.u16(uint16_t(p.normal));
        blob.i32(p.planeOffset);
        for (int32_t x : p.box)
            blob.i32(x);
        blob.u32(p.flags);
        blob.u32(p.material);
    }
    for (const Dk3diCollisionNode& n : c.nodes) {
        blob.u32(0);
        // These are run lengths and not start positions, so the shared arrays must hold the data
        // of node 0 first, then node 1, and so on. Polygons come before normals here, unlike in
        // the header counts.
        for (int32_t run : {n.vertices, n.polygons, n.normals, n.volumes}) {
            blob.i32(run);
            blob.u32(0);
        }
        blob.zeros(128 - 36);
    }
    for (const auto& e : c.entries)
        for (uint32_t w : e)
            blob.u32(w);
    for (const auto& p : c.planes)
        for (int32_t x : p)
            blob.i32(x);
    for (const Dk3diVolume& v : c.volumes) {
        blob.u32(v.kind);
        blob.u32(v.value);
        for (int32_t x : v.box)
            blob.i32(x);
        blob.zeros(72 - 32);
        // Also a run length: the volumes take their planes from the shared array one after
        // another.
        blob.i32(v.planes);
        blob.u32(0);
        blob.zeros(96 - 80);
    }
    Out h;
    h.u32(0);
    h.u32(uint32_t(blob.b.size()));
    h.u32(0);
    h.zeros(12);
    for (int32_t x : c.box)
        h.i32(x);
    // Must stay in the order in which the arrays were added to the body above.
    const size_t counts[7] = {c.vertices.size(), c.normals.size(), c.polygons.size(), c.nodes.size(),
                              c.entries.size(),  c.planes.size(),  c.volumes.size()};
    for (size_t n : counts) {
        h.i32(int32_t(n));
        h.u32(0);
    }
    h.zeros(136 - 104);
    h.add(blob);
    return h;
}

// The kind sets the vertex size: 44 bytes without weights, 48 for 'S' with one weight, and 60 for
// 'P' with three weights and four palette bytes.
void vertex(Out& o, const Dk3diVertex& v, char kind)
{
    for (float f : v.pos)
        o.f32(f);
    if (kind == 'S') {
        o.f32(v.weights[0]);
    } else if (kind == 'P') {
        for (float f : v.weights)
            o.f32(f);
        for (uint8_t p : v.palette)
            o.u8(p);
    }
    for (float f : v.normal)
        o.f32(f);
    o.u32(v.colour);
    for (float f : v.uv0)
        o.f32(f);
    for (float f : v.uv1)
        o.f32(f);
}

} // namespace

std::vector<uint8_t> dk3di_Build(const Dk3diModel& m)
{
    Out o;
    // Each bit announces an optional block at the end of the file; light data with occluders gives
    // 5. The conditions must match the tests before those blocks.
    uint8_t flags = uint8_t((m.lightInfo ? 1 : 0) | (m.tangents ? 2 : 0) | (m.occluders.empty() ? 0 : 4));
    o.u8('G');
    o.u8('P');
    o.u8(uint8_t(m.kind));
    o.u8(m.version);
    o.i32(m.revision);
    o.text(m.name, 16);
    o.u8(flags);
    o.zeros(3);
    o.i32(int32_t(m.parts.size()));
    for (int32_t t : m.thresholds)
        o.i32(t);
    o.zeros(16);
    for (uint32_t c : m.classCodes)
        o.u32(c);
    o.zeros(16);
    o.i32(m.radius);
    o.zeros(12 + 24);
    o.i32(int32_t(m.vertices.size()));
    o.zeros(4 + 16 + 16);
    o.i32(int32_t(m.points.size()));
    o.zeros(8);
    o.i32(int32_t(m.ctrlRegs.size()));
    o.zeros(4);
    o.i32(int32_t(m.matrices.size()));
    o.zeros(8);
    o.i32(int32_t(m.occluders.size()));
    o.zeros(4 + 20);
    for (const Dk3diPoint& p : m.points) {
        for (int32_t x : p.pos)
            o.i32(x);
        for (int32_t x : p.dir)
            o.i32(x);
        o.i32(p.group);
        o.text(p.type, 4);
        o.text(p.name, 16);
    }
    // Unlike the points, whose count is in the file header, the textures have their count directly
    // in front of them.
    o.u32(uint32_t(m.textures.size()));
    for (const Dk3diTexture& t : m.textures) {
        o.text(t.name, 16);
        o.text(t.alpha, 16);
        o.zeros(4);
        o.u16(uint16_t(t.id));
        o.u16(t.flags);
        o.u16(uint16_t(t.width));
        o.u16(uint16_t(t.height));
        o.zeros(16);
    }
    // The parts come after the vertices, and each part brings its own size and counts.
    o.add(collision(m.collision));
    for (const Dk3diVertex& v : m.vertices)
        vertex(o, v, m.kind);
    for (const Dk3diPart& p : m.parts)
        o.add(part(p, m.kind));
    for (const std::string& c : m.ctrlRegs) {
        o.text(c, 16);
        o.zeros(4 + 24);
    }
    for (const auto& mx : m.matrices)
        for (float f : mx)
            o.f32(f);
    if (m.lightInfo) {
        o.i32(m.lightRevision);
        // The size covers what follows this word: 60 bytes up to the first light, then 48 for
        // each. Two lights give 156.
        o.i32(int32_t(60 + 48 * m.lights.size()));
        o.zeros(36);
        o.u32(uint32_t(m.lights.size()));
        o.zeros(20);
        for (const Dk3diLight& l : m.lights) {
            anim(o, l.wave);
            o.zeros(4);
            for (float f : l.pos)
                o.f32(f);
            o.zeros(4);
            o.f32(l.radius);
            o.u8(l.owner);
            o.zeros(15);
        }
    }
    if (m.tangents) {
        o.u32(0);
        // Six floats make 24 bytes for each vertex, so 100 vertices give 2400; the four words in
        // front are not counted. The entries follow the order of the vertex block.
        o.u32(uint32_t(m.vertices.size() * 24));
        o.u32(0);
        o.u32(0);
        for (const Dk3diVertex& v : m.vertices) {
            for (float f : v.tangent)
                o.f32(f);
            for (float f : v.binormal)
                o.f32(f);
        }
    }
    if (!m.occluders.empty()) {
        // Two passes: first a 60-byte record with the counts for each occluder, then the points,
        // planes and faces of each in the same order.
        for (const Dk3diOccluder& c : m.occluders) {
            o.u8(c.kind);
            o.u8(c.cellA);
            o.u8(c.cellB);
            o.zeros(1 + 16);
            o.i32(int32_t(c.points.size()));
            o.zeros(4);
            o.i32(int32_t(c.planes.size()));
            o.zeros(4);
            o.i32(int32_t(c.faces.size()));
            o.zeros(4 + 4 + 12);
        }
        for (const Dk3diOccluder& c : m.occluders) {
            for (const auto& p : c.points)
                for (float f : p)
                    o.f32(f);
            for (const auto& p : c.planes)
                for (float f : p)
                    o.f32(f);
            for (const Dk3diOccFace& f : c.faces) {
                // A face takes 12 bytes, with the zeros holding the plane index at byte 3 and the
                // edges from byte 4.
                o.u8(f.point);
                o.zeros(2);
                o.u8(f.plane);
                for (uint16_t e : f.edge)
                    o.u16(e);
                o.zeros(2);
            }
        }
    }
    return o.b;
}

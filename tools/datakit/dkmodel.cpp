/*
 * Reads a line-based model description and builds a Dk3diModel from it, plus the pixels of its
 * simple images. dkmodel_Parse splits each line into words and hands them to statement, which
 * fills one Builder; shapes become vertices and batches on the current node of the latest lod.
 * Order in the text counts: the model line comes before lods, and materials and nodes before the
 * shapes that use them. After the last line the lods are finished, collision boxes are grouped by
 * node, and the bounds are set. Shapes keep Direct3D axes, while points and collision are
 * converted to game axes in 16.16 fixed point.
 */
#include "tools/datakit/dkmodel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

constexpr float kPi = 3.14159265358979f;

struct V3 {
    float x = 0, y = 0, z = 0;
};

// 16.16 fixed point, rounded to nearest: 1.5 becomes 98304. Values must stay within 32768 units of
// zero to fit the result.
int32_t fixed(float units) { return int32_t(std::lround(double(units) * 65536.0)); }

// Direct3D axes into game axes: game (x, y, z) = (z, -x, y).
void toGame(const V3& d, int32_t out[3])
{
    out[0] = fixed(d.z);
    out[1] = fixed(-d.x);
    out[2] = fixed(d.y);
}

// index is the material's position in the lod's sections, which is what a batch stores.
struct Material {
    std::string name;
    int index = 0;
    uint32_t glow = 0; // the vertex colour of its shapes: light they carry of their own
};

struct Node {
    std::string name;
    int index = 0;
};

struct Lod {
    Dk3diPart part;
    std::vector<Material> materials;
    std::vector<Node> nodes;
    std::vector<int> parents;
    std::vector<int> spinAxis; // -1 none, else 0 y, 1 x, 2 z (the slot order)
    std::vector<int> spinReg;
    int32_t threshold = 0;
};

// A collision line as read, still in Direct3D axes with full sizes; addCollision converts it. node
// is an index into the first lod and stays 0 when the line names none.
struct CollisionBox {
    int node = 0;
    uint32_t type = 2, value = 0;
    V3 centre, size;
};

// What the lines read so far have produced. Vertices and control registers are shared by the whole
// model, so they live in m and not in a lod.
struct Builder {
    Dk3diModel m;
    std::vector<DkModelImage> images;
    std::vector<Lod> lods;
    std::vector<CollisionBox> boxes;
    std::map<std::string, int> lod0Nodes;
    bool radiusGiven = false;
    // Starts inverted, so the first vertex sets both ends of each axis.
    float minB[3] = {1e30f, 1e30f, 1e30f}, maxB[3] = {-1e30f, -1e30f, -1e30f};

    // Finds a control register by name or adds it at the end. Nodes that spin on the same channel
    // thus share one register, and the numbers follow the order of first use.
    int reg(const std::string& name)
    {
        for (size_t i = 0; i < m.ctrlRegs.size(); i++)
            if (m.ctrlRegs[i] == name)
                return int(i);
        m.ctrlRegs.push_back(name);
        return int(m.ctrlRegs.size() - 1);
    }
};

// The words of one line with a reading position. A successful read moves at forward by what it
// took.
struct Line {
    std::vector<std::string> w;
    size_t at = 0;
    bool more() const { return at < w.size(); }
    // Gives an empty string at the end of the line, so a missing word shows up as a failed lookup
    // or an empty name.
    std::string word() { return at < w.size() ? w[at++] : std::string(); }
    // The whole word has to be a number, so "2x" is refused. On refusal the word is left in place
    // for the next reader, which is how a list of numbers finds its end.
    bool number(float* out)
    {
        if (at >= w.size())
            return false;
        char* end = nullptr;
        *out = std::strtof(w[at].c_str(), &end);
        if (!end || *end)
            return false;
        at++;
        return true;
    }
    // Base 0 accepts prefixes: 0x10 is 16 and 010 is 8.
    bool integer(long* out)
    {
        if (at >= w.size())
            return false;
        char* end = nullptr;
        *out = std::strtol(w[at].c_str(), &end, 0);
        if (!end || *end)
            return false;
        at++;
        return true;
    }
    // Reads up to three numbers and stops at the first failure. Words already taken stay taken, so
    // callers treat false as an error in the line.
    bool vec(V3* v) { return number(&v->x) && number(&v->y) && number(&v->z); }
};

// Takes either one word of exactly six hex digits or three numbers. "255 128 0" gives 0xFF8000; a
// word such as 100000 counts as hex, and each of three numbers is cut to its low 8 bits.
bool colourOf(Line& l, uint32_t* rgb)
{
    std::string first = l.at < l.w.size() ? l.w[l.at] : "";
    if (first.size() == 6 && first.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
        l.at++;
        *rgb = uint32_t(std::strtoul(first.c_str(), nullptr, 16));
        return true;
    }
    long r, g, b;
    if (!l.integer(&r) || !l.integer(&g) || !l.integer(&b))
        return false;
    *rgb = uint32_t(((r & 255) << 16) | ((g & 255) << 8) | (b & 255));
    return true;
}

// ---- shapes ----

struct Shape {
    std::vector<Dk3diVertex> v;
    std::vector<uint16_t> idx;
    // Splits the quad along a-c into a, b, c and a, c, d, so both triangles keep the order in
    // which the corners were given.
    void quad(int a, int b, int c, int d)
    {
        idx.insert(idx.end(), {uint16_t(a), uint16_t(b), uint16_t(c), uint16_t(a), uint16_t(c), uint16_t(d)});
    }
};

// Both texture coordinate sets get the same values.
Dk3diVertex vert(V3 p, V3 n, float u, float v, V3 t, V3 b)
{
    Dk3diVertex x;
    x.pos[0] = p.x;
    x.pos[1] = p.y;
    x.pos[2] = p.z;
    x.normal[0] = n.x;
    x.normal[1] = n.y;
    x.normal[2] = n.z;
    x.uv0[0] = x.uv1[0] = u;
    x.uv0[1] = x.uv1[1] = v;
    x.tangent[0] = t.x;
    x.tangent[1] = t.y;
    x.tangent[2] = t.z;
    x.binormal[0] = b.x;
    x.binormal[1] = b.y;
    x.binormal[2] = b.z;
    return x;
}

// The six faces, each wound clockwise seen from outside (the front faces).
Shape box(V3 c, V3 s)
{
    Shape out;
    const float h[3] = {s.x / 2, s.y / 2, s.z / 2};
    struct Face {
        int axis;
        float sign;
    } faces[6] = {{0, 1}, {0, -1}, {1, 1}, {1, -1}, {2, 1}, {2, -1}};
    for (const Face& f : faces) {
        // u and w are the next two axes in cyclic order, so for axis 1 they are 2 and 0. Corners
        // go (-,-), (+,-), (+,+), (-,+) in that plane. Each face has four vertices of its own
        // because neighbours need different normals, which makes 24 for a box.
        int a = f.axis, u = (a + 1) % 3, w = (a + 2) % 3;
        int base = int(out.v.size());
        for (int k = 0; k < 4; k++) {
            float su = (k == 1 || k == 2) ? 1.f : -1.f, sw = (k >= 2) ? 1.f : -1.f;
            float p[3], n[3] = {0, 0, 0}, t[3] = {0, 0, 0}, b[3] = {0, 0, 0};
            p[a] = f.sign * h[a];
            p[u] = su * h[u];
            p[w] = sw * h[w];
            n[a] = f.sign;
            t[u] = 1;
            b[w] = 1;
            out.v.push_back(vert({c.x + p[0], c.y + p[1], c.z + p[2]}, {n[0], n[1], n[2]}, (su + 1) / 2, (sw + 1) / 2,
                                 {t[0], t[1], t[2]}, {b[0], b[1], b[2]}));
        }
        // Seen from outside, the same corner order turns the other way on the negative side, so it
        // is reversed there to keep the winding.
        if (f.sign > 0)
            out.quad(base, base + 1, base + 2, base + 3);
        else
            out.quad(base, base + 3, base + 2, base + 1);
    }
    return out;
}

V3 alongAxis(int axis, float radial0, float radial1, float along)
{
    // The two radial directions are the axes that follow in cyclic order (y and z for x, z and x
    // for y, x and y for z). That keeps the turning sense equal for all three, so cylinder needs
    // only one winding.
    if (axis == 0)
        return {along, radial0, radial1};
    if (axis == 1)
        return {radial1, along, radial0};
    return {radial0, radial1, along};
}

Shape cylinder(V3 c, float r, float len, int axis, int sides)
{
    Shape out;
    // One column more than sides: the last stands where the first does but carries u = 1, so the
    // texture does not run backwards over the closing face.
    for (int i = 0; i <= sides; i++) {
        float a = 2 * kPi * float(i) / float(sides), ca = std::cos(a), sa = std::sin(a);
        for (int end = 0; end < 2; end++) {
            V3 off = alongAxis(axis, ca * r, sa * r, (end ? 0.5f : -0.5f) * len);
            V3 n = alongAxis(axis, ca, sa, 0);
            V3 t = alongAxis(axis, -sa, ca, 0);
            out.v.push_back(vert({c.x + off.x, c.y + off.y, c.z + off.z}, n, float(i) / float(sides), float(end), t,
                                 alongAxis(axis, 0, 0, 1)));
        }
    }
    // Column i has its lower vertex at 2i and its upper one at 2i + 1.
    for (int i = 0; i < sides; i++)
        out.quad(2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1);
    // The caps repeat the rim with flat normals, since the side's vertices carry radial ones. With
    // 8 sides this makes 18 vertices for the side and 9 for each cap, 36 in all.
    for (int end = 0; end < 2; end++) {
        float sign = end ? 1.f : -1.f;
        int centre = int(out.v.size());
        V3 off = alongAxis(axis, 0, 0, sign * 0.5f * len);
        V3 n = alongAxis(axis, 0, 0, sign);
        out.v.push_back(vert({c.x + off.x, c.y + off.y, c.z + off.z}, n, 0.5f, 0.5f, alongAxis(axis, 1, 0, 0),
                             alongAxis(axis, 0, 1, 0)));
        for (int i = 0; i < sides; i++) {
            float a = 2 * kPi * float(i) / float(sides), ca = std::cos(a), sa = std::sin(a);
            V3 p = alongAxis(axis, ca * r, sa * r, sign * 0.5f * len);
            out.v.push_back(vert({c.x + p.x, c.y + p.y, c.z + p.z}, n, 0.5f + 0.5f * ca, 0.5f + 0.5f * sa,
                                 alongAxis(axis, 1, 0, 0), alongAxis(axis, 0, 1, 0)));
        }
        for (int i = 0; i < sides; i++) {
            // The cap's rim wraps round to its first vertex; its texture coordinates are a flat
            // disc, so no doubled column is needed.
            int a = centre + 1 + i, b = centre + 1 + (i + 1) % sides;
            // The two caps face opposite ways, so the order of the rim vertices is swapped between
            // them.
            if (end)
                out.idx.insert(out.idx.end(), {uint16_t(centre), uint16_t(a), uint16_t(b)});
            else
                out.idx.insert(out.idx.end(), {uint16_t(centre), uint16_t(b), uint16_t(a)});
        }
    }
    return out;
}

// A profile of (radius, height) pairs turned about the y axis.
Shape lathe(V3 c, const std::vector<float>& prof, int sides)
{
    Shape out;
    int rings = int(prof.size() / 2);
    for (int k = 0; k < rings; k++) {
        float r = prof[2 * k], y = prof[2 * k + 1];
        // The profile's normal from its neighbours.
        int p0 = std::max(0, k - 1), p1 = std::min(rings - 1, k + 1);
        // Slope taken across both neighbours; the first and last ring use themselves in place of
        // the missing one, which leaves the slope of a single segment.
        float dr = prof[2 * p1] - prof[2 * p0], dy = prof[2 * p1 + 1] - prof[2 * p0 + 1];
        float len = std::sqrt(dr * dr + dy * dy);
        // The slope turned by a right angle. From (1, 0) to (1, 2) dr is 0 and dy is 2, giving a
        // normal straight outward; a profile listed from bottom to top points out. Coinciding
        // neighbours have no slope and also get the outward direction.
        float nr = len > 0 ? dy / len : 1, ny = len > 0 ? -dr / len : 0;
        for (int i = 0; i <= sides; i++) {
            float a = 2 * kPi * float(i) / float(sides), ca = std::cos(a), sa = std::sin(a);
            out.v.push_back(vert({c.x + ca * r, c.y + y, c.z + sa * r}, {ca * nr, ny, sa * nr}, float(i) / float(sides),
                                 float(k) / float(std::max(1, rings - 1)), {-sa, 0, ca}, {0, 1, 0}));
        }
    }
    for (int k = 0; k + 1 < rings; k++)
        for (int i = 0; i < sides; i++) {
            // Rings are stored one after another with sides + 1 vertices each, so with 8 sides
            // vertex 3 of ring 2 is number 21.
            int a = k * (sides + 1) + i, b = (k + 1) * (sides + 1) + i;
            out.quad(a, b, b + 1, a + 1);
        }
    return out;
}

// ---- collision and occluders ----

int16_t mesh(int32_t fx) { return int16_t(std::clamp<int32_t>(fx / 256, -32768, 32767)); } // 1/256 units

void addCollision(Dk3diCollision& c, std::vector<std::vector<const CollisionBox*>>& perNode)
{
    // One node record is made per list, empty lists included, so that record numbers match the
    // node numbers of the first lod. A box adds one volume, 6 planes, 8 points, 6 normals and 12
    // triangles.
    for (auto& list : perNode) {
        Dk3diCollisionNode node;
        for (const CollisionBox* b : list) {
            int32_t gc[3], gs[3];
            toGame(b->centre, gc);
            // Half sizes follow the axis order of toGame but without its minus sign, as an extent
            // has no direction.
            gs[0] = fixed(b->size.z / 2);
            gs[1] = fixed(b->size.x / 2);
            gs[2] = fixed(b->size.y / 2);
            Dk3diVolume v;
            v.kind = b->type;
            v.value = b->value;
            // Stored as minimum and maximum per axis: 0 and 1 for x, 2 and 3 for y, 4 and 5 for z.
            // The code below picks corners and faces by this layout.
            for (int k = 0; k < 3; k++) {
                v.box[2 * k] = gc[k] - gs[k];
                v.box[2 * k + 1] = gc[k] + gs[k];
            }
            v.planes = 6;
            // Outward planes whose fourth value makes points on the face come to zero. For x from
            // -1 to 2 units the +x plane ends in -131072 and the -x plane in -65536; points inside
            // give negative results.
            for (int k = 0; k < 3; k++)
                for (int sgn = 1; sgn >= -1; sgn -= 2) {
                    std::array<int32_t, 4> p{0, 0, 0, 0};
                    p[size_t(k)] = sgn * 65536;
                    p[3] = -(sgn > 0 ? v.box[2 * k + 1] : -v.box[2 * k]);
                    c.planes.push_back(p);
                }
            c.volumes.push_back(v);
            node.volumes++;
            // The box's faces as mesh polygons over its eight corners.
            int first = node.vertices;
            // Bits 0, 1 and 2 of the corner number choose the maximum of x, y and z: corner 5 has
            // x and z at their maximum and y at its minimum. Points are kept in 1/256 units of 16
            // bits, so they clamp at about 128 units from zero.
            for (int i = 0; i < 8; i++) {
                std::array<int16_t, 4> pt{mesh(v.box[0 + (i & 1)]), mesh(v.box[2 + ((i >> 1) & 1)]),
                                          mesh(v.box[4 + ((i >> 2) & 1)]), 0};
                c.vertices.push_back(pt);
            }
            node.vertices += 8;
            // Corner numbers of each face, row for row with kNormals: {1, 5, 7, 3} are the corners
            // with bit 0 set, the +x face. The two tables have to be changed together.
            static const int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                             {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
            static const int kNormals[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
            for (int f = 0; f < 6; f++) {
                // The fourth value tells which axis the face is square to: 4 for x, 2 for y, 1 for
                // z. The normal itself is scaled so that 16384 is length one.
                int plane = kNormals[f][2] ? 1 : kNormals[f][1] ? 2 : 4;
                c.normals.push_back({int16_t(kNormals[f][0] * 16384), int16_t(kNormals[f][1] * 16384),
                                     int16_t(kNormals[f][2] * 16384), int16_t(plane)});
                for (int t = 0; t < 2; t++) {
                    Dk3diPolygon poly;
                    // The face is split as a fan from its first corner: corners 0, 1, 2 and then
                    // 0, 2, 3 of the row.
                    int tri[3] = {kFaces[f][0], kFaces[f][1 + t], kFaces[f][2 + t]};
                    int32_t lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
                    for (int k = 0; k < 3; k++) {
                        for (int a = 0; a < 3; a++) {
                            // The same corner bits read the volume's own box here, so the
                            // triangle's bounds keep full precision and do not suffer the rounding
                            // and clamping of the 16-bit points.
                            int32_t val = v.box[2 * a + ((tri[k] >> a) & 1)];
                            lo[a] = std::min(lo[a], val);
                            hi[a] = std::max(hi[a], val);
                        }
                    }
                    // Point and normal numbers count from the start of this node's own data, not
                    // from the start of the shared arrays.
                    for (int k = 0; k < 3; k++)
                        poly.v[k] = int16_t(first + tri[k]);
                    poly.normal = int16_t(node.normals);
                    // The coordinate at which the face lies: the maximum of its axis for a
                    // positive normal, the minimum for a negative one.
                    int32_t on = v.box[2 *
                                           (kNormals[f][0]       ? 0
                                                : kNormals[f][1] ? 1
                                                                 : 2) +
                                       ((kNormals[f][0] + kNormals[f][1] + kNormals[f][2]) > 0 ? 1 : 0)];
                    int sign = kNormals[f][0] + kNormals[f][1] + kNormals[f][2];
                    // Same sign rule as the volume's planes: a top at 2 units gives -131072, and a
                    // bottom at -1 unit gives -65536.
                    poly.planeOffset = -sign * on;
                    for (int a = 0; a < 3; a++) {
                        poly.box[2 * a] = lo[a];
                        poly.box[2 * a + 1] = hi[a];
                    }
                    c.polygons.push_back(poly);
                    node.polygons++;
                }
                // Advanced once per face, after both of its triangles have stored the number.
                node.normals++;
            }
        }
        c.nodes.push_back(node);
    }
}

Dk3diOccluder boxOccluder(uint8_t kind, uint8_t a, uint8_t b, V3 c, V3 s)
{
    Dk3diOccluder o;
    o.kind = kind;
    o.cellA = a;
    o.cellB = b;
    // Corner bits work as in addCollision, but an occluder stays in Direct3D axes and plain float
    // units; nothing here goes through toGame.
    for (int i = 0; i < 8; i++)
        o.points.push_back(
            {c.x + ((i & 1) ? s.x : -s.x) / 2, c.y + ((i & 2) ? s.y : -s.y) / 2, c.z + ((i & 4) ? s.z : -s.z) / 2});
    // Each side as two triangles wound clockwise seen from outside, as every
    // face of our models is; each side has its plane.
    static const int kSides[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                     {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    static const float kN[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int f = 0; f < 6; f++) {
        const float* n = kN[f];
        const auto& p = o.points[size_t(kSides[f][0])];
        // Any corner of the side would give the same distance, so the first is used.
        o.planes.push_back({n[0], n[1], n[2], -(n[0] * p[0] + n[1] * p[1] + n[2] * p[2])});
        for (int t = 0; t < 2; t++) {
            // The later two corners are swapped compared with addCollision, because toGame mirrors
            // the axes and turns the winding round. Side 1 gives the triangles 1, 7, 5 and 1, 3,
            // 7.
            int tri[3] = {kSides[f][0], kSides[f][2 + t], kSides[f][1 + t]};
            Dk3diOccFace face;
            face.point = uint8_t(tri[0]);
            face.plane = uint8_t(f);
            for (int e = 0; e < 3; e++) {
                int from = tri[e], to = tri[(e + 1) % 3];
                int lo = std::min(from, to), hi = std::max(from, to);
                // The smaller point goes in the low byte and the larger in the next; the top bit
                // is set when the edge runs from larger to smaller. From 5 to 7 is 0x0705 and from
                // 7 to 5 is 0x8705, so two triangles that share an edge differ only in that bit.
                face.edge[e] = uint16_t(lo | (hi << 8) | (from == lo ? 0 : 0x8000));
            }
            o.faces.push_back(face);
        }
    }
    return o;
}

// The game's form of a class code: the first character in the most significant byte.
uint32_t classCode(const std::string& s)
{
    // "AB" gives 0x41420000: a short code leaves the low bytes zero, and characters after the
    // fourth are ignored.
    uint32_t c = 0;
    for (size_t i = 0; i < 4 && i < s.size(); i++)
        c |= uint32_t(uint8_t(s[i])) << (8 * (3 - i));
    return c;
}

// Appends the shape to the model's shared vertex list and makes one batch for it. The indices stay
// relative to the shape, with base holding where its vertices begin, so base must be read before
// the vertices are added.
void addShape(Builder& B, Lod& lod, const Shape& s, int material, uint32_t colour, int node)
{
    Dk3diBatch b;
    b.section = material;
    b.base = int32_t(B.m.vertices.size());
    b.indices = s.idx;
    // Kind P stores the number of vertices, the others the last vertex index: 24 against 23 for a
    // box.
    b.last = B.m.kind == 'P' ? int32_t(s.v.size()) : int32_t(s.v.size()) - 1;
    for (Dk3diVertex v : s.v) {
        v.colour = 0xFF000000u | colour;
        if (B.m.kind == 'P') {
            // The batch's palette holds just the shape's node, and each vertex refers to entry 0
            // of it.
            b.palette = {int8_t(node)};
            std::fill(std::begin(v.palette), std::end(v.palette), 0);
        }
        for (int k = 0; k < 3; k++) {
            B.minB[k] = std::min(B.minB[k], v.pos[k]);
            B.maxB[k] = std::max(B.maxB[k], v.pos[k]);
        }
        B.m.vertices.push_back(v);
    }
    // Kinds P and S put their batches in one list for the whole part and name the node inside the
    // batch. Kind M puts them in the node's own group, so that group must exist by now.
    if (B.m.kind == 'P' || B.m.kind == 'S') {
        if (lod.part.skinLists.empty())
            lod.part.skinLists.resize(1);
        if (B.m.kind == 'S')
            b.bones[0] = b.bones[1] = node;
        lod.part.skinLists[0].first.push_back(b);
    } else {
        Dk3diGroup& g = lod.part.groups[size_t(node)];
        if (g.lists.empty())
            g.lists.resize(1);
        g.lists[0].first.push_back(b);
    }
}

// The first entry of that name wins; -1 means there is none.
int findIn(const std::vector<Material>& v, const std::string& n)
{
    for (const Material& x : v)
        if (x.name == n)
            return x.index;
    return -1;
}

int findNode(const std::vector<Node>& v, const std::string& n)
{
    for (const Node& x : v)
        if (x.name == n)
            return x.index;
    return -1;
}

int axisOf(const std::string& a) { return a == "x" ? 0 : a == "y" ? 1 : a == "z" ? 2 : -1; }

// Handles one line by its first word. On false *why holds the reason and the line may be half
// applied, so the caller gives up on the whole model.
bool statement(Builder& B, Line& l, std::string* why)
{
    std::string kw = l.word();
    // Points at the newest lod, so lines that belong to a lod go to the last one opened. Null
    // before the first, which needLod has to catch before the pointer is used.
    Lod* lod = B.lods.empty() ? nullptr : &B.lods.back();
    auto needLod = [&]() {
        if (!lod)
            *why = "\"" + kw + "\" before any lod";
        return lod != nullptr;
    };
    // The current node is the last one declared. A shape that comes before any node line gets a
    // "root" node made for it, which is not entered in lod0Nodes and so cannot be named by point
    // or collision lines.
    auto nodeNow = [&]() {
        if (lod->nodes.empty()) {
            lod->nodes.push_back({"root", 0});
            lod->part.groups.resize(1);
            lod->parents.push_back(-1);
            lod->spinAxis.push_back(-1);
            lod->spinReg.push_back(0);
        }
        return int(lod->nodes.size()) - 1;
    };
    if (kw == "model") {
        B.m.name = l.word();
        while (l.more()) {
            std::string k = l.word();
            float f;
            if (k == "kind") {
                std::string v = l.word();
                if (v != "M" && v != "S" && v != "P")
                    return (*why = "kind is M, S or P"), false;
                B.m.kind = v[0];
            } else if (k == "radius" && l.number(&f)) {
                B.m.radius = fixed(f);
                B.radiusGiven = true;
            } else if (k == "class") {
                uint32_t code = classCode(l.word());
                // The one code given is copied to each slot of classCodes.
                for (uint32_t& c : B.m.classCodes)
                    c = code;
            } else {
                return (*why = "model takes kind, radius and class"), false;
            }
        }
        return true;
    }
    if (kw == "image") {
        DkModelImage im;
        im.name = l.word();
        im.pattern = l.word();
        long w, h;
        if ((im.pattern != "solid" && im.pattern != "checks" && im.pattern != "stripes") || !l.integer(&w) ||
            !l.integer(&h) || w < 1 || h < 1 || w > 512 || h > 512 || !colourOf(l, &im.colours[0]))
            return (*why = "image FILE solid|checks|stripes W H COLOUR [COLOUR]"), false;
        im.width = int(w);
        im.height = int(h);
        // The second colour starts as a copy of the first, so a pattern given one colour comes out
        // plain.
        im.colours[1] = im.colours[0];
        if (l.more() && !colourOf(l, &im.colours[1]))
            return (*why = "a second colour is three numbers or six hex digits"), false;
        B.images.push_back(im);
        return true;
    }
    if (kw == "texture") {
        Dk3diTexture t;
        long id;
        if (!l.integer(&id))
            return (*why = "texture ID FILE"), false;
        t.id = int16_t(id);
        t.name = l.word();
        while (l.more()) {
            std::string k = l.word();
            long a, b;
            if (k == "alpha")
                t.alpha = l.word();
            else if (k == "flags" && l.integer(&a))
                t.flags = uint16_t(a);
            else if (k == "size" && l.integer(&a) && l.integer(&b)) {
                t.width = int16_t(a);
                t.height = int16_t(b);
            } else
                return (*why = "texture takes alpha, flags and size"), false;
        }
        B.m.textures.push_back(t);
        return true;
    }
    // Reserves a register without using it. Listing channels ahead of the nodes fixes their
    // numbers whatever order the nodes spin in.
    if (kw == "channel") {
        B.reg(l.word());
        return true;
    }
    if (kw == "tangents") {
        B.m.tangents = true;
        return true;
    }
    if (kw == "frames") {
        long count, time;
        if (!needLod())
            return false;
        if (!l.integer(&count) || !l.integer(&time))
            return (*why = "frames COUNT TIME"), false;
        lod->part.texFrames = int16_t(count);
        lod->part.texFrameTime = int16_t(time);
        return true;
    }
    if (kw == "lod") {
        float t;
        // The limit of four is also what keeps the thresholds index in dkmodel_Parse within range.
        if (!l.number(&t) || B.lods.size() >= 4)
            return (*why = "lod THRESHOLD, at most four"), false;
        B.lods.emplace_back();
        B.lods.back().threshold = fixed(t);
        // The kind is read at this moment, so a model line that sets it has to stand before the
        // first lod.
        B.lods.back().part.skin = B.m.kind != 'M';
        return true;
    }
    if (kw == "material") {
        if (!needLod())
            return false;
        Dk3diSection s;
        std::string name = l.word();
        // A material without a colour is mid grey, and without a glow its shapes get black vertex
        // colours.
        uint32_t rgb = 0x808080, glow = 0;
        while (l.more()) {
            std::string k = l.word();
            long n;
            if (k == "colour") {
                if (!colourOf(l, &rgb))
                    return (*why = "colour R G B"), false;
            } else if (k == "texture" && l.integer(&n)) {
                // One texture number fills the three slots, and the colour mode changes with it.
                // Without a texture the section keeps its default mode.
                s.colourMode = 2;
                s.tex[0] = s.tex[1] = s.tex[2] = int8_t(n);
            } else if (k == "mode" && l.integer(&n)) {
                s.shaderMode = uint8_t(n);
            } else if (k == "normalmap") {
                s.flags |= 0x200;
            } else if (k == "blend" && l.integer(&n)) {
                s.blend = uint8_t(n);
            } else if (k == "alphatest" && l.integer(&n)) {
                s.flags |= 0x2;
                s.alphaRef = uint8_t(n);
            } else if (k == "twosided") {
                s.flags |= 0x1;
            } else if (k == "env" && l.integer(&n)) {
                s.envKind = uint8_t(n);
            } else if (k == "glow") {
                if (!colourOf(l, &glow))
                    return (*why = "glow R G B"), false;
            } else if (k == "frames" && l.integer(&n)) {
                long counter;
                if (!l.integer(&counter))
                    return (*why = "frames N COUNTER"), false;
                s.flags |= 0x10;
                s.frames = int8_t(n);
                s.counter = int8_t(counter);
            } else {
                return (*why = "material takes colour, texture, mode, normalmap, blend, alphatest, twosided, env, "
                               "glow, frames"),
                       false;
            }
        }
        for (auto& v : s.rgb) {
            v[0] = uint8_t(rgb >> 16);
            v[1] = uint8_t(rgb >> 8);
            v[2] = uint8_t(rgb);
        }
        // The index is taken before the section is pushed, so it is the position the section is
        // about to get.
        lod->materials.push_back({name, int(lod->part.sections.size()), glow});
        lod->part.sections.push_back(s);
        return true;
    }
    if (kw == "node") {
        if (!needLod())
            return false;
        if (lod->nodes.size() >= 64)
            return (*why = "too many nodes"), false;
        Node n{l.word(), int(lod->nodes.size())};
        Dk3diGroup g;
        int parent = -1, axis = -1, r = 0;
        while (l.more()) {
            std::string k = l.word();
            V3 p;
            if (k == "pivot" && l.vec(&p)) {
                g.pivot[0] = p.x;
                g.pivot[1] = p.y;
                g.pivot[2] = p.z;
            } else if (k == "parent") {
                // The search covers nodes already declared, and the new one is not among them yet.
                // A parent therefore has a lower number than its child, and loops cannot arise.
                parent = findNode(lod->nodes, l.word());
                if (parent < 0)
                    return (*why = "parent names no node of this lod"), false;
            } else if (k == "spin") {
                int a = axisOf(l.word());
                std::string ch = l.word();
                if (a < 0 || ch.empty())
                    return (*why = "spin x|y|z CHANNEL"), false;
                // Rewrites the axis number into the slot order used by finishLod: y is 0, x is 1
                // and z stays 2.
                axis = a == 1 ? 0 : a == 0 ? 1 : 2; // slots are y, x, z
                r = B.reg(ch);
            } else {
                return (*why = "node takes pivot, parent and spin"), false;
            }
        }
        lod->nodes.push_back(n);
        lod->part.groups.push_back(g);
        lod->parents.push_back(parent);
        lod->spinAxis.push_back(axis);
        lod->spinReg.push_back(r);
        // Names are recorded while the first lod is the only one, because points and collision
        // boxes refer to that lod's nodes.
        if (B.lods.size() == 1)
            B.lod0Nodes[n.name] = n.index;
        return true;
    }
    if (kw == "box" || kw == "cylinder" || kw == "lathe") {
        if (!needLod())
            return false;
        int mat = findIn(lod->materials, l.word());
        if (mat < 0)
            return (*why = "the shape names no material of this lod"), false;
        V3 c, s;
        float r = 0.5f, len = 1;
        long sides = 8;
        int axis = 1;
        std::vector<float> profile;
        bool haveSize = false;
        // Each known option continues the loop; a word that is unknown, or whose value is missing
        // or out of range, falls through to the error at the bottom.
        while (l.more()) {
            std::string k = l.word();
            if (k == "centre" && l.vec(&c))
                continue;
            if (k == "size" && l.vec(&s)) {
                haveSize = true;
                continue;
            }
            if (k == "radius" && l.number(&r))
                continue;
            if (k == "length" && l.number(&len))
                continue;
            if (k == "sides" && l.integer(&sides) && sides >= 3 && sides <= 64)
                continue;
            if (k == "axis" && (axis = axisOf(l.word())) >= 0)
                continue;
            if (k == "profile") {
                float f;
                // Takes numbers until a word that is not one, which stays in place as the next
                // option. At least two pairs of radius and height are needed to form a surface.
                while (l.number(&f))
                    profile.push_back(f);
                if (profile.size() >= 4 && profile.size() % 2 == 0)
                    continue;
            }
            return (*why = "a shape takes centre, size, radius, length, sides, axis and profile"), false;
        }
        // Built before the size and profile are checked. Without them the shape is merely flat or
        // empty, and it is dropped when the checks below return.
        Shape shape = kw == "box" ? box(c, s)
            : kw == "cylinder"    ? cylinder(c, r, len, axis, int(sides))
                                  : lathe(c, profile, int(sides));
        if (kw == "box" && !haveSize)
            return (*why = "a box has a size"), false;
        if (kw == "lathe" && profile.empty())
            return (*why = "a lathe has a profile"), false;
        // The material's glow becomes the vertex colour of the whole shape.
        uint32_t glow = 0;
        for (const Material& m : lod->materials)
            if (m.index == mat)
                glow = m.glow;
        addShape(B, *lod, shape, mat, glow, nodeNow());
        return true;
    }
    if (kw == "point") {
        Dk3diPoint p;
        p.name = l.word();
        V3 pos, dir;
        if (!l.vec(&pos))
            return (*why = "point NAME X Y Z"), false;
        // Position and direction both go through toGame, so a direction of length one comes out as
        // 65536.
        toGame(pos, p.pos);
        while (l.more()) {
            std::string k = l.word();
            if (k == "node") {
                // Only nodes of the first lod that were declared earlier in the text can be named
                // here.
                auto it = B.lod0Nodes.find(l.word());
                if (it == B.lod0Nodes.end())
                    return (*why = "the point names no node of the first lod"), false;
                p.group = it->second;
            } else if (k == "dir" && l.vec(&dir)) {
                toGame(dir, p.dir);
            } else if (k == "type") {
                p.type = l.word();
            } else {
                return (*why = "point takes node, dir and type"), false;
            }
        }
        B.m.points.push_back(p);
        return true;
    }
    if (kw == "light") {
        Dk3diLight li;
        V3 p;
        long owner = 0;
        // The condition reads the words in order from left to right, so "radius" has to follow the
        // position directly. Lights stay in Direct3D axes as floats.
        if (!l.vec(&p) || l.word() != "radius" || !l.number(&li.radius))
            return (*why = "light X Y Z radius R"), false;
        if (l.more() && (l.word() != "owner" || !l.integer(&owner)))
            return (*why = "light takes owner"), false;
        li.pos[0] = p.x;
        li.pos[1] = p.y;
        li.pos[2] = p.z;
        li.owner = uint8_t(owner);
        B.m.lightInfo = true;
        B.m.lights.push_back(li);
        return true;
    }
    if (kw == "collision") {
        CollisionBox b;
        long type;
        if (!l.integer(&type))
            return (*why = "collision TYPE ... box centre X Y Z size W H D"), false;
        b.type = uint32_t(type);
        // The box option is read completely inside its condition, which is why its branch has no
        // body. The order centre, then size, is fixed.
        while (l.more()) {
            std::string k = l.word();
            long v;
            if (k == "node") {
                auto it = B.lod0Nodes.find(l.word());
                if (it == B.lod0Nodes.end())
                    return (*why = "the collision names no node of the first lod"), false;
                b.node = it->second;
            } else if (k == "value" && l.integer(&v)) {
                b.value = uint32_t(v);
            } else if (k == "box" && l.word() == "centre" && l.vec(&b.centre) && l.word() == "size" && l.vec(&b.size)) {
            } else {
                return (*why = "collision takes node, value and box centre X Y Z size W H D"), false;
            }
        }
        B.boxes.push_back(b);
        return true;
    }
    if (kw == "occluder") {
        long kind, a = 0, b = 0;
        V3 c, s;
        if (!l.integer(&kind))
            return (*why = "occluder KIND box centre X Y Z size W H D"), false;
        // Set once a box has been read; an occluder line with only cells is refused.
        bool ok = false;
        while (l.more()) {
            std::string k = l.word();
            if (k == "cells" && l.integer(&a) && l.integer(&b))
                continue;
            if (k == "box" && l.word() == "centre" && l.vec(&c) && l.word() == "size" && l.vec(&s)) {
                ok = true;
                continue;
            }
            return (*why = "occluder takes cells and box centre X Y Z size W H D"), false;
        }
        if (!ok)
            return (*why = "an occluder has a box"), false;
        B.m.occluders.push_back(boxOccluder(uint8_t(kind), uint8_t(a), uint8_t(b), c, s));
        return true;
    }
    *why = "\"" + kw + "\" is not a statement";
    return false;
}

// Node animation for the LODs whose nodes turn or hang on others.
void finishLod(Builder& B, Lod& lod)
{
    // A lod in which no node has a parent or a spin gets no animation records at all.
    bool animated = false;
    for (size_t i = 0; i < lod.nodes.size(); i++)
        animated = animated || lod.parents[i] >= 0 || lod.spinAxis[i] >= 0;
    if (!animated)
        return;
    // As soon as one node is animated, each node gets a record, so record numbers match node
    // numbers.
    for (size_t i = 0; i < lod.nodes.size(); i++) {
        Dk3diNodeAnim a;
        // A node without a parent names itself: node 3 on its own stores 3.
        a.parent = uint8_t(lod.parents[i] >= 0 ? lod.parents[i] : int(i));
        a.source = uint8_t(i);
        if (lod.spinAxis[i] >= 0) {
            a.flags = 0x1 | 0x4;
            // spinAxis already holds the slot number, so it indexes the rotation directly, and the
            // register found by reg goes in as the argument.
            Dk3diAnim& r = a.rotation[lod.spinAxis[i]];
            r.op = 0x71;
            r.arg = uint8_t(lod.spinReg[i]);
            r.high = 32767;
        }
        lod.part.nodeAnims.push_back(a);
    }
    (void)B;
}

} // namespace

// *out and *images are written only at the very end, so on failure they keep their old contents.
// Errors found in a line start with its number, counted from 1; those about the whole model do
// not.
bool dkmodel_Parse(const std::string& text, Dk3diModel* out, std::vector<DkModelImage>* images, std::string* error)
{
    Builder B;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        number++;
        // Cuts the line at the first #, wherever it stands. Colours are therefore written as bare
        // hex digits.
        size_t hash = raw.find('#');
        if (hash != std::string::npos)
            raw.resize(hash);
        Line l;
        std::istringstream words(raw);
        for (std::string w; words >> w;)
            l.w.push_back(w);
        if (l.w.empty())
            continue;
        std::string why;
        if (!statement(B, l, &why)) {
            if (error)
                *error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    if (B.lods.empty()) {
        if (error)
            *error = "a model has at least one lod";
        return false;
    }
    // A lod without shapes or nodes still gets a root, so it has at least one group, and the first
    // lod has a node 0 for collision boxes that name none.
    for (size_t i = 0; i < B.lods.size(); i++) {
        Lod& lod = B.lods[i];
        if (lod.nodes.empty()) {
            lod.nodes.push_back({"root", 0});
            lod.part.groups.resize(1);
            lod.parents.push_back(-1);
            lod.spinAxis.push_back(-1);
            lod.spinReg.push_back(0);
        }
        finishLod(B, lod);
        B.m.thresholds[i] = lod.threshold;
        B.m.parts.push_back(lod.part);
    }
    // Collision boxes on the nodes of the first LOD, in node order.
    std::vector<std::vector<const CollisionBox*>> perNode(B.lods[0].nodes.size());
    // The lists hold pointers into B.boxes, so nothing may be added to it from here on.
    for (const CollisionBox& b : B.boxes)
        perNode[size_t(b.node)].push_back(&b);
    // A model without boxes gets no collision nodes, rather than one empty record per node.
    if (!B.boxes.empty())
        addCollision(B.m.collision, perNode);
    if (!B.m.vertices.empty()) {
        V3 lo{B.minB[0], B.minB[1], B.minB[2]}, hi{B.maxB[0], B.maxB[1], B.maxB[2]};
        int32_t a[3], b[3];
        toGame(lo, a);
        toGame(hi, b);
        // toGame negates x, so the converted corners can change places: x from -1 to 2 becomes
        // game y from 1 to -2. Taking the smaller and larger again puts each pair in order.
        for (int k = 0; k < 3; k++) {
            B.m.collision.box[2 * k] = std::min(a[k], b[k]);
            B.m.collision.box[2 * k + 1] = std::max(a[k], b[k]);
        }
        // Without a given radius it is the distance of the furthest vertex from the origin, not
        // from the middle of the box, over the vertices of all lods together.
        if (!B.radiusGiven) {
            float r = 0;
            for (const Dk3diVertex& v : B.m.vertices)
                r = std::max(r, std::sqrt(v.pos[0] * v.pos[0] + v.pos[1] * v.pos[1] + v.pos[2] * v.pos[2]));
            B.m.radius = fixed(r);
        }
    }
    if (B.m.vertices.size() > 32766) {
        if (error)
            *error = "more than 32766 vertices";
        return false;
    }
    *out = B.m;
    if (images)
        *images = B.images;
    return true;
}

// Pixels go row by row from y = 0 with full alpha. Patterns work in cells of 4 pixels, whatever
// the image's size.
std::vector<uint32_t> dkmodel_ImagePixels(const DkModelImage& im)
{
    std::vector<uint32_t> px(size_t(im.width) * size_t(im.height));
    for (int y = 0; y < im.height; y++)
        for (int x = 0; x < im.width; x++) {
            // For checks, pixel (4, 0) takes the second colour and (4, 4) the first again, as both
            // cell numbers are odd there. Stripes depend on y alone and so run across; any other
            // pattern uses the first colour.
            bool second = im.pattern == "checks" ? (((x / 4) ^ (y / 4)) & 1)
                : im.pattern == "stripes"        ? ((y / 4) & 1)
                                                 : false;
            px[size_t(y) * size_t(im.width) + size_t(x)] = 0xFF000000u | im.colours[second ? 1 : 0];
        }
    return px;
}

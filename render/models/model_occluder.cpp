// Occluder view planes.
#include "render/models/model_occluder.h"

#include <cmath>

namespace {

struct V3 {
    float x, y, z;
};

// a minus b, the vector that leads from b to a.
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Row-vector product for a point: the translation in m[12] to m[14] is added.
V3 transform(const float* m, const float* p)
{
    return {p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12], p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13],
            p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14]};
}

// Uses the 3x3 part only, since a direction has no place; the normal stays unit length only under
// a world matrix without scale.
V3 rotate(const float* m, const float* n)
{
    return {n[0] * m[0] + n[1] * m[4] + n[2] * m[8], n[0] * m[1] + n[1] * m[5] + n[2] * m[9],
            n[0] * m[2] + n[1] * m[6] + n[2] * m[10]};
}

void store(float* out, V3 n, float d)
{
    out[0] = n.x;
    out[1] = n.y;
    out[2] = n.z;
    out[3] = d;
}

} // namespace

// Faces are gathered first and planes built afterwards, because an edge counts only once all faces
// have had the chance to cancel it.
void model_GetOccluderPlanes(const Occluder* o, const float world[16], const float eye[3], float (*silhouette)[4],
                             int32_t* silhouetteCount, float (*facing)[4], int32_t* facingCount)
{
    *silhouetteCount = 0;
    *facingCount = 0;
    if (!o || !o->faces || !o->points || !o->planes)
        return;
    uint16_t edges[MODEL_OCCLUDER_LIST], faces[MODEL_OCCLUDER_LIST];
    int32_t ne = 0, nf = 0;
    V3 e{eye[0], eye[1], eye[2]};
    for (int32_t i = 0; i < o->faceCount; i++) {
        const OccluderFace& f = o->faces[i];
        V3 p = transform(world, o->points[f.point]);
        V3 n = rotate(world, o->planes[f.plane]);
        // Eye (0,0,5), face point (0,0,1), normal (0,0,1): the product is -4, so the face looks at
        // the eye. An edge-on face gives 0 and counts as looking too.
        if (dot(sub(p, e), n) <= 0) {
            // Edges shared by two faces that both look at the eye cancel.
            for (uint16_t code : f.edge) {
                int32_t k = 0;
                // Bit 15 holds the winding only, so it is masked out when edges are matched.
                while (k < ne && (edges[k] & 0x7FFF) != (code & 0x7FFF))
                    k++;
                if (k < ne)
                    edges[k] = edges[--ne];
                else if (ne < MODEL_OCCLUDER_LIST)
                    edges[ne++] = code;
            }
        } else {
            // Point 3 on plane 5 packs as 0x0305.
            uint16_t code = uint16_t(f.point * 256 + f.plane);
            int32_t k = 0;
            // Faces on one plane give the same result, so each plane is kept once.
            while (k < nf && (faces[k] & 0xFF) != f.plane)
                k++;
            if (k == nf && nf < MODEL_OCCLUDER_LIST)
                faces[nf++] = code;
        }
    }
    for (int32_t i = 0; i < ne; i++) {
        uint16_t code = edges[i];
        V3 a = transform(world, o->points[code & 0xFF]);
        V3 b = transform(world, o->points[(code >> 8) & 0x7F]);
        V3 u = sub(b, a), w = sub(e, a);
        // Bit 15 swaps the operands, which flips the normal.
        V3 n = (code & 0x8000) ? cross(u, w) : cross(w, u);
        float len = std::sqrt(dot(n, n));
        // An eye in line with the edge leaves a zero normal undivided.
        if (len > 0)
            n = {n.x / len, n.y / len, n.z / len};
        store(silhouette[i], n, -dot(a, n));
    }
    for (int32_t i = 0; i < nf; i++) {
        V3 n = rotate(world, o->planes[faces[i] & 0xFF]);
        V3 p = transform(world, o->points[faces[i] >> 8]);
        store(facing[i], n, -dot(p, n));
    }
    *silhouetteCount = ne;
    *facingCount = nf;
}

/*
 * Reads each vertex from raw bytes, blends its position over four bones, turns its normal by the
 * first and writes the result in the smaller layout. The input holds the position at byte 0, three
 * weights at 12, four bone numbers at 24, the normal at 28 and 20 copied bytes at 40; the output
 * holds position, normal and copied bytes at 0, 12 and 24.
 */
#include "terrain_fx/effects/gsys_skin.h"

#include <cstring>

namespace {

constexpr int kInBytes = 60, kOutBytes = 44;

float readF(const uint8_t* p)
{
    // memcpy reads the float without needing p to be aligned or to point at a real float object.
    float f;
    std::memcpy(&f, p, 4);
    return f;
}
void writeF(uint8_t* p, float f) { std::memcpy(p, &f, 4); }

void point(const D3DMATRIX& m, const float p[3], float out[3])
{
    const float w = p[0] * m.m[0][3] + p[1] * m.m[1][3] + p[2] * m.m[2][3] + m.m[3][3];
    // A plain affine matrix gives w = 1 and so k = 1; the zero test avoids a division by zero.
    const float k = w != 0.0f ? 1.0f / w : 1.0f;
    for (int c = 0; c < 3; ++c)
        out[c] = (p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c]) * k;
}

} // namespace

void gsys_SkinVertices(const uint8_t* in, uint8_t* out, int32_t count, const D3DMATRIX* bones, int32_t boneCount)
{
    for (int32_t v = 0; v < count; ++v, in += kInBytes, out += kOutBytes) {
        const float p[3] = {readF(in), readF(in + 4), readF(in + 8)};
        const float n[3] = {readF(in + 28), readF(in + 32), readF(in + 36)};
        const uint8_t* b = in + 24;
        // These defaults are what gets written when the bone test below fails.
        float pos[3] = {p[0], p[1], p[2]}, nor[3] = {n[0], n[1], n[2]};
        // Bone numbers come from the model file; one past the table would read outside it.
        if (b[0] < boneCount && b[1] < boneCount && b[2] < boneCount && b[3] < boneCount) {
            // The weights then sum to 1: stored weights 0.5, 0.25 and 0.125 leave 0.125 for the
            // fourth bone.
            const float w[4] = {readF(in + 12), readF(in + 16), readF(in + 20),
                                1.0f - (readF(in + 12) + readF(in + 16) + readF(in + 20))};
            pos[0] = pos[1] = pos[2] = 0.0f;
            for (int k = 0; k < 4; ++k) {
                float t[3];
                point(bones[b[k]], p, t);
                for (int c = 0; c < 3; ++c)
                    pos[c] += w[k] * t[c];
            }
            const D3DMATRIX& m = bones[b[0]];
            for (int c = 0; c < 3; ++c)
                nor[c] = n[0] * m.m[0][c] + n[1] * m.m[1][c] + n[2] * m.m[2][c];
        }
        for (int c = 0; c < 3; ++c) {
            writeF(out + 4 * c, pos[c]);
            writeF(out + 12 + 4 * c, nor[c]);
        }
        std::memcpy(out + 24, in + 40, 20);
    }
}

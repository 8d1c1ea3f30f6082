// Four-bone skinning of single vertices against positions worked out by hand.
#include "terrain_fx/effects/gsys_skin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Feeds single vertices to gsys_SkinVertices and compares the bytes it writes with results worked
// out by hand. vertex() packs the 60-byte input, and floats() reads the position and normal back
// from the 44-byte output. The matrices are in row-vector form, with the translation in the last
// row.
D3DMATRIX translation(float x, float y, float z)
{
    D3DMATRIX m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// A quarter turn about y in row-vector form: (1, 0, 0) goes to (0, 0, -1).
D3DMATRIX turnY()
{
    D3DMATRIX m{};
    m.m[0][2] = -1.0f;
    m.m[1][1] = 1.0f;
    m.m[2][0] = 1.0f;
    m.m[3][3] = 1.0f;
    return m;
}

// Position at byte 0, three weights at 12, four bone indices at 24, normal at 28, and 20 further
// bytes from 40 that skinning must carry over unchanged.
std::vector<uint8_t> vertex(float w0, float w1, float w2, const uint8_t bones[4])
{
    std::vector<uint8_t> v(60);
    const float f[] = {1.0f, 2.0f, 3.0f, w0, w1, w2};
    std::memcpy(v.data(), f, sizeof f);
    std::memcpy(v.data() + 24, bones, 4);
    const float n[] = {1.0f, 0.0f, 0.0f};
    std::memcpy(v.data() + 28, n, sizeof n);
    // Each byte differs, so a copy from a shifted offset shows.
    for (int i = 0; i < 20; ++i)
        v[size_t(40 + i)] = uint8_t(0xA0 + i);
    return v;
}

std::vector<float> floats(const std::vector<uint8_t>& out)
{
    std::vector<float> f(6);
    std::memcpy(f.data(), out.data(), 24);
    return f;
}

TEST(GsysSkin, weights_blend_positions_and_the_first_bone_carries_the_normal)
{
    const D3DMATRIX bones[4] = {turnY(), translation(10, 0, 0), translation(0, 20, 0), translation(0, 0, 30)};
    const uint8_t order[4] = {0, 1, 2, 3};
    // The fourth weight is not stored but is 1 - w0 - w1 - w2. With all three at 0, bone 3 has the
    // full weight and moves (1, 2, 3) to (1, 2, 33).
    struct Case {
        const char* what;
        float w0, w1, w2;
        float pos[3];
    } cases[] = {
        // The turn takes (1, 2, 3) to (3, 2, -1).
        {"first bone alone", 1, 0, 0, {3, 2, -1}},
        {"fourth bone alone", 0, 0, 0, {1, 2, 33}},
        // 0.5 x (11, 2, 3) + 0.5 x (1, 22, 3).
        {"halves of two", 0, 0.5f, 0.5f, {6, 12, 3}},
        // w3 = -0.5: 1.5 x (11, 2, 3) - 0.5 x (1, 2, 33).
        {"over one", 0, 1.5f, 0, {16, 2, -12}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> in = vertex(c.w0, c.w1, c.w2, order), out(44, 0);
        gsys_SkinVertices(in.data(), out.data(), 1, bones, 4);
        const std::vector<float> f = floats(out);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(f[size_t(k)], c.pos[k]) << c.what << " " << k;
        // The normal (1, 0, 0) turned by bone 0 alone.
        EXPECT_FLOAT_EQ(f[3], 0.0f) << c.what;
        // Holds even in the cases where w0 is 0, since the weights play no part in the normal.
        EXPECT_FLOAT_EQ(f[5], -1.0f) << c.what;
        // The output has no weights or bone indices, so the tail moves from byte 40 to 24.
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + 24, out.end()), std::vector<uint8_t>(in.begin() + 40, in.end()));
    }
}

TEST(GsysSkin, bone_past_the_table_copies_the_vertex_and_no_count_writes_nothing)
{
    const D3DMATRIX bones[2] = {translation(5, 5, 5), translation(1, 1, 1)};
    // Index 2 is past a table of two bones. Its weight is 0, yet it still stops the skinning; bone
    // 0 alone would have given (6, 7, 8).
    const uint8_t bad[4] = {0, 1, 2, 0};
    std::vector<uint8_t> in = vertex(1, 0, 0, bad), out(44, 0);
    gsys_SkinVertices(in.data(), out.data(), 1, bones, 2);
    const std::vector<float> f = floats(out);
    EXPECT_EQ(f, (std::vector<float>{1, 2, 3, 1, 0, 0}));
    // A nonzero fill, so that even written zeros would show.
    std::vector<uint8_t> untouched(44, 0x77);
    for (int32_t n : {0, -3}) {
        gsys_SkinVertices(in.data(), untouched.data(), n, bones, 2);
        EXPECT_EQ(untouched, std::vector<uint8_t>(44, 0x77));
    }
}

} // namespace

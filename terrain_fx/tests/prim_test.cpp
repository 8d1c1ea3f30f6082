// The primitive draw functions: what reaches the device from the shared
// buffer, how runs are appended and restarted, and the pixels of a run.
#include "terrain_fx/effects/prim.h"

#include "glib2/tests/ghw_fixture.h"
#include "terrain_fx/water/wake.h"
#include "testsupport/case_name.h"

#include <cstdio>
#include <vector>

namespace {

// Draws vertex runs through the primitive functions and checks what reached the device, by parsing
// its text record back into numbers or by reading pixels. The fixture creates the vertex buffer
// through the wake module and starts recording afterwards, so the set-up calls stay out of the
// record. draws() and lockFlags() reread the whole record on every call, so a test that wants just
// its latest draw must clear the record first.
class Prim : public ghwtest::Library {
protected:
    void SetUp() override
    {
        start(GPU_BACKEND_GL);
        wake_CreateBuffers();
        device->StartRecording();
    }
    void TearDown() override
    {
        device->StopRecording();
        // nothing_is_drawn_without_the_buffer releases the buffers itself, so this call must
        // tolerate buffers that are already gone.
        wake_ReleaseBuffers();
        Library::TearDown();
    }
    struct Draw {
        unsigned type, start, count;
    };
    std::vector<Draw> draws() const
    {
        std::vector<Draw> out;
        for (const std::string& line : device->record()) {
            Draw d{};
            if (std::sscanf(line.c_str(), "DrawPrimitive %u %u %u", &d.type, &d.start, &d.count) == 3)
                out.push_back(d);
        }
        return out;
    }
    // Locks made on the shared buffer, with their flags.
    std::vector<unsigned> lockFlags() const
    {
        std::vector<unsigned> out;
        for (const std::string& line : device->record()) {
            unsigned id = 0, off = 0, size = 0, flags = 0;
            // Flags are read as hexadecimal, the other fields as decimal. The buffer's number is
            // parsed but not compared, so locks on any vertex buffer are listed, in call order.
            if (std::sscanf(line.c_str(), "Lock vb%u %u %u %X", &id, &off, &size, &flags) == 4)
                out.push_back(flags);
        }
        return out;
    }
    static std::vector<PrimVertex> run(int n, uint32_t colour = 0xFFFFFFFF)
    {
        return std::vector<PrimVertex>(static_cast<size_t>(n), PrimVertex{0, 0, 0.5f, colour, 0, 0, 0, 0, 0});
    }
};

struct CountCase {
    const char* what;
    int32_t type, vertices;
    int drawn; // primitives, -1 for no draw
};
class PrimCounts : public Prim, public ::testing::WithParamInterface<CountCase> {};

// Worked out from the primitive kinds: pairs, joints, triples and the strip/fan rule.
const CountCase kCounts[] = {
    {"line list of 5", 2, 5, 2},      {"line strip of 4", 3, 4, 3},
    {"line strip of 1", 3, 1, -1},    {"triangle list of 7", 4, 7, 2},
    {"triangle list of 2", 4, 2, -1}, {"strip of 6", 5, 6, 4},
    {"strip of 2", 5, 2, -1},         {"fan of 5", 6, 5, 3},
    {"fan of 2", 6, 2, -1},           {"point list is not drawn", 1, 4, -1},
    {"unknown type", 9, 6, -1},
};

TEST_P(PrimCounts, draws_the_primitives_of_its_type)
{
    const CountCase& c = GetParam();
    std::vector<PrimVertex> v = run(c.vertices);
    prim_Draw(c.type, v.data(), c.vertices);
    std::vector<Draw> d = draws();
    // A refused run must leave no draw call at all, not one with a count of 0. The return also
    // keeps the lines below from indexing an empty list.
    if (c.drawn < 0) {
        EXPECT_TRUE(d.empty());
        return;
    }
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].type, unsigned(c.type));
    EXPECT_EQ(d[0].count, unsigned(c.drawn));
}
INSTANTIATE_TEST_SUITE_P(Cases, PrimCounts, ::testing::ValuesIn(kCounts),
                         [](const auto& i) { return test_CaseName(i.index, i.param.what); });

TEST_F(Prim, a_full_buffer_draws_and_one_vertex_more_draws_nothing)
{
    // 1025 vertices back both calls, so neither reads past the array. 1024 / 3 = 341 triangles,
    // with one vertex left over.
    std::vector<PrimVertex> v = run(1025);
    prim_Draw(GPU_PT_TRIANGLELIST, v.data(), 1024);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].count, 341u);
    device->record().clear();
    prim_Draw(GPU_PT_TRIANGLELIST, v.data(), 1025);
    EXPECT_TRUE(draws().empty());
}

// The starts trace the append position: 300 vertices go in at 0, 600 more at 300 and end at 900. A
// further 600 would reach 1500, past the 1024 that fit, so the third run goes back to 0. Appending
// promises not to overwrite, since the device may still be reading earlier runs; the restart
// discards the old contents instead.
TEST_F(Prim, runs_are_appended_and_the_one_that_does_not_fit_restarts_with_a_discard)
{
    std::vector<PrimVertex> v = run(600);
    prim_Draw(GPU_PT_TRIANGLELIST, v.data(), 300);
    prim_Draw(GPU_PT_TRIANGLELIST, v.data(), 600);
    prim_Draw(GPU_PT_TRIANGLELIST, v.data(), 600);
    std::vector<Draw> d = draws();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].start, 0u);
    EXPECT_EQ(d[1].start, 300u);
    EXPECT_EQ(d[2].start, 0u);
    std::vector<unsigned> f = lockFlags();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_NE(f[1] & GPU_LOCK_NOOVERWRITE, 0u);
    EXPECT_NE(f[2] & GPU_LOCK_DISCARD, 0u);
}

TEST_F(Prim, nothing_is_drawn_without_the_buffer)
{
    wake_ReleaseBuffers();
    std::vector<PrimVertex> v = run(3);
    prim_DrawFan(3, v.data());
    EXPECT_TRUE(draws().empty());
}

TEST_F(Prim, a_fan_covers_its_pixels_with_the_vertex_colour)
{
    Ghw.SetClearColor(0xFF000000);
    Ghw.SetClearDepth(1.0f);
    ASSERT_EQ(Ghw.Clear(nullptr, 3), 0);
    Ghw.BeginScene();
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0x300000);
    GpuMatrix id{};
    for (int i = 0; i < 4; ++i)
        id.m[i][i] = 1.0f;
    device->SetTransform(GPU_TS_WORLD, &id);
    device->SetTransform(GPU_TS_VIEW, &id);
    device->SetTransform(GPU_TS_PROJECTION, &id);
    // Without lighting the vertex colour is used as it stands, and without culling the fan's
    // winding cannot hide it.
    device->SetRenderState(GPU_RS_LIGHTING, 0);
    device->SetRenderState(GPU_RS_CULLMODE, GPU_CULL_NONE);
    // The left half of the screen in clip space.
    const uint32_t c = 0xFF20A040;
    PrimVertex v[4] = {{-1, -1, 0.5f, c, 0, 0, 0, 0, 0},
                       {0, -1, 0.5f, c, 0, 0, 0, 0, 0},
                       {0, 1, 0.5f, c, 0, 0, 0, 0, 0},
                       {-1, 1, 0.5f, c, 0, 0, 0, 0, 0}};
    prim_DrawFan(4, v);
    Ghw.EndScene();
    std::vector<uint32_t> px = pixels();
    // In row 24, column 10 lies under the fan and column 50 in the cleared right half. The mask
    // drops the alpha byte before comparing.
    EXPECT_EQ(px[24 * kW + 10] & 0xFFFFFF, 0x20A040u);
    EXPECT_EQ(px[24 * kW + 50] & 0xFFFFFF, 0u);
}

} // namespace

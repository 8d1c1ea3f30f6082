/*
 * Draws small scenes through the device and compares the pixels read back with values worked out
 * by hand or by a reference rule, and checks the device's bookkeeping of locks, resets, memory and
 * programs. The pixel tests share a fixture with a 64 by 48 back buffer: they set states, clear,
 * draw, and only then read a packed array indexed by y * kW + x. Tests of the recording backend
 * make their own system and device and release objects first, then the device, then the system.
 * Larger sets of cases are tables of inputs with the expected result beside them.
 */
#include "platform/gpu/tests/gpu_fixture.h"
#include "testsupport/case_name.h"

#include <SDL.h>
// Has to stand before SDL_opengl.h, whose extension header declares its function prototypes only
// if this is defined when it is included.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Matches the order in which TlVertex is filled: x, y, z and rhw, then the diffuse colour.
const uint32_t kTlFvf = GPU_FVF_XYZRHW | GPU_FVF_DIFFUSE;

// Pixel tests draw through tri() or their own vertices and look at the result through read(). A
// test that draws another vertex layout must set its own vertex shader, as SetUp selects the
// TlVertex one.
class GpuPixels : public GpuDeviceTest<64, 48> {
protected:
    void SetUp() override
    {
        GpuDeviceTest::SetUp();
        // Alpha comes straight from the vertex colour, so tests can compare all 32 bits, such as
        // 0xFFFF0000, and not only the colour channels.
        dev->SetTextureStageState(0, GPU_TSS_ALPHAOP, GPU_TOP_SELECTARG1);
        dev->SetTextureStageState(0, GPU_TSS_ALPHAARG1, GPU_TA_DIFFUSE);
        dev->SetVertexShader(kTlFvf);
    }
    // A 1-radian left-handed perspective (near 1, far 100) with identity view and world.
    void usePerspective()
    {
        GpuMatrix proj, id;
        // The cast keeps the aspect at 64 / 48 = 1.33, where integer division would give 1. With a
        // 1-radian view the visible half height at distance z is z * tan(0.5), about 1.09 at z = 2
        // and 2.73 at z = 5.
        gpu_MatrixPerspectiveFovLH(&proj, 1.0f, float(kW) / kH, 1.0f, 100.0f);
        gpu_MatrixIdentity(&id);
        dev->SetTransform(GPU_TS_PROJECTION, &proj);
        dev->SetTransform(GPU_TS_VIEW, &id);
        dev->SetTransform(GPU_TS_WORLD, &id);
    }
    std::vector<uint32_t> read()
    {
        std::vector<uint32_t> px(kW * kH);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_EQ(dev->ReadPixels(0, 0, kW, kH, px.data()), GPU_OK);
        return px;
    }
    // Draws one triangle in screen pixels, with depth 0.5 and rhw 1 so that the positions are used
    // as given. The fatal assertion inside leaves only this helper; the calling test runs on.
    void tri(const float (*p)[2], uint32_t color)
    {
        TlVertex v[3];
        for (int i = 0; i < 3; i++)
            v[i] = {p[i][0], p[i][1], 0.5f, 1.0f, color};
        ASSERT_EQ(dev->DrawPrimitiveUP(GPU_PT_TRIANGLELIST, 1, v, sizeof(TlVertex)), GPU_OK);
    }
};

// Coverage as the reference rasterizer has it: centres at integers, top-left rule.
bool covered(const float (*p)[2], int px, int py)
{
    // The cases use whole numbers and binary fractions such as 7.0625, which a double holds
    // exactly along with their products. The comparisons with 0 below therefore need no tolerance.
    double a[3][2];
    for (int i = 0; i < 3; i++) {
        a[i][0] = p[i][0];
        a[i][1] = p[i][1];
    }
    // Twice the signed area, positive for a clockwise triangle on a y-down screen: (0,0), (10,0),
    // (0,10) gives 10 * 10 - 0 = 100.
    double area = (a[1][0] - a[0][0]) * (a[2][1] - a[0][1]) - (a[1][1] - a[0][1]) * (a[2][0] - a[0][0]);
    // Three points on one line cover nothing; without this exit the edge tests could accept pixels
    // that lie on the line.
    if (area == 0)
        return false;
    // Swapping two vertices makes the winding clockwise, so that inside means f >= 0 for each edge
    // whichever way the case was written.
    if (area < 0)
        std::swap(a[1], a[2]);
    for (int i = 0; i < 3; i++) {
        const double* s = a[i];
        const double* e = a[(i + 1) % 3];
        double dx = e[0] - s[0], dy = e[1] - s[1];
        // Positive on the inner side of the edge from s to e. For the edge (0,0) to (10,0), pixel
        // (3,2) gives 10 * 2 - 0 * 3 = 20.
        double f = dx * (py - s[1]) - dy * (px - s[0]);
        // With clockwise order a top edge runs level to the right and a left edge runs upward, so
        // dy < 0. Pixel (3,0) on the top edge of (0,0), (10,0), (0,10) counts, while (5,5) on its
        // diagonal, where dy = 10, has f = 0 and does not.
        bool topLeft = (dy == 0 && dx > 0) || dy < 0;
        if (f < 0 || (f == 0 && !topLeft))
            return false;
    }
    return true;
}

// One triangle in screen pixels, in either winding. The name becomes part of the test's name, so
// it must be unique and hold only letters, digits and underscores.
struct TriCase {
    const char* name;
    float p[3][2];
};

// GpuPixels already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second base.
class GpuFillRule : public GpuPixels, public ::testing::WithParamInterface<TriCase> {};

TEST_P(GpuFillRule, pre_transformed_triangle_covers_the_pixels_of_the_reference_rule)
{
    const TriCase& c = GetParam();
    dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    tri(c.p, 0xFFFFFFFF);
    std::vector<uint32_t> px = read();
    int mismatches = 0, expectedCount = 0;
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) {
            bool want = covered(c.p, x, y);
            // Alpha is masked off, and a pixel counts as drawn only if it is fully white; a
            // blended edge pixel would count as missing.
            bool got = (px[y * kW + x] & 0xFFFFFF) == 0xFFFFFF;
            expectedCount += want;
            if (want != got) {
                // At most five pixels are printed for a case, but all mismatches are counted for
                // the check at the end.
                if (mismatches < 5)
                    ADD_FAILURE() << c.name << ": pixel " << x << "," << y << " want " << want;
                mismatches++;
            }
        }
    EXPECT_EQ(mismatches, 0);
    // Guards against a case that covers no pixel, where a device that draws nothing would match
    // the reference.
    EXPECT_GT(expectedCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GpuFillRule,
                         ::testing::Values(TriCase{"right_angle_on_centres", {{0, 0}, {10, 0}, {0, 10}}},
                                           TriCase{"reversed_winding", {{0, 0}, {0, 10}, {10, 0}}},
                                           TriCase{"bottom_right_half", {{10, 0}, {10, 10}, {0, 10}}},
                                           TriCase{"shared_diagonal_other_half", {{20, 5}, {30, 5}, {30, 15}}},
                                           TriCase{"half_pixel_vertices", {{2.5f, 3.5f}, {17.5f, 3.5f}, {2.5f, 20.5f}}},
                                           TriCase{"sloped_edges", {{5, 2}, {40, 17}, {12, 40}}},
                                           TriCase{"thin_sliver", {{1, 30}, {60, 31}, {1, 32}}},
                                           TriCase{"fractional",
                                                   {{3.25f, 1.75f}, {33.125f, 9.5f}, {7.0625f, 27.3125f}}}),
                         [](const ::testing::TestParamInfo<TriCase>& i) { return std::string(i.param.name); });

TEST_F(GpuPixels, two_triangles_sharing_an_edge_cover_every_pixel_once)
{
    dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(GPU_RS_ALPHABLENDENABLE, 1);
    // With ONE and ONE each draw adds its colour to what is there. A pixel missed stays 0x00, one
    // drawn once is 0x40, and one drawn twice is 0x80.
    dev->SetRenderState(GPU_RS_SRCBLEND, GPU_BLEND_ONE);
    dev->SetRenderState(GPU_RS_DESTBLEND, GPU_BLEND_ONE);
    // The two halves of a 32 by 32 square meet on the diagonal x + y = 40. The edge is a right
    // edge for a and a left edge for b, so the top-left rule gives its pixels to b alone.
    const float a[3][2] = {{4, 4}, {36, 4}, {4, 36}};
    const float b[3][2] = {{36, 4}, {36, 36}, {4, 36}};
    tri(a, 0xFF404040);
    tri(b, 0xFF404040);
    std::vector<uint32_t> px = read();
    // The loops stop at 35 because pixels on the right and bottom edges at 36 belong to neither
    // triangle.
    for (int y = 4; y < 36; y++)
        for (int x = 4; x < 36; x++)
            ASSERT_EQ(px[y * kW + x] & 0xFFFFFF, 0x404040u) << x << "," << y;
}

TEST_F(GpuPixels, counter_clockwise_culling_removes_screen_counter_clockwise_triangles)
{
    const float cw[3][2] = {{2, 2}, {20, 2}, {2, 20}}; // clockwise on a y-down screen
    // The same kind of right triangle with its last two vertices exchanged, which turns the
    // winding. The samples at (5,5) and (33,5) lie well inside the first and the second triangle.
    const float ccw[3][2] = {{30, 2}, {30, 20}, {48, 2}};
    dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(GPU_RS_CULLMODE, GPU_CULL_CCW);
    tri(cw, 0xFFFFFFFF);
    tri(ccw, 0xFFFFFFFF);
    std::vector<uint32_t> px = read();
    EXPECT_EQ(px[5 * kW + 5] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(px[5 * kW + 33] & 0xFFFFFF, 0u);
    // Clears away the first pass; otherwise the white pixel of the triangle that is culled this
    // time would still be there.
    dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(GPU_RS_CULLMODE, GPU_CULL_CW);
    tri(cw, 0xFFFFFFFF);
    tri(ccw, 0xFFFFFFFF);
    px = read();
    EXPECT_EQ(px[5 * kW + 5] & 0xFFFFFF, 0u);
    EXPECT_EQ(px[5 * kW + 33] & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(GpuPixels, clear_with_rectangles_touches_only_them)
{
    dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    // Right and bottom are exclusive, so the first rectangle covers x 2 to 9 and y 3 to 6. The
    // second reaches past the 64 by 48 buffer and must be cut to x 50 to 63 and y 40 to 47.
    GpuRect r[2] = {{2, 3, 10, 7}, {50, 40, 70, 60}};
    dev->Clear(2, r, GPU_CLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    std::vector<uint32_t> px = read();
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) {
            // The second rectangle needs no upper limits here, since the loops end at the buffer's
            // edge.
            bool in = (x >= 2 && x < 10 && y >= 3 && y < 7) || (x >= 50 && y >= 40);
            ASSERT_EQ(px[y * kW + x], in ? 0xFFFF0000u : 0xFF0000FFu) << x << "," << y;
        }
}

TEST_F(GpuPixels, transformed_geometry_keeps_row_vector_left_handed_depth)
{
    // A quad at z = 2 in front of a z = 5 one: the nearer wins with a less-equal test.
    struct V {
        // Position and colour in the order of the vertex format set below, 16 bytes with no
        // padding, as sizeof(V) is passed for the stride.
        float x, y, z;
        uint32_t c;
    };
    usePerspective();
    dev->SetVertexShader(GPU_FVF_XYZ | GPU_FVF_DIFFUSE);
    dev->SetRenderState(GPU_RS_ZENABLE, GPU_ZB_TRUE);
    dev->Clear(0, nullptr, GPU_CLEAR_TARGET | GPU_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    V near[4] = {{-1, -1, 2, 0xFFFF0000}, {-1, 1, 2, 0xFFFF0000}, {1, -1, 2, 0xFFFF0000}, {1, 1, 2, 0xFFFF0000}};
    V far[4] = {{-5, -5, 5, 0xFF00FF00}, {-5, 5, 5, 0xFF00FF00}, {5, -5, 5, 0xFF00FF00}, {5, 5, 5, 0xFF00FF00}};
    // The near quad is drawn first on purpose: without a depth test the later far quad would paint
    // over it and the centre would be green.
    ASSERT_EQ(dev->DrawPrimitiveUP(GPU_PT_TRIANGLESTRIP, 2, near, sizeof(V)), GPU_OK);
    ASSERT_EQ(dev->DrawPrimitiveUP(GPU_PT_TRIANGLESTRIP, 2, far, sizeof(V)), GPU_OK);
    std::vector<uint32_t> px = read();
    EXPECT_EQ(px[(kH / 2) * kW + kW / 2], 0xFFFF0000u);
    // At z = 2 the near quad reaches 1 / 1.09 of the half height, about 22 of 24 rows, so row 1 is
    // above it. The far quad, 5 against a visible 2.73, fills the screen and shows there.
    EXPECT_EQ(px[1 * kW + 1], 0xFF00FF00u);
    // +y is up: a quad above the axis lands in the top rows.
    dev->Clear(0, nullptr, GPU_CLEAR_TARGET | GPU_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // Heights 0.5 to 1 at z = 2 come to about 11 to 22 rows above the centre, which is rows 2 to
    // 13. A flipped y axis would put them in the bottom half.
    V up[4] = {{-1, 0.5f, 2, 0xFF0000FF}, {-1, 1, 2, 0xFF0000FF}, {1, 0.5f, 2, 0xFF0000FF}, {1, 1, 2, 0xFF0000FF}};
    ASSERT_EQ(dev->DrawPrimitiveUP(GPU_PT_TRIANGLESTRIP, 2, up, sizeof(V)), GPU_OK);
    px = read();
    int top = 0, bottom = 0;
    for (int y = 0; y < kH / 2; y++)
        top += px[y * kW + kW / 2] == 0xFF0000FFu;
    for (int y = kH / 2; y < kH; y++)
        bottom += px[y * kW + kW / 2] == 0xFF0000FFu;
    EXPECT_GT(top, 0);
    EXPECT_EQ(bottom, 0);
}

TEST(GpuRecord, recording_backend_logs_calls_in_order_without_gl)
{
    GpuSystem* sys = gpu_CreateSystem(GPU_BACKEND_RECORD);
    ASSERT_NE(sys, nullptr);
    GpuPresentParams pp{};
    pp.backBufferWidth = 32;
    pp.backBufferHeight = 32;
    pp.windowed = 1;
    GpuDevice* dev = nullptr;
    ASSERT_EQ(sys->CreateDevice(0, nullptr, 0, &pp, &dev), GPU_OK);
    // Starts after the device is made, so the log holds only the four calls that follow.
    dev->StartRecording();
    dev->SetRenderState(GPU_RS_ZENABLE, 0);
    dev->BeginScene();
    dev->EndScene();
    dev->Present(nullptr);
    // Fatal on a wrong count, because the checks below index into the log.
    ASSERT_EQ(dev->record().size(), 4u);
    // The state and its value are logged as plain numbers, not as names.
    EXPECT_EQ(dev->record()[0], "SetRenderState 7 0");
    EXPECT_EQ(dev->record()[1], "BeginScene");
    EXPECT_EQ(dev->record()[3], "Present");
    dev->Release();
    sys->Release();
}

TEST(GpuRecord, reset_refuses_while_default_pool_objects_live_and_after_simulated_loss)
{
    GpuSystem* sys = gpu_CreateSystem(GPU_BACKEND_RECORD);
    GpuPresentParams pp{};
    pp.backBufferWidth = 32;
    pp.backBufferHeight = 32;
    GpuDevice* dev = nullptr;
    ASSERT_EQ(sys->CreateDevice(0, nullptr, 0, &pp, &dev), GPU_OK);
    GpuVertexBuffer* vb = nullptr;
    // A default-pool object, which is what stands in the way of the reset further down. It is kept
    // alive through the loss on purpose.
    ASSERT_EQ(dev->CreateVertexBuffer(400, GPU_USAGE_DYNAMIC | GPU_USAGE_WRITEONLY, 0x2C4, GPU_POOL_DEFAULT, &vb),
              GPU_OK);
    dev->SimulateLoss();
    EXPECT_EQ(dev->TestCooperativeLevel(), GPU_ERR_DEVICELOST);
    // While the device is lost, that is the answer, even though the live buffer would be a reason
    // to refuse as well.
    EXPECT_EQ(dev->Reset(&pp), GPU_ERR_DEVICELOST);
    dev->SimulateRegain();
    EXPECT_EQ(dev->TestCooperativeLevel(), GPU_ERR_DEVICENOTRESET);
    // After the regain a reset is possible in principle, and now the live buffer is what refuses
    // it. The refusal is not final: the same call succeeds once the buffer is released.
    EXPECT_EQ(dev->Reset(&pp), GPU_ERR_INVALIDCALL);
    vb->Release();
    EXPECT_EQ(dev->Reset(&pp), GPU_OK);
    EXPECT_EQ(dev->TestCooperativeLevel(), GPU_OK);
    dev->Release();
    sys->Release();
}

// A device of the recording backend with a side x side back buffer.
GpuResult recordingDevice(GpuSystem* sys, uint32_t side, GpuDevice** dev)
{
    // The fields not set here stay zero. The result is passed on unchecked, so callers assert on
    // it before they use the device.
    GpuPresentParams pp{};
    pp.backBufferWidth = side;
    pp.backBufferHeight = side;
    return sys->CreateDevice(0, nullptr, 0, &pp, dev);
}

// Without a figure from a driver the device estimates: 256 MB less what was made through
// it, at 4 bytes a texel and DXT blocks as stored. Each row: what is made, what it takes.
enum class Made { Plain, Cube, Volume, Depth };
// What to create and the bytes by which the estimate must fall. The text in what serves as the
// test's name as well as the failure message.
struct TextureMemCase {
    const char* what;
    Made made;
    // Not each kind reads all of these: a cube takes w as its side and ignores h, only a volume
    // reads d, and a depth surface ignores levels. A level count of 0 asks for the full chain.
    uint32_t w, h, d, levels, format;
    uint32_t bytes;
};

class GpuTextureMemory : public ::testing::TestWithParam<TextureMemCase> {};

TEST_P(GpuTextureMemory, the_estimate_falls_by_what_is_made_and_comes_back_on_release)
{
    const TextureMemCase& c = GetParam();
    GpuSystem* sys = gpu_CreateSystem(GPU_BACKEND_RECORD);
    GpuDevice* dev = nullptr;
    ASSERT_EQ(recordingDevice(sys, 8, &dev), GPU_OK);
    // 256 x 1048576 bytes. The full figure right after creation shows that the device's own 8 by 8
    // back buffer is not charged.
    EXPECT_EQ(dev->GetAvailableTextureMem(), 268435456u);
    GpuTexture* t = nullptr;
    GpuSurface* s = nullptr;
    // Starts as a failure, so a kind that no case handles cannot pass the assertion after the
    // switch.
    GpuResult r = GPU_ERR_INVALIDCALL;
    switch (c.made) {
    case Made::Plain:
        r = dev->CreateTexture(c.w, c.h, c.levels, 0, c.format, GPU_POOL_MANAGED, &t);
        break;
    case Made::Cube:
        r = dev->CreateCubeTexture(c.w, c.levels, 0, c.format, GPU_POOL_MANAGED, &t);
        break;
    case Made::Volume:
        r = dev->CreateVolumeTexture(c.w, c.h, c.d, c.levels, 0, c.format, GPU_POOL_MANAGED, &t);
        break;
    case Made::Depth:
        r = dev->CreateDepthStencilSurface(c.w, c.h, c.format, 0, &s);
        break;
    }
    ASSERT_EQ(r, GPU_OK) << c.what;
    EXPECT_EQ(dev->GetAvailableTextureMem(), 268435456u - c.bytes) << c.what;
    // The switch fills either t or s, and the other stays null.
    if (t)
        t->Release();
    if (s)
        s->Release();
    // Release must give back exactly what creation took, or the estimate would drift as objects
    // come and go.
    EXPECT_EQ(dev->GetAvailableTextureMem(), 268435456u) << c.what;
    dev->Release();
    sys->Release();
}

// Each figure is texels or blocks times their size. The cube is 6 x 64 x 64 x 4 = 98304. The 6 by
// 6 DXT5 level rounds up to 2 x 2 blocks of 16 bytes, 64. Depth is charged at its own width,
// unlike 16-bit colour: D16 takes 128 x 128 x 2 = 32768 and D24S8 takes 100 x 10 x 4 = 4000.
INSTANTIATE_TEST_SUITE_P(Cases, GpuTextureMemory,
                         ::testing::Values(
                             // 256 x 256 with its whole chain: 65536 + 16384 + ... + 1 = 87381 texels.
                             TextureMemCase{"full_chain_256", Made::Plain, 256, 256, 1, 0, GPU_FMT_A8R8G8B8, 349524},
                             // 16-bit colour is kept as 32-bit texels all the same.
                             TextureMemCase{"r5g6b5_one_level", Made::Plain, 64, 32, 1, 1, GPU_FMT_R5G6B5, 8192},
                             // 16 x 16 blocks of 8 bytes, then 8 x 8 and 4 x 4.
                             TextureMemCase{"dxt1_three_levels", Made::Plain, 64, 64, 1, 3, GPU_FMT_DXT1,
                                            2048 + 512 + 128},
                             TextureMemCase{"dxt5_one_level_of_6x6", Made::Plain, 6, 6, 1, 1, GPU_FMT_DXT5, 64},
                             TextureMemCase{"cube_of_six_faces", Made::Cube, 64, 64, 1, 1, GPU_FMT_A8R8G8B8, 98304},
                             // 8 x 8 x 8, then 4 x 4 x 4, 2 x 2 x 2 and one: 585 texels.
                             TextureMemCase{"volume_full_chain", Made::Volume, 8, 8, 8, 0, GPU_FMT_A8R8G8B8, 2340},
                             TextureMemCase{"depth_d16", Made::Depth, 128, 128, 1, 1, GPU_FMT_D16, 32768},
                             TextureMemCase{"depth_d24s8", Made::Depth, 100, 10, 1, 1, GPU_FMT_D24S8, 4000}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(GpuRecord, the_estimate_never_falls_below_zero)
{
    GpuSystem* sys = gpu_CreateSystem(GPU_BACKEND_RECORD);
    GpuDevice* dev = nullptr;
    ASSERT_EQ(recordingDevice(sys, 8, &dev), GPU_OK);
    // Five depth surfaces of 4096 x 4096 at 4 bytes: 320 MB.
    std::vector<GpuSurface*> ds(5);
    // Iterates by reference to pointers, so that each created surface lands in the vector for the
    // releases below.
    for (GpuSurface*& s : ds)
        ASSERT_EQ(dev->CreateDepthStencilSurface(4096, 4096, GPU_FMT_D24S8, 0, &s), GPU_OK);
    // 256 MB less 320 MB is negative, which in an unsigned result would wrap to a huge figure; the
    // device must answer 0 instead.
    EXPECT_EQ(dev->GetAvailableTextureMem(), 0u);
    ds[0]->Release();
    ds[1]->Release();
    // 256 - 3 x 64 = 64 MB. This also shows that the sum in use is kept whole and only the answer
    // is limited: counting up from the 0 reported before would give 128 MB.
    EXPECT_EQ(dev->GetAvailableTextureMem(), 67108864u); // three of 64 MB left
    for (size_t i = 2; i < ds.size(); ++i)
        ds[i]->Release();
    dev->Release();
    sys->Release();
}

TEST(GpuRecord, buffer_locks_check_ranges_and_refuse_a_second_lock)
{
    GpuSystem* sys = gpu_CreateSystem(GPU_BACKEND_RECORD);
    GpuDevice* dev = nullptr;
    ASSERT_EQ(recordingDevice(sys, 8, &dev), GPU_OK);
    GpuVertexBuffer* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(100, GPU_USAGE_WRITEONLY, 0, GPU_POOL_MANAGED, &vb), GPU_OK);
    uint8_t* p = nullptr;
    // 90 + 20 = 110 runs past the 100 bytes, and the refused lock must leave the pointer as it
    // was.
    EXPECT_EQ(vb->Lock(90, 20, &p, 0), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(p, nullptr);
    // The buffer was made write-only and the lock asks to read. The refusal must not leave the
    // buffer locked, since the next lock has to succeed.
    EXPECT_EQ(vb->Lock(0, 0, &p, GPU_LOCK_READONLY), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(10, 20, &p, 0), GPU_OK);
    uint8_t* q = nullptr;
    // Bytes 0 to 3 do not overlap the locked 10 to 29, so it is the open lock itself that refuses
    // this one, not a shared range.
    EXPECT_EQ(vb->Lock(0, 4, &q, 0), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(vb->Unlock(), GPU_OK);
    // The single lock is already closed, so an unlock without a lock is an error and not ignored.
    EXPECT_EQ(vb->Unlock(), GPU_ERR_INVALIDCALL);
    vb->Release();
    dev->Release();
    sys->Release();
}

} // namespace

namespace {

// A vertex format and the bytes one vertex of it takes.
struct StrideCase {
    uint32_t fvf, stride;
};
class GpuLayouts : public ::testing::TestWithParam<StrideCase> {};
TEST_P(GpuLayouts, every_layout_the_game_uses_has_its_stride)
{
    // The stride is worked out from the format value alone, so these cases need neither a system
    // nor a device.
    EXPECT_EQ(gpu_FvfStride(GetParam().fvf), GetParam().stride);
}
INSTANTIATE_TEST_SUITE_P(Game, GpuLayouts,
                         ::testing::Values(StrideCase{0x2C4, 40}, StrideCase{0x2C2, 36}, StrideCase{0x242, 32},
                                           StrideCase{0x142, 24}, StrideCase{0x1C2, 28}, StrideCase{0x252, 44},
                                           StrideCase{0x256, 48}, StrideCase{0x212, 40}, StrideCase{0x1404C4, 64},
                                           StrideCase{0x444, 52}),
                         [](const ::testing::TestParamInfo<StrideCase>& i) {
                             return test_CaseText(i.index, "fvf %x", i.param.fvf);
                         });

// One stage set-up drawn over a screen quad with diffuse 0x80402010 and specular
// 0x00101010, texture factor 0xC0FF8000: the colour and alpha that come out.
struct StageCase {
    // Serves as the test's name and in the failure message, so it must be unique and fit a test
    // name.
    const char* name;
    // Operation and two arguments for colour, then the same for alpha. Rows with SELECTARG1 put 0
    // for the second argument, which that operation does not read.
    uint32_t cop, c1, c2, aop, a1, a2;
    uint32_t stage1; // 0: one stage; else stage 1 colour op with CURRENT and TFACTOR
    // temp sends the result of stage 0 to the TEMP register, and stage 1 then takes its first
    // colour argument from there; specular turns on the addition after the stages.
    bool temp, specular;
    uint32_t want; // 0xAARRGGBB, within 2 per channel
};

class GpuCombiner : public GpuPixels, public ::testing::WithParamInterface<StageCase> {};

TEST_P(GpuCombiner, stage_operations_follow_the_d3d_rules)
{
    const StageCase& c = GetParam();
    struct V {
        float x, y, z, rhw;
        uint32_t d, s;
    };
    // Replaces the format chosen in SetUp, because these vertices carry a second colour and are 24
    // bytes long.
    dev->SetVertexShader(GPU_FVF_XYZRHW | GPU_FVF_DIFFUSE | GPU_FVF_SPECULAR);
    dev->SetRenderState(GPU_RS_TEXTUREFACTOR, 0xC0FF8000u);
    dev->SetRenderState(GPU_RS_SPECULARENABLE, c.specular ? 1 : 0);
    dev->SetTextureStageState(0, GPU_TSS_COLOROP, c.cop);
    dev->SetTextureStageState(0, GPU_TSS_COLORARG1, c.c1);
    dev->SetTextureStageState(0, GPU_TSS_COLORARG2, c.c2);
    dev->SetTextureStageState(0, GPU_TSS_ALPHAOP, c.aop);
    dev->SetTextureStageState(0, GPU_TSS_ALPHAARG1, c.a1);
    dev->SetTextureStageState(0, GPU_TSS_ALPHAARG2, c.a2);
    // Set in both cases, so the destination does not depend on what was there before.
    dev->SetTextureStageState(0, GPU_TSS_RESULTARG, c.temp ? GPU_TA_TEMP : GPU_TA_CURRENT);
    // Stage 1 is set up only when the case names an operation for it. Its alpha just passes
    // CURRENT on, which keeps these cases about colour.
    if (c.stage1) {
        dev->SetTextureStageState(1, GPU_TSS_COLOROP, c.stage1);
        dev->SetTextureStageState(1, GPU_TSS_COLORARG1, c.temp ? GPU_TA_TEMP : GPU_TA_CURRENT);
        dev->SetTextureStageState(1, GPU_TSS_COLORARG2, GPU_TA_TFACTOR);
        dev->SetTextureStageState(1, GPU_TSS_ALPHAOP, GPU_TOP_SELECTARG1);
        dev->SetTextureStageState(1, GPU_TSS_ALPHAARG1, GPU_TA_CURRENT);
    }
    // Clears to zero in all channels, so a quad that failed to draw shows up in alpha as well as
    // in colour.
    dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0, 1.0f, 0);
    V q[4] = {{0, 0, 0.5f, 1, 0x80402010u, 0x00101010u},
              {16, 0, 0.5f, 1, 0x80402010u, 0x00101010u},
              {0, 16, 0.5f, 1, 0x80402010u, 0x00101010u},
              {16, 16, 0.5f, 1, 0x80402010u, 0x00101010u}};
    ASSERT_EQ(dev->DrawPrimitiveUP(GPU_PT_TRIANGLESTRIP, 2, q, sizeof(V)), GPU_OK);
    // Pixel (8,8) lies on the seam of the strip's two triangles, in the middle of the 16 by 16
    // quad, where exactly one of them draws it.
    uint32_t p = read()[8 * kW + 8];
    // Goes through blue, green, red and alpha. The tolerance of 2 leaves room for rounding in the
    // products.
    for (int sh = 0; sh < 32; sh += 8)
        EXPECT_NEAR(int((p >> sh) & 255), int((c.want >> sh) & 255), 2) << c.name << " channel " << sh;
}

// Worked per channel with 255 as 1. Modulate2x: 0x40 x 1 x 2 = 0x80 and 0x20 x 0x80 / 255 x 2 =
// 0x20. Modulate4x: red would be 0x100 and clamps to 0xFF. Subtract: 0x40 - 0xFF and 0x20 - 0x80
// clamp to 0, blue stays 0x10. The dot product also writes alpha, so 0xFF comes out although the
// alpha operation selects 0x80. Temp: the factor times itself gives 0xFF4000, where CURRENT would
// have given red 0x40. Add: 0x20 + 0x80 = 0xA0, red clamps.
INSTANTIATE_TEST_SUITE_P(
    Rules, GpuCombiner,
    ::testing::Values(
        // CURRENT on stage 0 is the diffuse colour.
        StageCase{"current_on_stage0_is_diffuse", GPU_TOP_SELECTARG1, GPU_TA_CURRENT, 0, GPU_TOP_SELECTARG1,
                  GPU_TA_CURRENT, 0, 0, false, false, 0x80402010},
        StageCase{"modulate2x_doubles", GPU_TOP_MODULATE2X, GPU_TA_DIFFUSE, GPU_TA_TFACTOR, GPU_TOP_SELECTARG1,
                  GPU_TA_TFACTOR, 0, 0, false, false, 0xC0802000},
        StageCase{"modulate4x_clamps_each_stage", GPU_TOP_MODULATE4X, GPU_TA_DIFFUSE, GPU_TA_TFACTOR, GPU_TOP_MODULATE,
                  GPU_TA_DIFFUSE, GPU_TA_TFACTOR, 0, false, false, 0x60FF4000},
        StageCase{"alpha_replicate", GPU_TOP_SELECTARG1, GPU_TA_TFACTOR | GPU_TA_ALPHAREPLICATE, 0, GPU_TOP_SELECTARG1,
                  GPU_TA_DIFFUSE, 0, 0, false, false, 0x80C0C0C0},
        StageCase{"complement", GPU_TOP_SELECTARG1, GPU_TA_DIFFUSE | GPU_TA_COMPLEMENT, 0, GPU_TOP_SELECTARG1,
                  GPU_TA_DIFFUSE, 0, 0, false, false, 0x80BFDFEF},
        StageCase{"dot_product_to_all_channels", GPU_TOP_DOTPRODUCT3, GPU_TA_TFACTOR, GPU_TA_TFACTOR,
                  GPU_TOP_SELECTARG1, GPU_TA_DIFFUSE, 0, 0, false, false, 0xFFFFFFFF},
        StageCase{"subtract_clamps_at_zero", GPU_TOP_SUBTRACT, GPU_TA_DIFFUSE, GPU_TA_TFACTOR, GPU_TOP_SELECTARG1,
                  GPU_TA_DIFFUSE, 0, 0, false, false, 0x80000010},
        StageCase{"specular_added_after_the_stages", GPU_TOP_SELECTARG1, GPU_TA_DIFFUSE, 0, GPU_TOP_SELECTARG1,
                  GPU_TA_DIFFUSE, 0, 0, false, true, 0x80503020},
        StageCase{"temp_result_feeds_a_later_stage", GPU_TOP_SELECTARG1, GPU_TA_TFACTOR, 0, GPU_TOP_SELECTARG1,
                  GPU_TA_DIFFUSE, 0, GPU_TOP_MODULATE, true, false, 0x80FF4000},
        StageCase{"second_stage_adds_to_current", GPU_TOP_SELECTARG1, GPU_TA_DIFFUSE, 0, GPU_TOP_SELECTARG1,
                  GPU_TA_DIFFUSE, 0, GPU_TOP_ADD, false, false, 0x80FFA010}),
    [](const ::testing::TestParamInfo<StageCase>& i) { return std::string(i.param.name); });

TEST_F(GpuPixels, a_directional_light_lights_a_facing_quad_with_the_material_colour)
{
    struct V {
        float x, y, z, nx, ny, nz;
    };
    usePerspective();
    dev->SetVertexShader(GPU_FVF_XYZ | GPU_FVF_NORMAL);
    dev->SetRenderState(GPU_RS_LIGHTING, 1);
    dev->SetRenderState(GPU_RS_AMBIENT, 0xFF202020u);
    GpuMaterial mat{};
    // Diffuse is red and ambient blue so that the two parts can be told apart in one pixel: red
    // shows the light, blue the ambient term.
    mat.diffuse = {1, 0, 0, 1};
    mat.ambient = {0, 0, 1, 1};
    dev->SetMaterial(&mat);
    GpuLight l{};
    l.type = GPU_LIGHT_DIRECTIONAL;
    l.diffuse = {1, 1, 1, 1};
    l.direction = {0, 0, 1}; // shining away from the eye, onto the quad's front
    // The normals point at the eye, straight against the light's direction, so the cosine is 1 and
    // red comes out full.
    V q[4] = {{-2, -2, 5, 0, 0, -1}, {-2, 2, 5, 0, 0, -1}, {2, -2, 5, 0, 0, -1}, {2, 2, 5, 0, 0, -1}};
    // Any index of the large space, low or high.
    for (uint32_t index : {1000u, 9000u, 4000000000u}) {
        SCOPED_TRACE(index);
        GpuLight got{};
        EXPECT_EQ(dev->GetLight(index, &got), GPU_ERR_INVALIDCALL); // never set
        ASSERT_EQ(dev->SetLight(index, &l), GPU_OK);
        EXPECT_EQ(dev->GetLight(index, &got), GPU_OK);
        EXPECT_FLOAT_EQ(got.direction.z, 1.0f);
        dev->LightEnable(index, 1);
        dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0, 1.0f, 0);
        ASSERT_EQ(dev->DrawPrimitiveUP(GPU_PT_TRIANGLESTRIP, 2, q, sizeof(V)), GPU_OK);
        uint32_t p = read()[(kH / 2) * kW + kW / 2];
        EXPECT_NEAR(int((p >> 16) & 255), 255, 1);
        EXPECT_NEAR(int(p & 255), 0x20, 2); // ambient 0x20 times the blue ambient material
        // Turning the light off also readies the next round, which must be lit by its own index
        // alone.
        dev->LightEnable(index, 0);
        dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0, 1.0f, 0);
        dev->DrawPrimitiveUP(GPU_PT_TRIANGLESTRIP, 2, q, sizeof(V));
        p = read()[(kH / 2) * kW + kW / 2];
        EXPECT_NEAR(int((p >> 16) & 255), 0, 1);
    }
}

// Thousands of lights set but off cost nothing and change nothing; one enabled
// among them lights, and an enable given twice is ended by one disable.
TEST_F(GpuPixels, only_the_enabled_lights_among_many_set_ones_light)
{
    struct V {
        float x, y, z, nx, ny, nz;
    };
    usePerspective();
    dev->SetVertexShader(GPU_FVF_XYZ | GPU_FVF_NORMAL);
    dev->SetRenderState(GPU_RS_LIGHTING, 1);
    dev->SetRenderState(GPU_RS_AMBIENT, 0);
    GpuMaterial mat{};
    mat.diffuse = {1, 0, 0, 1};
    dev->SetMaterial(&mat);
    GpuLight l{};
    l.type = GPU_LIGHT_DIRECTIONAL;
    l.diffuse = {1, 1, 1, 1};
    l.direction = {0, 0, 1};
    // Each light is switched on and off again, so each has passed through the enabled state and
    // must have left it completely.
    for (uint32_t i = 0; i < 3000; i++) {
        ASSERT_EQ(dev->SetLight(i, &l), GPU_OK);
        dev->LightEnable(i, 1);
        dev->LightEnable(i, 0);
    }
    V q[4] = {{-2, -2, 5, 0, 0, -1}, {-2, 2, 5, 0, 0, -1}, {2, -2, 5, 0, 0, -1}, {2, 2, 5, 0, 0, -1}};
    // Clears before each draw, so that a dark result comes from this draw and not from an earlier
    // picture. Returns the red channel of the middle pixel.
    auto centreRed = [&] {
        dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0, 1.0f, 0);
        dev->DrawPrimitiveUP(GPU_PT_TRIANGLESTRIP, 2, q, sizeof(V));
        return int((read()[(kH / 2) * kW + kW / 2] >> 16) & 255);
    };
    EXPECT_NEAR(centreRed(), 0, 1);
    dev->LightEnable(2999, 1);
    // Enabling is a flag and not a count: the second call changes nothing, and the single disable
    // below must make the quad dark again.
    dev->LightEnable(2999, 1);
    EXPECT_NEAR(centreRed(), 255, 1);
    int on = 0;
    EXPECT_EQ(dev->GetLightEnable(2999, &on), GPU_OK);
    EXPECT_EQ(on, 1);
    dev->LightEnable(2999, 0);
    EXPECT_NEAR(centreRed(), 0, 1);
}

// A validation hook that refuses whatever is set. The untyped pointer handed in with it must point
// to an int, which counts the calls.
GpuResult refuseAll(GpuDevice*, void* calls)
{
    ++*static_cast<int*>(calls);
    return GPU_ERR_UNSUPPORTEDCOLOROPERATION;
}

TEST_F(GpuPixels, validate_device_accepts_the_fixed_stages_and_takes_an_injected_refusal)
{
    uint32_t passes = 0;
    EXPECT_EQ(dev->ValidateDevice(&passes), GPU_OK);
    EXPECT_EQ(passes, 1u);
    // An operation the device refuses by itself, with no hook installed.
    dev->SetTextureStageState(0, GPU_TSS_COLOROP, GPU_TOP_BUMPENVMAP);
    EXPECT_EQ(dev->ValidateDevice(&passes), GPU_ERR_UNSUPPORTEDCOLOROPERATION);
    // Back to an accepted operation, so the next refusal can come only from the hook.
    dev->SetTextureStageState(0, GPU_TSS_COLOROP, GPU_TOP_MODULATE);
    int calls = 0;
    dev->SetValidateHook(refuseAll, &calls);
    EXPECT_EQ(dev->ValidateDevice(&passes), GPU_ERR_UNSUPPORTEDCOLOROPERATION);
    EXPECT_EQ(calls, 1);
    // The hook holds the address of the local calls, so it is taken out before that variable ends.
    dev->SetValidateHook(nullptr, nullptr);
}

// The driver's own figure where GL tells one; Mesa's software renderer does not, and
// then the estimate falls by exactly what a texture takes.
TEST_F(GpuPixels, texture_memory_is_the_drivers_figure_where_gl_reports_it)
{
    // Asks the current GL context, which exists because the fixture has already made its device.
    const bool nvx = SDL_GL_ExtensionSupported("GL_NVX_gpu_memory_info");
    const bool ati = SDL_GL_ExtensionSupported("GL_ATI_meminfo");
    const uint32_t before = dev->GetAvailableTextureMem();
    GpuTexture* t = nullptr;
    ASSERT_EQ(dev->CreateTexture(64, 64, 1, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED, &t), GPU_OK);
    const uint32_t after = dev->GetAvailableTextureMem();
    if (!nvx && !ati) {
        EXPECT_EQ(before, 268435456u);
        // 64 x 64 texels of 4 bytes.
        EXPECT_EQ(before - after, 16384u);
    } else {
        // Room for four values, though only the first is used. If both extensions are present, the
        // NVX one is asked.
        GLint kb[4] = {};
        glGetIntegerv(nvx ? 0x9049 : 0x87FC, kb);
        // Multiplied as a double, because 2097152 KB x 1024 already passes the range of a signed
        // 32-bit integer.
        const double driver = double(kb[0]) * 1024;
        EXPECT_GT(after, 0u);
        // Free memory can change between the two queries, since other users of the GPU allocate
        // too, so 64 MB of difference is allowed.
        EXPECT_NEAR(double(after), driver, 64.0 * 1048576); // the driver's free memory moves a little
    }
    t->Release();
}

TEST_F(GpuPixels, programs_are_cached_by_state_key)
{
    const float t[3][2] = {{0, 0}, {10, 0}, {0, 10}};
    tri(t, 0xFFFFFFFF);
    // Read after a first draw, so the program for the plain state is already in the count and n is
    // the baseline.
    uint32_t n = dev->programCount();
    tri(t, 0xFFFFFFFF);
    // Alpha testing needs a different program, which adds one. Turning it off again must find the
    // earlier program and add none.
    dev->SetRenderState(GPU_RS_ALPHATESTENABLE, 1);
    tri(t, 0xFFFFFFFF);
    EXPECT_EQ(dev->programCount(), n + 1);
    dev->SetRenderState(GPU_RS_ALPHATESTENABLE, 0);
    tri(t, 0xFFFFFFFF);
    EXPECT_EQ(dev->programCount(), n + 1);
}

TEST_F(GpuPixels, only_a_draw_with_another_program_counts_as_a_switch)
{
    const float t[3][2] = {{0, 0}, {10, 0}, {0, 10}};
    tri(t, 0xFFFFFFFF);
    // The first draw may itself be a switch, so the baseline is taken after it.
    const uint32_t n = dev->programSwitches();
    tri(t, 0xFFFFFFFF);
    dev->SetRenderState(GPU_RS_CULLMODE, GPU_CULL_NONE); // state, not the program
    tri(t, 0xFFFFFFFF);
    EXPECT_EQ(dev->programSwitches(), n);
    dev->SetRenderState(GPU_RS_ALPHATESTENABLE, 1);
    tri(t, 0xFFFFFFFF);
    tri(t, 0xFFFFFFFF);
    dev->SetRenderState(GPU_RS_ALPHATESTENABLE, 0);
    tri(t, 0xFFFFFFFF);
    // One switch to the alpha-tested program and one back. The repeated draw between them adds
    // none, and the way back counts although that program already exists.
    EXPECT_EQ(dev->programSwitches(), n + 2);
}

} // namespace

namespace {

TEST_F(GpuPixels, a_viewport_depth_range_puts_its_geometry_in_front)
{
    // The near viewport of first-person models: depth 0 to 0.1 wins over the world's range.
    struct V {
        float x, y, z;
        uint32_t c;
    };
    usePerspective();
    dev->SetVertexShader(GPU_FVF_XYZ | GPU_FVF_DIFFUSE);
    dev->SetRenderState(GPU_RS_ZENABLE, GPU_ZB_TRUE);
    dev->Clear(0, nullptr, GPU_CLEAR_TARGET | GPU_CLEAR_ZBUFFER, 0, 1.0f, 0);
    // At z = 2 the projected depth is 100/99 x (1 - 1/2), about 0.505.
    V nearWorld[4] = {{-1, -1, 2, 0xFFFF0000}, {-1, 1, 2, 0xFFFF0000}, {1, -1, 2, 0xFFFF0000}, {1, 1, 2, 0xFFFF0000}};
    V farModel[4] = {
        {-9, -9, 50, 0xFF00FF00}, {-9, 9, 50, 0xFF00FF00}, {9, -9, 50, 0xFF00FF00}, {9, 9, 50, 0xFF00FF00}};
    dev->DrawPrimitiveUP(GPU_PT_TRIANGLESTRIP, 2, nearWorld, sizeof(V));
    // At z = 50 the projected depth is about 0.99, which this range squeezes to 0.099. That is
    // below 0.505, so the farther quad passes the depth test and covers the nearer one.
    GpuViewport vp{0, 0, kW, kH, 0.0f, 0.1f};
    ASSERT_EQ(dev->SetViewport(&vp), GPU_OK);
    dev->DrawPrimitiveUP(GPU_PT_TRIANGLESTRIP, 2, farModel, sizeof(V));
    EXPECT_EQ(read()[(kH / 2) * kW + kW / 2], 0xFF00FF00u);
    // 10 + 64 = 74 goes past the right edge, so the rectangle is refused although its size alone
    // would fit.
    GpuViewport bad{10, 10, kW, kH, 0, 1};
    EXPECT_EQ(dev->SetViewport(&bad), GPU_ERR_INVALIDCALL);
}

TEST_F(GpuPixels, a_sub_viewport_clips_screen_vertices_and_clears)
{
    // Covers x 16 to 47 and y 8 to 31.
    GpuViewport vp{16, 8, 32, 24, 0.0f, 1.0f};
    // Comes before the viewport is set, so it reaches the whole buffer and gives the area outside
    // a known colour.
    dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(dev->SetViewport(&vp), GPU_OK);
    dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    // Pre-transformed positions stay relative to the buffer, not to the viewport. Pixel (2,2) lies
    // under the triangle but outside the viewport and must stay black, while (46,30) is past the
    // slanted edge, as 46/60 + 30/44 > 1.
    const float t[3][2] = {{0, 0}, {60, 0}, {0, 44}};
    tri(t, 0xFFFFFFFF);
    std::vector<uint32_t> px = read();
    EXPECT_EQ(px[2 * kW + 2], 0xFF000000u);   // outside: untouched
    EXPECT_EQ(px[10 * kW + 20], 0xFFFFFFFFu); // inside and under the triangle
    EXPECT_EQ(px[30 * kW + 46], 0xFF0000FFu); // inside, cleared, not under the triangle
}

// The lit pixels of row (or column) `line` after drawing lines through the vertices.
std::vector<int> litAlong(GpuDevice* dev, uint32_t type, std::vector<TlVertex> v, int line, bool vertical, int w, int h)
{
    // Clears first, so each call sees only its own lines.
    dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // A list uses two vertices a line and a strip shares them: four vertices make 2 lines or 3.
    // The list v must not be empty, as size() - 1 would wrap.
    uint32_t prims = type == GPU_PT_LINELIST ? uint32_t(v.size() / 2) : uint32_t(v.size() - 1);
    EXPECT_EQ(dev->DrawPrimitiveUP(type, prims, v.data(), sizeof(TlVertex)), GPU_OK);
    std::vector<uint32_t> px(size_t(w) * h);
    EXPECT_EQ(dev->ReadPixels(0, 0, w, h, px.data()), GPU_OK);
    std::vector<int> lit;
    // Walks down column line when vertical is set, otherwise along row line. The positions come
    // out in rising order, whichever way the lines were drawn.
    for (int i = 0; i < (vertical ? h : w); i++)
        if (px[vertical ? size_t(i) * w + line : size_t(line) * w + i] & 0xFFFFFF)
            lit.push_back(i);
    return lit;
}

// Both ends are included. The values in more are put at the end unsorted, so they must lie above b
// to match the rising order of litAlong: range(1, 4, range(30, 40)) leaves out 5 to 29.
std::vector<int> range(int a, int b, std::vector<int> more = {})
{
    std::vector<int> r;
    for (int i = a; i <= b; i++)
        r.push_back(i);
    r.insert(r.end(), more.begin(), more.end());
    return r;
}

TEST_F(GpuPixels, lines_draw_their_last_pixel_while_lastpixel_is_on_and_always_their_first)
{
    auto at = [](float x, float y) { return TlVertex{x, y, 0.5f, 1.0f, 0xFFFFFFFFu}; };
    auto lit = [&](uint32_t type, std::vector<TlVertex> v, int line, bool vertical) {
        return litAlong(dev, type, std::move(v), line, vertical, kW, kH);
    };
    // Both end points are lit, 11 pixels for a length of 10. Drawing the line the other way must
    // light the same ones.
    EXPECT_EQ(lit(GPU_PT_LINELIST, {at(10, 5), at(20, 5)}, 5, false), range(10, 20));
    EXPECT_EQ(lit(GPU_PT_LINELIST, {at(20, 7), at(10, 7)}, 7, false), range(10, 20));
    // The strip has a joint at y = 12, and the run across it must have no gap.
    EXPECT_EQ(lit(GPU_PT_LINESTRIP, {at(3, 2), at(3, 12), at(3, 30)}, 3, true), range(2, 30));
    EXPECT_EQ(lit(GPU_PT_LINELIST, {at(5, 41), at(5, 7)}, 5, true), range(7, 41)); // upward
    // Two separate lines of one list, the second running leftward. The dark pixels between 4 and
    // 30 show that the list does not join them.
    EXPECT_EQ(lit(GPU_PT_LINELIST, {at(1, 9), at(4, 9), at(40, 9), at(30, 9)}, 9, false), range(1, 4, range(30, 40)));
    // From here on each line leaves out the pixel at its end point.
    dev->SetRenderState(GPU_RS_LASTPIXEL, 0);
    EXPECT_EQ(lit(GPU_PT_LINELIST, {at(10, 5), at(20, 5)}, 5, false), range(10, 19));
    // Only 30 is missing. The first line leaves out the joint at 12, but the second draws it as
    // its own first pixel.
    EXPECT_EQ(lit(GPU_PT_LINESTRIP, {at(3, 2), at(3, 12), at(3, 30)}, 3, true), range(2, 29));
    // The first pixel is drawn whichever way a line runs.
    EXPECT_EQ(lit(GPU_PT_LINELIST, {at(5, 41), at(5, 7)}, 5, true), range(8, 41));
    // A diagonal drawn toward the upper left crosses row 25 halfway, at x = 35, and must light
    // just that one pixel there.
    EXPECT_EQ(lit(GPU_PT_LINELIST, {at(40, 30), at(30, 20)}, 25, false), std::vector<int>{35});
}

} // namespace

// Sampler parameters are kept per stage: a texture switch must still give each
// texture the filter its own level count needs (a minified mipmapped texture
// shows its second level, blue, not its first, red), and the texture factor
// changed between two draws reaches the second one.
TEST_F(GpuPixels, switched_textures_and_texture_factor_reach_each_draw)
{
    struct TexVertex {
        float x, y, z, rhw;
        uint32_t diffuse;
        float u, v;
    };
    // The texture count is a field of the format value, so one set of coordinates is written as 1
    // shifted into place.
    const uint32_t fvf = GPU_FVF_XYZRHW | GPU_FVF_DIFFUSE | (1u << GPU_FVF_TEXCOUNT_SHIFT);
    GpuTexture* mipped = nullptr;
    GpuTexture* single = nullptr;
    ASSERT_EQ(dev->CreateTexture(4, 4, 3, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED, &mipped), GPU_OK);
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED, &single), GPU_OK);
    std::vector<uint32_t> red(16, 0xFFFF0000u), green(16, 0xFF00FF00u), blue(16, 0xFF0000FFu);
    // Levels have sides 4, 2 and 1. Only level 0 is red, and the row pitch shrinks with the side:
    // 16, 8 and 4 bytes.
    for (uint32_t level = 0, side = 4; level < 3; level++, side /= 2)
        ASSERT_EQ(mipped->UploadLevelARGB(level, level ? blue.data() : red.data(), side * 4), GPU_OK);
    ASSERT_EQ(single->UploadLevelARGB(0, green.data(), 16), GPU_OK);
    dev->SetTextureStageState(0, GPU_TSS_MINFILTER, GPU_TEXF_LINEAR);
    dev->SetTextureStageState(0, GPU_TSS_MAGFILTER, GPU_TEXF_LINEAR);
    // Set once for both textures. The one-level texture has no second level to blend with and must
    // still show green under this filter.
    dev->SetTextureStageState(0, GPU_TSS_MIPFILTER, GPU_TEXF_LINEAR);
    dev->SetTextureStageState(0, GPU_TSS_COLORARG1, GPU_TA_TEXTURE);
    dev->SetVertexShader(fvf);
    // Draws a white square from the top of the screen, as high as it is wide, with the whole
    // texture stretched over it.
    auto quad = [&](float x0, float x1) {
        const float y1 = x1 - x0;
        TexVertex v[4] = {{x0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                          {x1, 0, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                          {x0, y1, 0.5f, 1, 0xFFFFFFFFu, 0, 1},
                          {x1, y1, 0.5f, 1, 0xFFFFFFFFu, 1, 1}};
        ASSERT_EQ(dev->DrawPrimitiveUP(GPU_PT_TRIANGLESTRIP, 2, v, sizeof(TexVertex)), GPU_OK);
    };
    // The second row reverses the first, so each texture is drawn both first and right after the
    // other.
    const GpuTexture* order[2][4] = {{mipped, single, mipped, single}, {single, mipped, single, mipped}};
    for (const auto& row : order) {
        dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        // Quads of 2 x 2 pixels over the 4 x 4 textures: the mipmapped one shows level 1.
        for (int k = 0; k < 4; k++) {
            // A quad of 2 pixels over 4 texels steps 2 texels a pixel, which selects level 1. A
            // filter left over from the one-level texture would show red instead.
            dev->SetTexture(0, const_cast<GpuTexture*>(row[k]));
            quad(float(k * 4), float(k * 4 + 2));
        }
        std::vector<uint32_t> px = read();
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(px[kW + k * 4] & 0xFFFFFF, row[k] == mipped ? 0x0000FFu : 0x00FF00u) << "quad " << k;
    }
    // Unbinds the last texture, and colour now comes from the texture factor alone, so the two
    // quads below differ in nothing but that state and their place.
    dev->SetTexture(0, nullptr);
    dev->SetTextureStageState(0, GPU_TSS_COLORARG1, GPU_TA_TFACTOR);
    dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const uint32_t factors[2] = {0xFF2040A0u, 0xFFC08010u};
    // The quads cover x 0 to 15 and 16 to 31, and the samples at x = 8 and x = 24 fall in their
    // middles.
    for (int k = 0; k < 2; k++) {
        dev->SetRenderState(GPU_RS_TEXTUREFACTOR, factors[k]);
        quad(float(k * 16), float(k * 16 + 16));
    }
    std::vector<uint32_t> px = read();
    EXPECT_EQ(px[8 * kW + 8] & 0xFFFFFF, 0x2040A0u);
    EXPECT_EQ(px[8 * kW + 24] & 0xFFFFFF, 0xC08010u);
    mipped->Release();
    single->Release();
}

// Another device made and released, or another system made, while this one draws:
// this one's frames still reach its back buffer, and a reset still takes. (While
// two devices live, the one made last draws.)
TEST_F(GpuPixels, a_device_keeps_drawing_while_other_devices_and_systems_come_and_go)
{
    // Each call is given a colour not used before, so a buffer still holding the last picture
    // cannot pass.
    auto clearedTo = [&](uint32_t colour) {
        EXPECT_EQ(dev->Clear(0, nullptr, GPU_CLEAR_TARGET, colour, 1.0f, 0), GPU_OK);
        return read()[0] & 0xFFFFFFu;
    };
    ASSERT_EQ(clearedTo(0xFF102030u), 0x102030u);
    {
        // The other device gets a window of its own, which has to outlive it: the device is
        // released first and the window destroyed after.
        void* otherWin = gpu_CreateHiddenWindow(16, 16);
        ASSERT_NE(otherWin, nullptr);
        GpuPresentParams otherPp = gpuTest_PresentParams(16, 16);
        GpuDevice* other = nullptr;
        ASSERT_EQ(sys->CreateDevice(0, otherWin, GPU_CREATE_MIXED_VP, &otherPp, &other), GPU_OK);
        other->Release();
        gpu_DestroyHiddenWindow(otherWin);
    }
    EXPECT_EQ(clearedTo(0xFF708090u), 0x708090u) << "after another device is released";
    // Only a system is made here, with no device on it; that alone must not disturb the drawing of
    // the first one.
    GpuSystem* second = gpu_CreateSystem(GPU_BACKEND_GL);
    ASSERT_NE(second, nullptr);
    second->Release();
    EXPECT_EQ(clearedTo(0xFFA0B0C0u), 0xA0B0C0u) << "after another system is made";
    // Loss and regain bring the device to the state in which it asks for a reset. This test holds
    // no default-pool objects, so the reset is accepted.
    dev->SimulateLoss();
    dev->SimulateRegain();
    ASSERT_EQ(dev->TestCooperativeLevel(), GPU_ERR_DEVICENOTRESET);
    ASSERT_EQ(dev->Reset(&pp), GPU_OK);
    gpuTest_FlatStates(dev);
    EXPECT_EQ(clearedTo(0xFFC0D0E0u), 0xC0D0E0u) << "after a reset";
}

// Frame protocol, device loss and recovery, render targets, cubes, volumes
// and screenshots.
#include "glib2/resources/material.h"
#include "glib2/resources/target.h"
#include "glib2/resources/texture.h"
#include "glib2/tests/ghw_fixture.h"
#include "testsupport/case_name.h"

#include <string>
#include <vector>

namespace {

using ghwtest::Library;

// The device callbacks are plain functions without a context argument, so they report through
// globals. The order of the strings is the order of the calls.
std::vector<std::string> g_events;
// Owned by the tests: makeVolume creates it, and onLost or the fixture's TearDown deletes it.
GVolume* g_volume = nullptr;
// Overwrites the pointer without deleting, so the earlier volume must be gone first. onRestored
// can call it because onLost has run before.
void makeVolume()
{
    g_volume = new GVolume;
    std::vector<uint32_t> vox(4 * 4 * 4, 0xFF808080u);
    g_volume->Create(4, 4, 4, vox.data(), 0);
}
void onLost()
{
    g_events.push_back("lost");
    delete g_volume; // the owner's default-pool objects go before a reset
    // Cleared so that TearDown doesn't delete the volume a second time when no restore follows.
    g_volume = nullptr;
}
void onRestored()
{
    g_events.push_back("restored");
    makeVolume();
}

// Uses the recording backend, which can simulate loss, regain and failed resets and keeps the
// device calls as text. The fixture owns what a test puts in targets and cube.
class GhwRecovery : public Library {
protected:
    void SetUp() override
    {
        // Globals outlive a test, so events of an earlier one would otherwise be compared too.
        g_events.clear();
        start(GPU_BACKEND_RECORD);
    }
    // The objects go first and the base class last, because Library::TearDown shuts the library
    // down and releases the device they were made on. Deleting a null volume or cube does nothing,
    // so tests need not make them.
    void TearDown() override
    {
        delete g_volume;
        g_volume = nullptr;
        for (GTarget* t : targets)
            ghw_DestroyTarget(t);
        delete cube;
        Library::TearDown();
    }
    std::vector<GTarget*> targets;
    GEnvCube* cube = nullptr;
};

// The same library on a real GL device, for tests that compare pixels. Nothing is cleaned up here
// beyond Library, so each test destroys its own targets.
class GhwTargets : public Library {
protected:
    void SetUp() override { start(GPU_BACKEND_GL); }
};

} // namespace

TEST_F(GhwRecovery, a_loss_gives_lost_frames_then_one_reset_frame_and_every_object_made_again)
{
    targets.push_back(ghw_CreateTarget(32, 16));
    // The last argument 0 asks for no depth surface. One target of each kind shows that a restore
    // keeps that choice.
    targets.push_back(ghw_CreateTargetEx(8, 8, 0));
    cube = new GEnvCube(64, 64, 32);
    ASSERT_EQ(cube->CreateTexture(), 0);
    makeVolume();
    // Registered after the first makeVolume, so g_events holds only what recovery itself causes.
    ghw_SetDeviceCallbacks(onLost, onRestored);
    ASSERT_EQ(Ghw.RecoverDevice(), 0);

    device->SimulateLoss();
    // While the device stays lost, each call just reports it. Nothing is released yet, which the
    // empty event list confirms.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(Ghw.RecoverDevice(), GHW_ERR_LOST);
    EXPECT_TRUE(g_events.empty());
    device->SimulateRegain();
    device->StartRecording();
    // Emptied just before the reset, so the indexes searched below come from the recovery alone.
    device->record().clear();
    // The call that performs the reset still returns a failure, although it succeeds: the caller
    // gives up that frame, and the next call returns 0.
    EXPECT_EQ(Ghw.RecoverDevice(), GHW_ERR_FAIL);
    device->StopRecording();
    EXPECT_EQ(Ghw.RecoverDevice(), 0);
    EXPECT_EQ(g_events, (std::vector<std::string>{"lost", "restored"}));
    ASSERT_NE(targets[0]->texture, nullptr);
    EXPECT_NE(targets[0]->depth, nullptr);
    ASSERT_NE(targets[1]->texture, nullptr);
    EXPECT_EQ(targets[1]->depth, nullptr);
    EXPECT_NE(cube->texture, nullptr);
    EXPECT_NE(g_volume->volume, nullptr);
    EXPECT_NE(ghw_GetSharedVB()->buffer(), nullptr);
    // cubes are made again before targets
    const auto& rec = device->record();
    // The size of the record stands for "not found", and also keeps the first match: once an index
    // is set, later matching lines are passed over.
    size_t cubeAt = rec.size(), targetAt = rec.size();
    for (size_t i = 0; i < rec.size(); i++) {
        if (rec[i].rfind("CreateCubeTexture", 0) == 0 && cubeAt == rec.size())
            cubeAt = i;
        if (rec[i].rfind("CreateTexture 32 16", 0) == 0 && targetAt == rec.size())
            targetAt = i;
    }
    EXPECT_LT(cubeAt, targetAt);
    // Needed beside the check above, which would also pass if no target line had been found.
    // Together they prove that both lines exist.
    EXPECT_LT(targetAt, rec.size());
}

TEST_F(GhwRecovery, a_failed_reset_runs_the_release_hooks_once_per_loss)
{
    targets.push_back(ghw_CreateTarget(16, 16));
    ghw_SetDeviceCallbacks(onLost, onRestored);
    device->SimulateLoss();
    device->SimulateRegain();
    // Makes just the next reset fail; the one after it works.
    device->SimulateResetFailures(1);
    EXPECT_EQ(Ghw.RecoverDevice(), GHW_ERR_FAIL); // the reset fails
    // The objects were released before the reset was tried, so "lost" is there and the target has
    // no texture, but "restored" has to wait.
    EXPECT_EQ(g_events, std::vector<std::string>{"lost"});
    EXPECT_EQ(targets[0]->texture, nullptr);
    EXPECT_EQ(Ghw.RecoverDevice(), GHW_ERR_FAIL); // the next try works
    EXPECT_EQ(Ghw.RecoverDevice(), 0);
    // The second attempt must not call onLost again: its objects are already gone. One loss gives
    // one pair of events, however many resets it takes.
    EXPECT_EQ(g_events, (std::vector<std::string>{"lost", "restored"}));
    EXPECT_NE(targets[0]->texture, nullptr);
}

TEST_F(GhwRecovery, a_mode_change_makes_targets_again_at_the_new_size_of_the_back_buffer)
{
    targets.push_back(ghw_CreateTarget(16, 16));
    ghw_SetDeviceCallbacks(onLost, onRestored);
    // An asked-for reset runs the same release and restore steps as a loss, but returns 0 at once,
    // with no frame given up.
    ASSERT_EQ(Ghw.Reset(window, 80, 60), 0);
    EXPECT_EQ(g_events, (std::vector<std::string>{"lost", "restored"}));
    EXPECT_NE(targets[0]->texture, nullptr);
    EXPECT_EQ(device->presentParams().backBufferWidth, 80u);
    GpuViewport vp;
    device->GetViewport(&vp);
    // The viewport follows the new back buffer and doesn't keep the fixture's width of 64.
    EXPECT_EQ(vp.width, 80u);
    EXPECT_EQ(Ghw.RecoverDevice(), 0);
}

TEST_F(GhwRecovery, target_without_depth_and_the_no_clear_colour_neither_clears_nor_keeps_depth_on)
{
    GTarget* t = ghw_CreateTargetEx(16, 8, 0);
    targets.push_back(t);
    device->StartRecording();
    device->record().clear();
    ASSERT_EQ(ghw_SelectTarget(t, GHW_TARGET_NOCLEAR, 1.0f), 0);
    // Without a depth surface, selecting the target turns depth off, and unselecting turns it on
    // again with value 1. Each is sent once.
    EXPECT_EQ(device->CountRecorded("SetRenderState 7 0"), 1);
    EXPECT_EQ(device->CountRecorded("Clear"), 0);
    GpuViewport vp;
    device->GetViewport(&vp);
    EXPECT_EQ(vp.width, 16u);
    EXPECT_EQ(vp.height, 8u);
    ASSERT_EQ(ghw_UnselectTarget(t), 0);
    device->StopRecording();
    EXPECT_EQ(device->CountRecorded("SetRenderState 7 1"), 1);
    // The full-window viewport replaces the target's 16 by 8.
    device->GetViewport(&vp);
    EXPECT_EQ(vp.width, uint32_t(kW));
    EXPECT_EQ(ghw_SelectTarget(nullptr, 0, 1.0f), GHW_ERR_FAIL);
    EXPECT_EQ(ghw_DestroyTarget(nullptr), GHW_ERR_FAIL);
}

TEST_F(GhwRecovery, saved_default_target_survives_two_selects_and_unselect_does_nothing_meanwhile)
{
    GTarget* a = ghw_CreateTarget(16, 16);
    GTarget* b = ghw_CreateTargetEx(8, 4, 0);
    targets = {a, b};
    // An odd viewport with a shortened depth range, so a restore that merely reset the viewport to
    // the whole window would be caught.
    GpuViewport small{2, 3, 40, 30, 0.0f, 0.5f};
    device->SetViewport(&small);
    ghw_SaveDefaultTarget();
    ASSERT_EQ(ghw_SelectTarget(a, 0xFF000000u, 1.0f), 0);
    ASSERT_EQ(ghw_SelectTarget(b, 0xFF000000u, 1.0f), 0);
    // Between save and restore, unselecting reports success but leaves b as render target. Only
    // ghw_RestoreDefaultTarget goes back.
    EXPECT_EQ(ghw_UnselectTarget(b), 0);
    GpuSurface* s = nullptr;
    device->GetRenderTarget(&s);
    EXPECT_EQ(s->width(), 8u); // still on b
    // Each surface fetched with GetRenderTarget is released before the pointer is used again.
    s->Release();
    ASSERT_EQ(ghw_RestoreDefaultTarget(), 0);
    device->GetRenderTarget(&s);
    EXPECT_EQ(s->width(), uint32_t(kW));
    s->Release();
    GpuViewport vp;
    device->GetViewport(&vp);
    EXPECT_EQ(vp.x, 2u);
    EXPECT_EQ(vp.height, 30u);
    EXPECT_EQ(vp.maxZ, 0.5f);
}

TEST_F(GhwRecovery, seven_face_renders_draw_faces_0_to_5_then_0)
{
    cube = new GEnvCube(16, 16, 32);
    ASSERT_EQ(cube->CreateTexture(), 0);
    // Static so that the lambda can reach it without a capture; only a lambda without captures
    // converts to a plain function pointer. It outlives the test body, so it is cleared for
    // repeated runs.
    static std::vector<int32_t> faces;
    faces.clear();
    // Each RenderFaces call draws one face and moves on, so the seventh call shows the wrap from 5
    // to 0.
    for (int i = 0; i < 7; i++)
        cube->RenderFaces(0, 0, 0, [](const GpuMatrix*, int32_t f) -> int32_t {
            faces.push_back(f);
            return 0;
        });
    EXPECT_EQ(faces, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 0}));
    GpuSurface* s = nullptr;
    device->GetRenderTarget(&s);
    EXPECT_EQ(s->width(), uint32_t(kW)); // back on the back buffer afterwards
    s->Release();
}

TEST_F(GhwRecovery, cubes_and_volumes_count_in_the_texture_total)
{
    uint32_t before = Ghw.GetMemoryStats(1);
    GEnvCube* c = new GEnvCube(32);
    // The cube counts from its constructor on: CreateTexture isn't called here. The sum is 65536 x
    // 26 = 1703936.
    EXPECT_EQ(Ghw.GetMemoryStats(1), before + 256u * 256u * 26u);
    delete c;
    GVolume* v = new GVolume;
    std::vector<uint32_t> vox(32 * 32 * 32, 0xFFFFFFFFu);
    v->Create(32, 32, 32, vox.data(), 0);
    // 32 x 32 x 32 voxels at 4 bytes make 131072. The cube's share must already be gone for this
    // to hold.
    EXPECT_EQ(Ghw.GetMemoryStats(1), before + 131072u);
    EXPECT_NE(v->volume, nullptr);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_VOLUME), 1u);
    delete v;
    EXPECT_EQ(Ghw.GetMemoryStats(1), before);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_VOLUME), 0u);
}

// ---- on GL: pixels ----

TEST_F(GhwTargets, a_target_drawn_into_samples_the_right_way_up)
{
    GTarget* t = ghw_CreateTarget(16, 16);
    ASSERT_NE(t->texture, nullptr);
    // Green everywhere, then red over rows 0 to 7. The two halves differ, so an upside-down
    // picture can't pass.
    ASSERT_EQ(ghw_SelectTarget(t, 0xFF00FF00u, 1.0f), 0);
    Ghw.BeginScene();
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0x300000);
    GhwScreenVertex top[4] = {sv(0, 0, 0xFFFF0000u), sv(16, 0, 0xFFFF0000u), sv(0, 8, 0xFFFF0000u),
                              sv(16, 8, 0xFFFF0000u)};
    Ghw.DrawPrimitive(GPU_PT_TRIANGLESTRIP, top, 4);
    Ghw.EndScene();
    ASSERT_EQ(ghw_UnselectTarget(t), 0);
    // read back from the texture: the top row first
    std::vector<uint32_t> tex(256);
    ASSERT_EQ(t->texture->ReadLevelARGB(0, tex.data()), GPU_OK);
    EXPECT_EQ(tex[2 * 16 + 5] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(tex[13 * 16 + 5] & 0xFFFFFF, 0x00FF00u);
    // and drawn as a texture on the screen
    Ghw.SetClearColor(0xFF000000u);
    Ghw.Clear(nullptr, 3);
    Ghw.BeginScene();
    GMaterial* m = Ghw.CreateMaterial(nullptr, 0x430);
    Ghw.SelectMaterial(m, 0x300000);
    ASSERT_EQ(ghw_SetTargetTexture(t, 0), GPU_OK);
    // sv leaves the texture coordinates at 0, so the textured quad needs its own vertex maker.
    auto v = [](float x, float y, float u, float vv) {
        return GhwScreenVertex{x, y, 0.5f, 1.0f, 0xFFFFFFFFu, 0, u, vv, 0, 0};
    };
    // A 16 by 16 quad at (20,10) shows the target at its own size: screen row 12 is target row 2
    // and row 23 is row 13, the rows read from the texture above.
    GhwScreenVertex q[4] = {v(20, 10, 0, 0), v(36, 10, 1, 0), v(20, 26, 0, 1), v(36, 26, 1, 1)};
    Ghw.DrawPrimitive(GPU_PT_TRIANGLESTRIP, q, 4);
    Ghw.EndScene();
    std::vector<uint32_t> s = pixels();
    EXPECT_EQ(s[12 * kW + 25] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(s[23 * kW + 25] & 0xFFFFFF, 0x00FF00u);
    ghw_DestroyTarget(t);
}

TEST_F(GhwTargets, computed_cubes_give_their_directions_and_light)
{
    GEnvCube c(16, 16, 32);
    ASSERT_EQ(c.CreateTexture(), 0);
    c.ComputeFaces();
    std::vector<uint32_t> face(16 * 16);
    ASSERT_EQ(c.texture->ReadLevelARGB(0, face.data()), GPU_OK);
    // The middle of face 0 points along +x. A component of 1 is stored as 0xFF and one of 0 as
    // 0x80, which gives FF, 80, 80 under a full alpha.
    EXPECT_EQ(face[8 * 16 + 8], 0xFFFF8080u);
    // A light's direction is the way it shines, so one towards -x lights the face that looks to
    // +x, fully white in its middle.
    GCubeLight light{-1, 0, 0, 0xFFFFFF, 1.5f, 8};
    c.ComputeLightFaces(&light, 1, 0);
    ASSERT_EQ(c.texture->ReadLevelARGB(0, face.data()), GPU_OK);
    EXPECT_EQ(face[8 * 16 + 8], 0xFFFFFFFFu);
    GCubeLight none{0, 0, 0, 0, 0, 1};
    // With a count of 0 the light passed in isn't used, and the faces are overwritten with opaque
    // black, not left as they were.
    c.ComputeLightFaces(&none, 0, 0);
    ASSERT_EQ(c.texture->ReadLevelARGB(0, face.data()), GPU_OK);
    EXPECT_EQ(face[3], 0xFF000000u);
    // Shining towards -z it lights the +z half: on face 0 (+x) the columns left
    // of the middle (s > 0) and none of those right of it.
    GCubeLight down{0, 0, -1, 0xFFFFFF, 1.5f, 8};
    c.ComputeLightFaces(&down, 1, 0);
    ASSERT_EQ(c.texture->ReadLevelARGB(0, face.data()), GPU_OK);
    // In each row the outermost left column must be lit and the eight right of the middle exactly
    // black. The columns near the middle on the lit side aren't checked.
    for (int j = 0; j < 16; j++) {
        EXPECT_NE(face[j * 16] & 0xFFFFFF, 0u) << j;
        for (int i = 8; i < 16; i++)
            ASSERT_EQ(face[j * 16 + i], 0xFF000000u) << i << "," << j;
    }
}

// When rect is false the test passes null for the rectangle and r is ignored.
struct ShotCase {
    const char* name;
    bool rect;
    int32_t r[4];
    uint32_t capacity;
    int32_t mode;
    uint32_t written; // pixels written
    uint32_t first;   // value of the first pixel
};
class GhwSnapshot : public GhwTargets, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(GhwSnapshot, copies_top_row_first_clipped_and_bounded_by_capacity)
{
    const ShotCase& c = GetParam();
    Ghw.SetClearColor(0xFF000000u);
    Ghw.Clear(nullptr, 3);
    Ghw.SetClearColor(0xFF0000FFu);
    // The picture is black with a blue top row and one red pixel at (10,20). A first pixel of
    // blue, red or black thus tells where a copy began.
    int32_t row0[4] = {0, 0, kW, 1};
    Ghw.Clear(row0, 1);
    Ghw.SetClearColor(0xFFFF0000u);
    int32_t dot[4] = {10, 20, 11, 21};
    Ghw.Clear(dot, 1);
    // Filled with a marker that none of the picture's colours equals, plus 8 spare entries, so
    // writes past the expected end show up in the count.
    std::vector<uint32_t> dest(kW * kH + 8, 0x12345678u);
    ASSERT_EQ(Ghw.TakeSnapshot(c.rect ? c.r : nullptr, dest.data(), c.capacity, c.mode), 0);
    uint32_t n = 0;
    // Counts up to the first marker left, which works because the copy is packed without gaps.
    while (n < dest.size() && dest[n] != 0x12345678u)
        n++;
    EXPECT_EQ(n, c.written);
    if (c.written) {
        EXPECT_EQ(dest[0] & 0xFFFFFF, c.first);
    }
}

// "rectangle" is 20 x 20 = 400 pixels and starts on the red dot. "clipped" keeps columns 50 to 63
// and rows 40 to 47, so 14 x 8 = 112. "mode_0" succeeds but writes nothing.
INSTANTIATE_TEST_SUITE_P(Cases, GhwSnapshot,
                         ::testing::Values(ShotCase{"whole", false, {}, 64 * 48, 1, 64 * 48, 0x0000FF},
                                           ShotCase{"capacity", false, {}, 100, 1, 100, 0x0000FF},
                                           ShotCase{"rectangle", true, {10, 20, 30, 40}, 10000, 1, 400, 0xFF0000},
                                           ShotCase{"clipped", true, {50, 40, 80, 60}, 10000, 1, 14 * 8, 0x000000},
                                           ShotCase{"mode_0", false, {}, 10000, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<ShotCase>& i) { return std::string(i.param.name); });

TEST_F(GhwTargets, snapshot_refuses_no_destination)
{
    uint32_t one = 0;
    EXPECT_EQ(Ghw.TakeSnapshot(nullptr, nullptr, 10, 1), GHW_ERR_FAIL);
    EXPECT_EQ(Ghw.TakeSnapshot(nullptr, &one, 0, 1), GHW_ERR_FAIL);
}

struct PixelCase {
    uint32_t format, in, out;
};
class GhwSnapshotPixel : public ::testing::TestWithParam<PixelCase> {};

// The pixel is narrowed to the format and widened again. 0x80 in 5 bits is 16, widened to 16 x 8 +
// 16 / 4 = 132 or 0x84; in 6 bits it is 32, widened to 128 + 2 = 0x82. The 16-bit formats return
// alpha 0, and the 32-bit ones pass the value through.
TEST_P(GhwSnapshotPixel, widens_16_bit_channels_by_their_top_bits)
{
    EXPECT_EQ(ghw_SnapshotPixel(GetParam().format, GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Formats, GhwSnapshotPixel,
                         ::testing::Values(PixelCase{GPU_FMT_R5G6B5, 0xFFFFFFFFu, 0x00FFFFFFu},
                                           PixelCase{GPU_FMT_R5G6B5, 0xFF808080u, 0x00848284u},
                                           PixelCase{GPU_FMT_X1R5G5B5, 0xFF808080u, 0x00848484u},
                                           PixelCase{GPU_FMT_A1R5G5B5, 0x80FFFFFFu, 0x00FFFFFFu},
                                           PixelCase{GPU_FMT_X8R8G8B8, 0x12345678u, 0x12345678u},
                                           PixelCase{GPU_FMT_A8R8G8B8, 0xFFFFFFFFu, 0xFFFFFFFFu}),
                         [](const ::testing::TestParamInfo<PixelCase>& i) {
                             return test_CaseText(i.index, "%s %08x", ghw_GetFormatName(i.param.format), i.param.in);
                         });

// Animated textures through the pose callbacks: the sample beacon's lamp has
// two frames of 31 frames each, chosen by the total frame counter. Read back
// by pixels at the lamp and against a reference picture of the dark frame.
#include "net/client.h"
#include "render/world/tests/model_draw_fixture.h"
#include "world/classes/pose.h"
#include "world/objects/dcb.h"

namespace {

using drawtest::lookAt;
using drawtest::ModelScene;

class BeaconFrames : public ModelScene {
protected:
    void SetUp() override
    {
        ModelScene::SetUp();
        if (HasFatalFailure())
            return;
        startPath(drawtest::PATH_SHADERS, {"beacon"});
        beacon = dcb{};
        beacon.model = models[0];
        D3DMATRIX view = lookAt(2.5f, 1.2f, 0.0f, 0.0f, 1.0f, 0.0f);
        gsys_SetViewMatrix(&view, 60.0f);
    }
    void TearDown() override
    {
        client_TimeCounters[0] = 0;
        ModelScene::TearDown();
    }
    // The beacon drawn through its class's draw callback at a total frame count.
    std::vector<uint32_t> render(uint32_t totalFrames)
    {
        client_TimeCounters[0] = totalFrames;
        const PoseProc drawIt = pose_ModelDraw(models[0], 0);
        EXPECT_NE(drawIt, nullptr);
        dev.begin(kSky);
        if (drawIt)
            drawIt(models[0]->header.parts[0], 0, &beacon, 0);
        dev.end();
        EXPECT_EQ(gsys_AnimFrames[POSE_TEXFRAME_COUNTER], 0) << "the draw puts the frame back";
        return dev.pixels();
    }
    // The pixel where a point of the model (Direct3D axes) lands.
    uint32_t pixelOf(const std::vector<uint32_t>& px, float x, float y, float z) const
    {
        const D3DMATRIX& m = gsys_ViewProjMatrix();
        const float cx = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
        const float cy = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
        const float cw = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
        const int32_t sx = int32_t(std::lround((cx / cw * 0.5f + 0.5f) * float(W)));
        const int32_t sy = int32_t(std::lround((0.5f - cy / cw * 0.5f) * float(H)));
        return at(px, sx, sy);
    }
    static int32_t red(uint32_t c) { return int32_t((c >> 16) & 0xFF); }
    dcb beacon{};
};

// Frame time 31: frames 0..30 show the lit lamp (material "lampon", red 255),
// 31..61 the dark one ("lampoff", red 40), and 62 the lit one again.
TEST_P(BeaconFrames, the_lamp_changes_frame_every_31_frames)
{
    const std::vector<uint32_t> lit = render(0);
    const std::vector<uint32_t> stillLit = render(30);
    const std::vector<uint32_t> dark = render(31);
    const std::vector<uint32_t> litAgain = render(62);
    const uint32_t lamp = pixelOf(lit, 0.0f, 1.35f, 0.0f);
    EXPECT_GT(red(lamp), red(pixelOf(dark, 0.0f, 1.35f, 0.0f)) + 60);
    EXPECT_LE(screentest::channelDiff(pixelOf(stillLit, 0.0f, 1.35f, 0.0f), lamp), 2);
    EXPECT_LE(screentest::channelDiff(pixelOf(litAgain, 0.0f, 1.35f, 0.0f), lamp), 2);
    // The post has no animated texture: the same in both frames.
    EXPECT_LE(screentest::channelDiff(pixelOf(lit, 0.0f, 0.6f, 0.0f), pixelOf(dark, 0.0f, 0.6f, 0.0f)), 2);
    std::string name = "beacon_dark_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, dark, W, H));
}

INSTANTIATE_TEST_SUITE_P(Sizes, BeaconFrames, ::testing::Values(screentest::kSizes[0]), screentest::sizeName);

} // namespace

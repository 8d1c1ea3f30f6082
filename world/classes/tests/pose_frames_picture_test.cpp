// Animated textures through the pose callbacks: the sample beacon's lamp has
// two frames of 31 frames each, chosen by the total frame counter. Read back
// by pixels at the lamp and against a reference picture of the dark frame:
// each frame shows its own picture, the lit one and the dark one.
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
        pose_BindModel(models[0]); // as binding its item does: class "gnrc"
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

// The sample models drawn headless from a fixed camera on both drawing paths,
// each against its own reference picture: the shader path lights the jeep's
// bonnet through its normal map and a dynamic light per pass, the
// fixed-function path lights everything with the fill and the hemisphere lights.
#include "render/world/tests/model_draw_fixture.h"

namespace {

using drawtest::lookAt;
using drawtest::ModelScene;
using drawtest::placed;

struct PathCase {
    const char* name;
    uint32_t mask;
};

class SamplePictures : public ModelScene {
protected:
    std::vector<uint32_t> render()
    {
        // The door half open, the rotors a little turned, the wheels too.
        model_ChannelValues[model_FindChannel("DOOR_00")] = 0x2000;
        model_ChannelValues[model_FindChannel("HELO_ROTOR")] = 0x1000;
        model_ChannelValues[model_FindChannel("VEHICLE_WHEELS")] = 0x0800;
        D3DMATRIX view = lookAt(7.0f, 5.5f, -13.0f, 0.5f, 1.2f, 1.5f);
        gsys_SetViewMatrix(&view, 70.0f);
        // A red light beside the jeep's bonnet.
        float at[3] = {1.8f, 1.6f, 1.8f};
        GameVector p;
        math_D3DToGameVector(&p, at);
        EXPECT_NE(light_Create(&p, 4 * 65536, 0xFF4020, 1, -1), 0u);
        dev.begin(kSky);
        light_SetD3DLights();
        selectLightsAt(0.0f, 1.0f, 0.0f, 2.5f);
        draw(models[0], placed(0.0f, 0.0f, 0.0f, 30.0f)); // jeep
        selectLightsAt(-7.0f, 1.5f, 4.0f, 5.0f);
        draw(models[1], placed(-7.0f, 0.0f, 4.0f, -60.0f)); // helicopter
        selectLightsAt(6.0f, 1.5f, 7.0f, 3.0f);
        draw(models[2], placed(6.0f, 0.0f, 7.0f, 200.0f)); // bunker, its door toward the camera
        draw(models[3], placed(2.5f, 0.0f, -3.0f, 10.0f)); // a flag
        gsys_FlushTranslucent();
        light_DisableD3DLights();
        dev.end();
        return dev.pixels();
    }
};

class SamplePicturesByPath : public SamplePictures {};

TEST_P(SamplePictures, shader_path_matches_its_picture)
{
    startPath(drawtest::PATH_SHADERS, {"jeep01", "heli01", "bunker1", "flag_r"});
    // The jeep's body draws through the vertex shaders on this path.
    ASSERT_TRUE(models[0]->header.parts[0]->groups[0].shaderPath);
    std::vector<uint32_t> px = render();
    std::string name = "models_shaders_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, px, W, H));
}

TEST_P(SamplePictures, fixed_function_path_matches_its_picture)
{
    startPath(drawtest::PATH_FIXED, {"jeep01", "heli01", "bunker1", "flag_r"});
    ASSERT_FALSE(models[0]->header.parts[0]->groups[0].shaderPath);
    std::vector<uint32_t> px = render();
    std::string name = "models_fixed_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, px, W, H));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SamplePictures, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace

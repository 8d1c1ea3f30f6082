// The sample terrain drawn headless from three fixed cameras (high above the
// valley, low over the road, at the horizon), each against its reference picture.
#include "terrain_fx/tests/terrain_draw_fixture.h"

namespace {

using terraintest::TerrainScene;
using terraintest::viewFrom;

struct CameraCase {
    const char* name;
    float eye[3], at[3];
};

// Direct3D axes: x = -world y, y = height, z = world x.
const CameraCase kCameras[] = {
    {"high", {150.0f, 420.0f, 120.0f}, {520.0f, 20.0f, 380.0f}},
    {"low", {655.0f, 95.0f, 160.0f}, {600.0f, 60.0f, 520.0f}},
    {"horizon", {200.0f, 120.0f, 40.0f}, {900.0f, 110.0f, 800.0f}},
};

class TerrainPictures : public TerrainScene {};

TEST_P(TerrainPictures, sample_terrain_matches_its_pictures_from_three_cameras)
{
    for (const CameraCase& c : kCameras) {
        TerrainView v = viewFrom(c.eye[0], c.eye[1], c.eye[2], c.at[0], c.at[1], c.at[2]);
        std::vector<uint32_t> px = render(v);
        std::string name =
            std::string("terrain_") + c.name + "_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
        EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, px, W, H)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerrainPictures, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace

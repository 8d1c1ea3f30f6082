// The reflection's underwater state: the water height matrix that turns
// camera space into the height above the water, and which objects reach below it.
#include "render/gsys/gsys_camera.h"
#include "render/world/render.h"
#include "render/world/tests/model_draw_fixture.h"
#include "terrain_fx/sky/sky.h"
#include "world/objects/dcb.h"

namespace {

class WaterState : public drawtest::ModelScene {};

TEST_P(WaterState, the_height_matrix_gives_the_height_above_the_water_plus_a_half)
{
    startPath(0, {"jeep01"});
    const Fixed16 savedLevel = sky_WaterLevel;
    sky_WaterLevel = 3 * 65536;
    // A camera at (10, 20, 30) turned a quarter about x: world (x, y, z) is seen at (x - 10, 30 - z, y - 20).
    D3DMATRIX view{};
    view.m[0][0] = 1.0f;
    view.m[1][2] = 1.0f;
    view.m[2][1] = -1.0f;
    view.m[3][0] = -10.0f;
    view.m[3][1] = 30.0f;
    view.m[3][2] = -20.0f;
    view.m[3][3] = 1.0f;
    gsys_SetViewMatrix(&view, 70.0f);
    float m[16];
    render_WaterHeightMatrix(m);
    struct Case {
        float cam[3];
        float u; // the world height less 3, plus 0.5
    } cases[] = {
        {{1, 2, 3}, 20.5f},  // world (11, 23, 28): 23 - 3 + 0.5
        {{0, 0, 0}, 17.5f},  // the camera itself: 20 - 3 + 0.5
        {{0, 0, -17}, 0.5f}, // world height 3, on the water
    };
    for (const Case& c : cases) {
        const float u = c.cam[0] * m[0] + c.cam[1] * m[4] + c.cam[2] * m[8] + m[12];
        EXPECT_NEAR(u, c.u, 1e-4f) << c.cam[0] << " " << c.cam[1] << " " << c.cam[2];
    }
    sky_WaterLevel = savedLevel;
}

TEST_P(WaterState, objects_reach_below_the_water_by_their_radius_and_buildings_by_their_bottom)
{
    startPath(0, {"jeep01"});
    const Fixed16 savedLevel = sky_WaterLevel;
    sky_WaterLevel = 10 * 65536;
    dcb o{};
    o.radius = 2 * 65536;
    struct Case {
        Fixed16 z;
        bool under;
    } objects[] = {{12 * 65536, false}, {12 * 65536 - 1, true}, {5 * 65536, true}, {20 * 65536, false}};
    for (const Case& c : objects) {
        o.pos.pos.z = c.z;
        EXPECT_EQ(render_ReachesUnderWater(&o, false), c.under) << c.z;
    }
    // A building's bottom is its position plus its box's lowest point; under once that is a quarter unit below.
    dcb b{};
    b.model = models[0];
    const int32_t bottom = models[0]->header.collision ? models[0]->header.collision->box[4] : 0;
    const Case buildings[] = {{10 * 65536 - 0x4000 - bottom, false}, {10 * 65536 - 0x4000 - bottom - 1, true}};
    for (const Case& c : buildings) {
        b.pos.pos.z = c.z;
        EXPECT_EQ(render_ReachesUnderWater(&b, true), c.under) << c.z;
    }
    sky_WaterLevel = savedLevel;
}

INSTANTIATE_TEST_SUITE_P(Sizes, WaterState, ::testing::Values(screentest::kSizes[0]), screentest::sizeName);

} // namespace

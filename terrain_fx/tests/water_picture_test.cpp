// The river of the sample valley drawn headless: the reflection rendered into
// its target, then the terrain and the water surface from two cameras and at
// the three qualities, each against its reference picture; and the pass rules
// (no water, camera on the level, camera below it).
#include "terrain_fx/tests/terrain_draw_fixture.h"

#include "foundation/text/config.h"
#include "glib2/resources/target.h"
#include "render/world/render.h"
#include "terrain_fx/effects/wash.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/water/wake.h"
#include "terrain_fx/water/water.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"
#include "world/view/view.h"

#include <string>

namespace {

constexpr uint32_t kSky = 0xFF587090;
constexpr BinAngle kDegree = 11930464;

struct Camera {
    const char* name;
    GameVector pos;     // Fixed16
    int32_t yaw, pitch; // degrees
};

class WaterScene : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        if (!mem_MainHeap()->base) {
            ASSERT_EQ(mem_Init(), 0);
        }
        file_Init();
        math_InitSinTable();
        SampleSet set;
        sample_Terrain(set);
        sample_Sky(set);
        sample_Water(set);
        for (const SampleFile& f : set)
            folder.write(f.name, f.bytes);
        polytrn_Free();
        polytrn_data = PolytrnData{};
        polytrn_data.terrainColor = 0x808080;
        sky_SetDefaults();
        const DkBmsMission mission = dkbms_Sample();
        ASSERT_EQ(polytrn_ReadDef(mission.terrain.c_str(), "", mission.mapImage.c_str()), nullptr);
        polytrn_LoadMaps(&polytrn_Def, 1);
        sky_ResetBaseColours();
        sky_ApplyBaseColours();
        ASSERT_NE(sky_WaterLevel, 0);
        gsys_Init(2000.0f);
        terrain_MakeDeviceObjects();
        obj_WorldUpdateCounter = 100;
        savedQuality = config_Block.water_quality;
    }
    void TearDown() override
    {
        stopWater();
        config_Block.water_quality = savedQuality;
        terrain_FreeSample();
        sky_SetDefaults();
        ScreenTest::TearDown();
    }
    void startWater(int32_t quality)
    {
        config_Block.water_quality = quality;
        math_SeedRandom2(4242);
        water_CreateReflectionTarget();
        water_PostResetCB();
        wake_CreateBuffers();
        wake_LoadTextures();
        water_Init();
    }
    void stopWater()
    {
        wake_FreeTextures();
        water_FreeTextures();
        wake_ReleaseBuffers();
        water_PreResetCB();
        water_ReleaseReflectionTarget();
    }
    static Placement placementOf(const Camera& c)
    {
        Placement p{};
        p.pos = c.pos;
        p.ang[0] = static_cast<BinAngle>(c.yaw * kDegree);
        p.ang[1] = static_cast<BinAngle>(c.pitch * kDegree);
        return p;
    }
    void mainView(const Placement& p)
    {
        CameraDesc d{};
        d.pos = p.pos;
        for (int i = 0; i < 3; ++i)
            d.angle[i] = p.ang[i];
        d.target[0] = W;
        d.target[1] = H;
        d.right = W - 1;
        d.bottom = H - 1;
        d.fov = sky_Env.fov.current;
        ASSERT_EQ(view_Setup(&render_MainView, &d), 0);
        gsys_SetFarPlane(static_cast<float>(sky_FogDistance >> 16) + 1.0f);
        gsys_SetNearPlane(0.2f);
        gsys_SetViewport(0, 0, uint32_t(W), uint32_t(H));
        gsys_SetViewMatrix(&render_MainView.d3dView, static_cast<float>(render_MainView.fov) / 65536.0f);
    }
    TerrainView terrainView() const
    {
        const ViewRecord& v = render_MainView;
        TerrainView t{};
        std::memcpy(t.view, v.d3dView.m, sizeof t.view);
        t.eye[0] = -static_cast<float>(v.pos.y) / 65536.0f;
        t.eye[1] = static_cast<float>(v.pos.z) / 65536.0f;
        t.eye[2] = static_cast<float>(v.pos.x) / 65536.0f;
        t.lodMultiplier = 1.0f;
        t.farDistance = static_cast<float>(sky_FogDistance >> 16);
        t.detailPatches = 1;
        t.depthLimit = 100;
        return t;
    }
    // One frame as the game draws it: reflection first, then terrain and water.
    std::vector<uint32_t> frame(const Placement& p)
    {
        water_RenderReflection(&p);
        mainView(p);
        const TerrainView t = terrainView();
        polytrn_BuildView(&t);
        polytrn_BuildView(&t);
        gsys_SetFogColor(kSky & 0xFFFFFF);
        gsys_SetFogMode(450.0f, static_cast<float>(sky_FogDistance >> 16), 1);
        gsys_ResetFogPreset();
        dev.begin(kSky);
        polytrn_Draw(&t);
        water_DrawPass(0);
        water_DrawPass(1);
        dev.end();
        return dev.pixels();
    }
    int32_t savedQuality = 0;
};

// Game axes: x and y across the map, z up (Fixed16).
const Camera kHigh = {"high", {500 << 16, -300 << 16, 140 << 16}, 90, -30};
const Camera kLow = {"low", {420 << 16, -200 << 16, 40 << 16}, 60, -5};

class WaterPictures : public WaterScene {};

TEST_P(WaterPictures, river_matches_its_pictures_from_two_cameras_at_each_quality)
{
    const struct {
        const Camera* camera;
        int32_t quality;
    } cases[] = {{&kHigh, 3}, {&kLow, 3}, {&kHigh, 2}, {&kLow, 2}, {&kLow, 1}};
    for (const auto& c : cases) {
        startWater(c.quality);
        // Four wakes in the river, at full strength.
        for (int i = 0; i < 4; ++i)
            wake_Add(c.camera->pos.x + ((80 + 30 * i) << 16), c.camera->pos.y + ((40 * i) << 16), 1.0f);
        for (int i = 0; i < 12; ++i)
            wake_Update();
        // The first frame after other pictures may still see their terrain state: compare the second.
        frame(placementOf(*c.camera));
        const std::vector<uint32_t> px = frame(placementOf(*c.camera));
        const std::string name = std::string("water_") + c.camera->name + "_q" + std::to_string(c.quality) + "_" +
            std::to_string(W) + "x" + std::to_string(H) + ".png";
        EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, px, W, H)) << name;
        stopWater();
        for (int i = 0; i < WAKE_LIFE; ++i)
            wake_Update();
    }
}

// A point of the river with water all around it for 30 units, near (x, y).
bool openWater(GameVector* out)
{
    const Fixed16 deep = sky_WaterLevel - (1 << 16);
    for (int32_t r = 0; r < 400; r += 10)
        for (int32_t a = -r; a <= r; a += 10)
            for (const auto& c : {std::pair{a, r}, std::pair{a, -r}, std::pair{r, a}, std::pair{-r, a}}) {
                const Fixed16 x = (450 + c.first) << 16, y = (-250 + c.second) << 16;
                bool ok = true;
                for (int32_t dx = -30; dx <= 30 && ok; dx += 15)
                    for (int32_t dy = -30; dy <= 30 && ok; dy += 15)
                        ok = polytrn_GetHeight(x + (dx << 16), y + (dy << 16)) < deep;
                if (ok) {
                    *out = {x, y, sky_WaterLevel};
                    return true;
                }
            }
    return false;
}

TEST_P(WaterPictures, a_rotor_hovering_over_the_river_leaves_its_wakes_on_the_water)
{
    GameVector spot{};
    ASSERT_TRUE(openWater(&spot));
    startWater(3);
    const int32_t savedWash = config_Block.rotorwash;
    config_Block.rotorwash = 1;
    wash_Reset();
    // The rotor 12 units over the water, a little off the spot: its wake lies under it.
    dcb heli{};
    GameMatrix m{};
    for (int i = 0; i < 3; ++i)
        m.m[i][i] = 1 << 22;
    m.m[0][3] = spot.x + (6 << 16);
    m.m[1][3] = spot.y;
    m.m[2][3] = sky_WaterLevel + (12 << 16);
    const uint32_t h = wash_Register(&heli, 12 << 16, 15 << 16, 65536);
    for (uint32_t n = 96; n < 112; ++n) {
        obj_WorldUpdateCounter = n;
        wake_Update();
        wash_Update(h, &heli, &m, 30 << 16, 65536);
        wash_Frame();
    }
    ASSERT_EQ(wake_Count(), 2);
    // Looking straight down from 60 units over the water.
    const Camera above = {"wash", {spot.x, spot.y, sky_WaterLevel + (60 << 16)}, 0, -89};
    const std::vector<uint32_t> px = frame(placementOf(above));
    // Straight down the horizon lies off the top: the walk starts at a corner and covers the view.
    WaterHorizon hz{};
    water_FindHorizon(&hz, sky_WaterLevel);
    EXPECT_EQ(hz.visible, 1);
    EXPECT_EQ(hz.crosses, 0);
    // The walk runs down the screen (normal (0, 1)) from the corner right + 1, top.
    EXPECT_FLOAT_EQ(hz.ax, float(W));
    EXPECT_FLOAT_EQ(hz.ay, 0.0f);
    EXPECT_NEAR(hz.ny, 1.0f, 1e-3f);
    const std::string name = "water_wash_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, px, W, H));
    wash_Reset();
    config_Block.rotorwash = savedWash;
    stopWater();
    for (int i = 0; i < WAKE_LIFE; ++i)
        wake_Update();
}

INSTANTIATE_TEST_SUITE_P(Sizes, WaterPictures, ::testing::Values(screentest::ScreenSize{640, 480}),
                         screentest::sizeName);

} // namespace

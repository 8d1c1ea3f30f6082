// The sample mission's sky over its terrain: the clear day of the sample map
// (clouds, the sun and its glare) and the night of its rain variant (night
// clouds, the star field), each against its reference picture; and the glows
// of a lamp's light points, hidden by a building between camera and lamp.
#include "terrain_fx/tests/scar_fixture.h"
#include "terrain_fx/tests/terrain_draw_fixture.h"

#include "glib2/device/ghw.h"
#include "render/gsys/gsys_light.h"
#include "render/models/model.h"
#include "render/models/model_channel.h"
#include "render/world/render.h"
#include "terrain_fx/marks/gfxreset.h"
#include "terrain_fx/sky/clouds.h"
#include "terrain_fx/sky/sky.h"
#include "tools/datakit/dk3di.h"
#include "tools/datakit/dkmodel.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

#include <cmath>
#include <string>

namespace {

using terraintest::TerrainScene;

constexpr float U = 65536.0f;

// A street lamp: a grey pole with one light point ("L") at its head.
const char* kLamp = "model lamp01 kind M class gnrc\n"
                    "lod 1\n"
                    "  material pole colour 70 70 74\n"
                    "  box pole centre 0 1.2 0 size 0.12 2.4 0.12\n"
                    "point LAMP 0 2.5 0 type L\n"
                    "point BASE 0 0 0\n";

class SkyScene : public TerrainScene {
protected:
    void SetUp() override
    {
        TerrainScene::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(dcb_AllocPools(), 0);
        SampleSet set;
        sample_Terrain(set);
        sample_Sky(set);
        sample_Models(set);
        Dk3diModel lamp;
        std::vector<DkModelImage> images;
        std::string error;
        ASSERT_TRUE(dkmodel_Parse(kLamp, &lamp, &images, &error)) << error;
        set.push_back(SampleFile{"lamp01.3di", dk3di_Build(lamp), false, false});
        for (const SampleFile& f : set)
            terraintest::SampleTerrain::folder.write(f.name, f.bytes);
        terraintest::startModels();
        gsys_CreateGlobalTextures();
        gsys_CreateEnvMaps();
        sky_WaterLevel = 0;
    }
    void TearDown() override
    {
        clouds_PreResetCB();
        clouds_FreeTextures();
        sky_ForgetBodies();
        sky_SetDefaults();
        model_FreeAllTextures();
        model_Shutdown();
        gsys_FreeEnvMaps();
        dcb_FreePools();
        TerrainScene::TearDown();
    }
    // The map's environment read and applied as a mission start does, then the sky bodies and clouds.
    void startMap(const char* env)
    {
        sky_ResetStarGenerator(); // the star field of a freshly started program
        sky_SetDefaults();
        ASSERT_EQ(sky_LoadEnvironment("sample", env, nullptr), 0);
        sky_ResetBaseColours();
        sky_ApplyBaseColours();
        sky_LoadBodies();
        model_LoadAllTextures();
        model_CreateVBs();
        clouds_Load();
        clouds_PostResetCB();
        clouds_SetHeight(float(sky_Env.cloudHeight.current) / U);
        polytrn_UpdateLighting(sky_GetSunColor(), sky_GetSkyColor());
    }
    // One frame as the game draws it: fog and clouds, terrain, sun (and stars), the trace and the glare.
    std::vector<uint32_t> frame(ViewRecord view, bool stars, dcb* lamp = nullptr)
    {
        render_MainView = view;
        TerrainView t = terraintest::terrainOf(view);
        gsys_SetViewport(0, 0, uint32_t(W), uint32_t(H));
        gsys_SetViewMatrix(&view.d3dView, 70.0f);
        polytrn_BuildView(&t);
        polytrn_BuildView(&t);
        dev.begin(0xFF000000u | sky_GetFogColor());
        sky_UpdateFogAndClouds();
        gsys_ResetFogPreset();
        gsys_ResetMaterialState();
        clouds_DrawLayer();
        polytrn_Draw(&t);
        gsys_SetViewMatrix(&view.d3dView, 70.0f);
        render_SetLights();
        if (lamp)
            sky_DrawLightGlows(lamp, lamp->model);
        sky_DrawSun();
        if (stars)
            sky_DrawStars();
        sky_TraceSun();
        sky_DrawSunGlare();
        dev.end();
        return dev.pixels();
    }
    std::vector<uint32_t> dayFrames();
    void expectPicture(const std::vector<uint32_t>& px, const std::string& stem)
    {
        const std::string name = stem + "_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
        EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, px, W, H));
    }
    dcb* place(int32_t pool, int32_t slot, const char* model, ItemDef* def, float x, float y)
    {
        dcb* o = &dcb_Pools.pool[pool][slot];
        *o = dcb{};
        o->item = 1;
        o->itemDef = def;
        o->model = scartest::loadBound(model);
        EXPECT_NE(o->model, nullptr) << model;
        if (!o->model)
            return o;
        o->radius = o->model->header.radius;
        const Fixed16 gx = Fixed16(x * U), gy = Fixed16(y * U);
        o->pos.pos = {gx, gy, polytrn_GetHeightPoint(gx, gy)};
        dcb_BuildMatrix(&o->matrix, o);
        return o;
    }
};

// Some 30 degrees to the side of the sun and higher up, so that its glare
// whitens the frame only a little; the glare ramps up over the frames.
std::vector<uint32_t> SkyScene::dayFrames()
{
    float sun[3];
    gsys_GetSunDirF(sun);
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    const float sx = sun[2], sy = -sun[0];
    const float gx = (sx * c - sy * s) * 100.0f, gy = (sx * s + sy * c) * 100.0f;
    std::vector<uint32_t> px;
    for (int i = 0; i < 20; ++i)
        px = frame(terraintest::gameView(W, H, 480.0f, 480.0f, 6.0f, 480.0f + gx, 480.0f + gy, 75.0f), false);
    return px;
}

TEST_P(SkyScene, the_clear_day_shows_clouds_and_the_sun_with_its_glare)
{
    startMap("");
    EXPECT_EQ(sky_Env.cloudHeight.current, 220 * 65536);
    const std::vector<uint32_t> px = dayFrames();
    EXPECT_EQ(sky_SunGlareLevel(), 256) << "nothing hides the sun";
    expectPicture(px, "sky_day");
}

// The cloud layer and its fog come back from a lost device as they were.
TEST_P(SkyScene, the_clear_day_comes_back_the_same_after_a_device_reset)
{
    startMap("");
    const std::vector<uint32_t> before = dayFrames();
    GpuDevice* d = ghw_GetDevice();
    ghw_SetDeviceCallbacks(gfx_OnDeviceLost, gfx_OnDeviceRestored);
    d->SimulateLoss();
    EXPECT_NE(Ghw.RecoverDevice(), 0);
    d->SimulateRegain();
    EXPECT_NE(Ghw.RecoverDevice(), 0) << "the frame after a reset is skipped";
    ghw_SetDeviceCallbacks(nullptr, nullptr);
    ASSERT_EQ(d->TestCooperativeLevel(), GPU_OK) << "the reset went through";
    const std::vector<uint32_t> after = dayFrames();
    expectPicture(after, "sky_day");
    int32_t differing = 0;
    for (size_t i = 0; i < before.size(); ++i)
        differing += before[i] != after[i];
    EXPECT_EQ(differing, 0);
    gfx_OnDeviceLost(); // what the reset made again goes, as at mission end
}

TEST_P(SkyScene, the_rainy_night_shows_its_clouds_and_the_stars)
{
    startMap("night");
    EXPECT_EQ(sky_Env.fog.current, 0x0C0E1Au);
    const std::vector<uint32_t> px =
        frame(terraintest::gameView(W, H, 480.0f, 480.0f, 6.0f, 560.0f, 470.0f, 60.0f), true);
    expectPicture(px, "sky_night");
}

TEST_P(SkyScene, a_lamp_glows_at_its_light_point_unless_a_building_hides_it)
{
    startMap("night");
    ItemDef lampDef{}, houseDef{};
    houseDef.type = ITEM_BUILDING;
    dcb* lamp = place(1, 0, "lamp01", &lampDef, 500.0f, 492.0f);
    ASSERT_NE(lamp->model, nullptr);
    ASSERT_TRUE(sky_IsLightPoint(&lamp->model->header.points[0]));
    EXPECT_FALSE(sky_IsLightPoint(&lamp->model->header.points[1]));
    const ViewRecord v = terraintest::gameView(W, H, 490.0f, 492.0f, 2.0f, 500.0f, 492.0f, 2.5f);
    const std::vector<uint32_t> dark = frame(v, false);
    const std::vector<uint32_t> lit = frame(v, false, lamp);
    // The glow lies where the lamp's head is seen: the middle of the picture, a little up.
    int32_t brighter = 0;
    for (int32_t y = H / 2 - 40; y < H / 2 + 10; ++y)
        for (int32_t x = W / 2 - 30; x < W / 2 + 30; ++x)
            brighter += at(lit, x, y) != at(dark, x, y) && (at(lit, x, y) & 0xFF) > (at(dark, x, y) & 0xFF) + 20;
    EXPECT_GT(brighter, 20) << "the glow shows";
    expectPicture(lit, "lamp_glow");
    // The sample town house between the camera and the lamp hides the glow.
    dcb* house = place(2, 0, "eurhr2", &houseDef, 495.0f, 492.0f);
    dcb_Pools.count[2] = 1;
    const std::vector<uint32_t> hidden = frame(v, false, lamp);
    const std::vector<uint32_t> none = frame(v, false);
    EXPECT_EQ(hidden, none) << "no glow through the house";
    *house = dcb{};
    dcb_Pools.count[2] = 0;
}

INSTANTIATE_TEST_SUITE_P(Sizes, SkyScene, ::testing::Values(screentest::ScreenSize{640, 480}), screentest::sizeName);

} // namespace

// Whole scenes on the sample terrain: the sample town house and three
// soldiers with their shadows under the sun and under a dynamic light, and
// the house with scars and its broken pane after rounds; each against its
// reference picture, and the same picture again after the device was lost
// and reset through the world graphics' dispatch.
#include "terrain_fx/tests/scar_fixture.h"
#include "terrain_fx/tests/terrain_draw_fixture.h"

#include "foundation/math/fmath.h"
#include "platform/crt.h"
#include "render/gsys/gsys_light.h"
#include "render/models/model.h"
#include "render/world/gsys_draw.h"
#include "render/world/gsys_translucent.h"
#include "render/world/render.h"
#include "terrain_fx/marks/gfxreset.h"
#include "terrain_fx/marks/scar.h"
#include "terrain_fx/shadows/shadow.h"
#include "terrain_fx/sky/sky.h"
#include "world/classes/pose.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/rounds/roundray.h"
#include "world/view/view.h"

#include <cmath>
#include <string>

namespace {

using terraintest::TerrainScene;

constexpr Fixed16 U = 65536;
constexpr double kTurn = 4294967296.0;

// Every node of the level at the object's placement: the test's stand-in for the object's pose.
void drawRigid(const RenderPart* part, int32_t, dcb* o, int32_t)
{
    D3DMATRIX world;
    math_PlacementToD3DMatrix(&world, &o->pos);
    static D3DMATRIX nodes[GSYS_MAX_NODES];
    for (int32_t i = 0; i < part->groupCount && i < GSYS_MAX_NODES; ++i)
        nodes[i] = world;
    gsys_DrawModel(part, nodes);
}

class MarkScenes : public TerrainScene {
protected:
    void SetUp() override
    {
        TerrainScene::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(dcb_AllocPools(), 0);
        SampleSet set;
        sample_Models(set);
        sample_Marks(set);
        for (const SampleFile& f : set)
            terraintest::SampleTerrain::folder.write(f.name, f.bytes);
        terraintest::startModels();
        house = load("eurhr2");
        soldier = load("soldier1");
        ASSERT_NE(house, nullptr);
        ASSERT_NE(soldier, nullptr);
        model_CreateVBs();
        gsys_CreateGlobalTextures();
        gsys_CreateEnvMaps();
        // The scene lights of the sample map's environment, without its fog.
        sky_Env.sun.current = 0x646440;
        sky_Env.sky.current = 0x404064;
        sky_Env.ground.current = 0x202020;
        sky_FogDistance = 1400 * U; // how far marks are listed
        light_Init();
        light_SetTint(0x404040);
        model_LoadAllTextures();
        houseDef.type = ITEM_BUILDING;
        houseDef.poseDraw = drawRigid;
        soldierDef.type = ITEM_PERSON;
        soldierDef.poseDraw = drawRigid;
        sky_WaterLevel = 0;
        plat_SRand(7);
        shadow_ResetCasters();
        shadow_CreateZTexture();
        shadow_PostResetCB();
        shadow_CreateTargets();
        scar_Init();
        scar_LoadTextures();
        scar_PostResetCB();
        ghw_SetDeviceCallbacks(gfx_OnDeviceLost, gfx_OnDeviceRestored);
        houseObject = place(dcb_Pools.pool[2], 0, house, &houseDef, 500.0f, 506.0f, 0.0f);
        const float spots[3][3] = {{494.0f, 499.0f, 30.0f}, {497.5f, 497.0f, 75.0f}, {501.0f, 498.5f, 160.0f}};
        for (int32_t i = 0; i < 3; ++i) {
            soldiers[i] = place(dcb_Pools.pool[0], i, soldier, &soldierDef, spots[i][0], spots[i][1], spots[i][2]);
            soldiers[i]->shadow = shadow_AddCaster(soldiers[i], SHADOW_KIND_MODEL);
        }
        dcb_Pools.count[2] = 1;
        dcb_Pools.count[0] = 3;
    }
    void TearDown() override
    {
        ghw_SetDeviceCallbacks(nullptr, nullptr);
        gfx_OnDeviceLost(); // what the reset made again goes, as at mission end
        scar_Clear();
        scar_PreResetCB();
        shadow_FreeTargets();
        shadow_PreResetCB();
        shadow_ResetCasters();
        light_Shutdown();
        model_FreeAllTextures();
        model_Shutdown();
        gsys_FreeEnvMaps();
        gsys_ClearTranslucent();
        dcb_FreePools();
        TerrainScene::TearDown();
    }
    static ModelRecord* load(const char* name) { return scartest::loadBound(name); }
    static dcb* place(dcb* pool, int32_t slot, ModelRecord* m, ItemDef* def, float x, float y, float headingDeg)
    {
        dcb* o = &pool[slot];
        *o = dcb{};
        o->item = 1;
        o->itemDef = def;
        o->model = m;
        o->radius = m->header.radius;
        const Fixed16 gx = Fixed16(x * U), gy = Fixed16(y * U);
        o->pos.pos = {gx, gy, polytrn_GetHeightPoint(gx, gy)};
        o->pos.ang[0] = BinAngle(std::llround(headingDeg / 360.0 * kTurn) & 0xFFFFFFFFll);
        dcb_BuildMatrix(&o->matrix, o);
        return o;
    }
    ViewRecord viewFrom(float ex, float ey, float ez, float ax, float ay, float az)
    {
        return terraintest::gameView(W, H, ex, ey, ez, ax, ay, az);
    }
    void follow()
    {
        for (dcb* s : soldiers)
            shadow_UpdateCaster(s->shadow, s);
    }
    // Five frames, as the game draws them, and the last one's picture: each
    // shadow texture is drawn again every fourth frame, so every caster's has
    // been drawn once more after the first frame, whichever frame the count is at.
    std::vector<uint32_t> frames(ViewRecord& view)
    {
        std::vector<uint32_t> px;
        for (int32_t i = 0; i < 5; ++i)
            px = frame(view);
        return px;
    }
    // One frame: the shadow textures first, then the terrain with its
    // shadows, the models with their marks, the flat marks.
    std::vector<uint32_t> frame(ViewRecord& view)
    {
        render_MainView = view;
        follow();
        shadow_SortCasters();
        scar_MarkDirty();
        shadow_RenderTargets(1);
        TerrainView t = terraintest::terrainOf(view);
        gsys_SetViewport(0, 0, uint32_t(W), uint32_t(H));
        gsys_SetViewMatrix(&view.d3dView, 70.0f);
        polytrn_BuildView(&t);
        polytrn_BuildView(&t);
        dev.begin(terraintest::kSky);
        gsys_ResetFogPreset();     // as the game's frame does after beginning the scene
        gsys_ResetMaterialState(); // and its sky pass before the terrain
        light_SetD3DLights();
        polytrn_Draw(&t);
        shadow_ProjectOnTerrain();
        gsys_SetViewMatrix(&view.d3dView, 70.0f);
        render_SetLights();
        for (dcb* o : {houseObject, soldiers[0], soldiers[1], soldiers[2]}) {
            const GameVector mn{o->pos.pos.x - o->radius, o->pos.pos.y - o->radius, o->pos.pos.z - o->radius};
            const GameVector mx{o->pos.pos.x + o->radius, o->pos.pos.y + o->radius, o->pos.pos.z + o->radius};
            light_SelectForBox(&mn, &mx);
            drawRigid(o->model->header.parts[0], 0, o, 0);
            scar_DrawObjectDecals(o, 0);
        }
        gsys_FlushTranslucent();
        scar_CollectVisible(&view);
        scar_Render();
        gsys_FlushTranslucent();
        light_DisableD3DLights();
        dev.end();
        return dev.pixels();
    }
    // The device lost and reset as a frame finds it; the next frame starts again.
    void loseDevice()
    {
        GpuDevice* d = ghw_GetDevice();
        d->SimulateLoss();
        EXPECT_NE(Ghw.RecoverDevice(), 0);
        d->SimulateRegain();
        EXPECT_NE(Ghw.RecoverDevice(), 0);
        EXPECT_EQ(Ghw.RecoverDevice(), 0) << "the reset went through";
    }
    void expectPicture(const std::vector<uint32_t>& px, const std::string& stem)
    {
        const std::string name = stem + "_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
        EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, px, W, H));
    }
    ModelRecord* house = nullptr;
    ModelRecord* soldier = nullptr;
    ItemDef houseDef{}, soldierDef{};
    dcb* houseObject = nullptr;
    dcb* soldiers[3] = {};
};

TEST_P(MarkScenes, soldiers_cast_their_shadows_under_the_sun_and_again_after_a_device_loss)
{
    ViewRecord v = viewFrom(486.0f, 484.0f, 9.0f, 499.0f, 499.0f, 0.0f);
    const std::vector<uint32_t> px = frames(v);
    for (dcb* s : soldiers)
        EXPECT_EQ(shadow_GetCaster(s->shadow & 0x7FFF)->light, 0u);
    expectPicture(px, "shadows_sun");
    loseDevice();
    expectPicture(frames(v), "shadows_sun");
}

TEST_P(MarkScenes, a_dynamic_light_throws_the_soldiers_shadows_away_from_it)
{
    const GameVector at{Fixed16(497.5 * U), Fixed16(499.5 * U), soldiers[1]->pos.pos.z + Fixed16(2.2 * U)};
    const LightHandle l = light_Create(&at, 9 * U, 0xFFD8A0, 1, -1);
    ASSERT_NE(l, 0u);
    ViewRecord v = viewFrom(486.0f, 484.0f, 9.0f, 499.0f, 499.0f, 0.0f);
    const std::vector<uint32_t> px = frames(v);
    EXPECT_EQ(shadow_GetCaster(soldiers[1]->shadow & 0x7FFF)->light, l);
    expectPicture(px, "shadows_light");
    loseDevice();
    expectPicture(frames(v), "shadows_light");
}

TEST_P(MarkScenes, rounds_scar_the_house_and_break_its_pane)
{
    // The front wall faces game -x; the pane's point lies 3.06 units out on that side.
    const CollisionPart* cp = house->header.collision;
    RoundRay hit{};
    for (int32_t f = 0; f < cp->nodes[0].polygons.count; ++f) {
        const CollisionPolygon& p = cp->polygons[cp->nodes[0].polygons.first + f];
        if (cp->normals[cp->nodes[0].normals.first + p.normal].v[0] == -16384) {
            hit.hit = 1;
            hit.hitFace = uint32_t(f);
            break;
        }
    }
    ASSERT_EQ(hit.hit, 1u);
    const GameVector pane{Fixed16((500 - 3.06) * U), 506 * U, houseObject->pos.pos.z + 2 * U};
    scar_ApplyHit(houseObject, &hit, pane.x, pane.y + Fixed16(0.3 * U), pane.z - Fixed16(0.2 * U), 1);
    ASSERT_NE(scar_ObjectDecals(houseObject), nullptr) << "the pane broke";
    for (int32_t i = 0; i < 6; ++i) // small scorches beside the window
        scar_ApplyHit(houseObject, &hit, pane.x, pane.y + Fixed16((1.8 + 0.25 * i) * U),
                      pane.z + Fixed16((0.6 - 0.3 * i) * U), 17);
    scar_ApplyHit(houseObject, &hit, pane.x, pane.y - Fixed16(2.6 * U), pane.z - Fixed16(0.6 * U), 2); // a big scar
    EXPECT_EQ(scar_ObjectDecals(houseObject)->count, 2);
    ViewRecord v = viewFrom(491.0f, 504.0f, 2.5f, 497.0f, 506.0f, 2.0f);
    const std::vector<uint32_t> px = frames(v);
    EXPECT_GE(scar_VisibleCount(), 4) << "the scorches beside the window are in view";
    expectPicture(px, "scars_glass");
    loseDevice();
    expectPicture(frames(v), "scars_glass");
}

INSTANTIATE_TEST_SUITE_P(Sizes, MarkScenes, ::testing::Values(screentest::ScreenSize{640, 480}), screentest::sizeName);

} // namespace

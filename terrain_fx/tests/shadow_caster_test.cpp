// Shadow casters: registration and its limit, the grid detail of texture
// shadows, the ranking that hands out the 32 grid slots and the 12 shadow
// textures, and the light a caster's shadow comes from with the march of its
// shadow to the ground.
#include "terrain_fx/marks/shadow.h"

#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "mission/session/game_objects.h"
#include "render/gsys/gsys.h"
#include "render/gsys/light.h"
#include "render/world/render.h"
#include "terrain_fx/shadows/shadow.h"
#include "terrain_fx/terrain/polytrn.h"
#include "testsupport/screen.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr Fixed16 U = 65536;

class Casters : public ::testing::Test {
protected:
    void SetUp() override
    {
        math_InitSinTable(); // the sun's direction comes from the sine table
        polytrn_Free();      // no terrain: the ground lies at height 0 everywhere
        render_MainView.pos = GameVector{0, 0, 0};
        shadow_ResetCasters();
        objects.assign(300, dcb{});
        for (dcb& o : objects)
            o.radius = U;
    }
    void TearDown() override { shadow_ResetCasters(); }
    // A person's caster at (x, y) units from the camera, followed once.
    uint16_t person(int32_t i, float x, float y)
    {
        dcb& o = objects[size_t(i)];
        o.pos.pos = {Fixed16(x * U), Fixed16(y * U), 0};
        o.shadow = shadow_AddCaster(&o, SHADOW_KIND_MODEL);
        shadow_UpdateCaster(o.shadow, &o);
        return o.shadow;
    }
    std::vector<dcb> objects;
};

TEST_F(Casters, the_257th_registration_fails_even_after_removals)
{
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_EQ(shadow_AddCaster(&objects[size_t(i)], SHADOW_KIND_MODEL), uint16_t(0x8000 | i));
    objects[3].shadow = 0x8003;
    shadow_RemoveCaster(&objects[3]);
    EXPECT_EQ(shadow_GetCaster(3)->object, nullptr);
    EXPECT_EQ(objects[3].shadow, 0x8003) << "the object's field is the caller's";
    EXPECT_EQ(shadow_CasterCount(), 256);
    EXPECT_EQ(shadow_AddCaster(&objects[256], SHADOW_KIND_MODEL), 0);
    shadow_ResetCasters();
    EXPECT_EQ(shadow_AddCaster(&objects[256], SHADOW_KIND_MODEL), 0x8000);
}

struct DetailCase {
    float sizeX, sizeY;
    int32_t kind, detail;
};
class CasterDetail : public Casters, public ::testing::WithParamInterface<DetailCase> {};

TEST_P(CasterDetail, grid_detail_follows_the_item_shadow_size)
{
    ItemDef item{};
    item.shadow[0] = GetParam().sizeX;
    item.shadow[1] = GetParam().sizeY;
    objects[0].itemDef = &item;
    const uint16_t h = shadow_AddCaster(&objects[0], GetParam().kind);
    const ShadowCaster* c = shadow_GetCaster(h & 0x7FFF);
    EXPECT_EQ(c->detail, GetParam().detail);
    EXPECT_EQ(c->side, GetParam().detail + 1);
    EXPECT_EQ(c->texture, -1);
    EXPECT_EQ(c->lastOriginX, -1);
}

INSTANTIATE_TEST_SUITE_P(Table, CasterDetail,
                         ::testing::Values(DetailCase{0.5f, 0.4f, SHADOW_KIND_TEXTURE, 7},
                                           DetailCase{30.0f, 10.0f, SHADOW_KIND_TEXTURE, 20},
                                           DetailCase{3.9f, 12.9f, SHADOW_KIND_TEXTURE, 19},
                                           DetailCase{-9.0f, -8.0f, SHADOW_KIND_TEXTURE, 2},
                                           DetailCase{1e30f, 0.0f, SHADOW_KIND_TEXTURE, 20},
                                           DetailCase{30.0f, 10.0f, SHADOW_KIND_MODEL, 8}));

TEST_F(Casters, the_nearest_32_hold_grid_slots_and_a_caster_falling_to_33rd_frees_its_own)
{
    // Caster i stands 10 + i units away: ranking order is table order.
    for (int32_t i = 0; i < 40; ++i)
        person(i, 10.0f + float(i), 0.0f);
    shadow_SortCasters();
    for (int32_t i = 0; i < 40; ++i) {
        const ShadowCaster* c = shadow_GetCaster(i);
        EXPECT_EQ(c->hasSlot, i < 32 ? 1 : 0) << i;
        if (i < 32) {
            EXPECT_EQ(c->slot, i);
            EXPECT_EQ(c->vertexBase, i * 441);
        }
    }
    // The 5th moves behind the 33rd: it gives up slot 4, which the new 32nd takes.
    objects[4].pos.pos.x = Fixed16(42.5f * U);
    shadow_UpdateCaster(objects[4].shadow, &objects[4]);
    shadow_SortCasters();
    EXPECT_EQ(shadow_GetCaster(4)->hasSlot, 0);
    EXPECT_EQ(shadow_GetCaster(4)->lastOriginX, -1);
    EXPECT_EQ(shadow_GetCaster(32)->hasSlot, 1);
    EXPECT_EQ(shadow_GetCaster(32)->slot, 4);
    EXPECT_EQ(shadow_GetCaster(31)->slot, 31) << "a caster that keeps its rank keeps its slot";
}

TEST_F(Casters, the_12_nearest_model_shadows_hold_textures_in_distance_order)
{
    // Table order is the reverse of distance order.
    for (int32_t i = 0; i < 15; ++i)
        person(i, 100.0f - 5.0f * float(i), 3.0f);
    shadow_SortCasters();
    for (int32_t i = 0; i < 15; ++i) {
        const ShadowCaster* c = shadow_GetCaster(i);
        const int32_t rank = 14 - i;
        EXPECT_EQ(c->texture, rank < 12 ? rank : -1) << i;
        EXPECT_EQ(c->active, rank < 12 ? 1 : 0) << i;
        EXPECT_EQ(c->textureChanged, rank < 12 ? 1 : 0) << i;
    }
    shadow_SortCasters();
    for (int32_t i = 3; i < 15; ++i)
        EXPECT_EQ(shadow_GetCaster(i)->textureChanged, 0) << "kept rank, kept texture: " << i;
}

TEST_F(Casters, gone_or_inactive_casters_rank_last_and_equal_distances_keep_table_order)
{
    for (int32_t i = 0; i < 34; ++i)
        person(i, 50.0f, 0.0f);
    objects[0].flags |= DCB_INACTIVE;
    shadow_RemoveCaster(&objects[1]);
    shadow_SortCasters();
    EXPECT_EQ(shadow_GetCaster(0)->hasSlot, 0);
    EXPECT_EQ(shadow_GetCaster(1)->hasSlot, 0);
    // The others all stand 50 units away: slots go out in table order.
    for (int32_t i = 2; i < 34; ++i)
        EXPECT_EQ(shadow_GetCaster(i)->slot, i - 2) << i;
    // Of equals, the first 12 in table order get the textures.
    EXPECT_EQ(shadow_GetCaster(2)->texture, 0);
    EXPECT_EQ(shadow_GetCaster(13)->texture, 11);
    EXPECT_EQ(shadow_GetCaster(14)->texture, -1);
}

TEST_F(Casters, the_sun_casts_when_no_light_is_near_and_the_shadow_falls_along_it)
{
    person(0, 10.0f, 20.0f);
    objects[0].pos.pos.z = 2 * U;
    shadow_SortCasters(); // takes a slot: from now on the light and the ground are followed
    shadow_UpdateCaster(objects[0].shadow, &objects[0]);
    const ShadowCaster* c = shadow_GetCaster(0);
    float sun[3];
    gsys_GetSunDirF(sun);
    const float len = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(c->lightDir[i], -sun[i] / len, 1e-5f);
    EXPECT_EQ(c->light, 0u);
    // One unit across a step, (down / across) units down: the 2 units of height
    // take ceil(2 / drop) steps toward the light's horizontal direction.
    const float h = std::sqrt(sun[0] * sun[0] + sun[2] * sun[2]);
    const float drop = sun[1] / h; // the light comes from above: the negated y is negative
    const int steps = int(std::ceil(2.0f / drop - 1e-6f));
    const float gx = 10.0f + float(steps) * (-sun[2] / h), gy = 20.0f + float(steps) * (sun[0] / h);
    EXPECT_NEAR(float(c->groundX) / U, gx, 0.01f * float(steps));
    EXPECT_NEAR(float(c->groundY) / U, gy, 0.01f * float(steps));
}

// With a device, for the dynamic lights.
class LitCasters : public Casters {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dev.start(64, 64)) << "no graphics device";
        gsys_Init(1000.0f);
        light_Init();
        Casters::SetUp();
    }
    void TearDown() override
    {
        Casters::TearDown();
        light_Shutdown();
        dev.stop();
    }
    // A caster 3 units above the ground at (100, 100) with a slot, and a white light of radius 10.
    const ShadowCaster* underLight(float dx, float dy, float dz, uint32_t colour = 0xFFFFFF)
    {
        objects[0].pos.pos = {100 * U, 100 * U, 3 * U};
        objects[0].shadow = shadow_AddCaster(&objects[0], SHADOW_KIND_MODEL);
        shadow_UpdateCaster(objects[0].shadow, &objects[0]);
        shadow_SortCasters();
        const GameVector p{Fixed16((100 + dx) * U), Fixed16((100 + dy) * U), Fixed16((3 + dz) * U)};
        light = light_Create(&p, 10 * U, colour, 1, -1);
        EXPECT_NE(light, 0u);
        shadow_UpdateCaster(objects[0].shadow, &objects[0]);
        return shadow_GetCaster(0);
    }
    screentest::Device dev;
    LightHandle light = 0;
};

TEST_F(LitCasters, a_level_light_steps_half_a_unit_down_per_unit_across)
{
    // The light 2 units toward -x, level with the object: the shadow runs toward +x.
    const ShadowCaster* c = underLight(-2.0f, 0.0f, 0.0f);
    EXPECT_EQ(c->light, light);
    EXPECT_NEAR(c->lightDir[2], 1.0f, 1e-5f); // drawing z is game x
    // 3 units of height at 0.5 a step: 6 steps of one unit.
    EXPECT_EQ(c->groundX, 106 * U);
    EXPECT_EQ(c->groundY, 100 * U);
}

TEST_F(LitCasters, a_light_straight_above_puts_the_shadow_under_the_object)
{
    const ShadowCaster* c = underLight(0.0f, 0.0f, 2.0f);
    EXPECT_EQ(c->light, light);
    EXPECT_EQ(c->groundX, 100 * U);
    EXPECT_EQ(c->groundY, 100 * U);
}

TEST_F(LitCasters, a_nearly_level_light_marches_at_most_256_units)
{
    // Down by 1/65536 of a unit a step: the march would take 3 x 65536 steps.
    const ShadowCaster* c = underLight(-5.0f, 0.0f, 0.0001f);
    EXPECT_EQ(c->light, light);
    EXPECT_EQ(c->groundX, (100 + SHADOW_MAX_MARCH) * U);
}

TEST_F(LitCasters, a_dim_light_leaves_the_sun)
{
    // Strength (0.3 + 0.6 + 0.1) x 16/256 / (1 + 15 / 100 x 4) = 0.039, below 0.1.
    const ShadowCaster* c = underLight(-2.0f, 0.0f, 0.0f, 0x101010);
    EXPECT_EQ(c->light, 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(c->lightDir[i], shadow_SunDirection()[i]);
}

TEST_F(LitCasters, inside_a_building_area_flagged_dim_the_same_dim_light_throws_the_shadow)
{
    // Zone 5 of building 0, cell 2, flagged 0x10; the object stands in it.
    game_ZoneFlags[5] = 0x10;
    objects[0].contact[1] = (0u << 20) | (2u << 12) | 5u;
    const ShadowCaster* c = underLight(-2.0f, 0.0f, 0.0f, 0x101010);
    EXPECT_EQ(c->light, light);
    EXPECT_NEAR(c->lightDir[2], 1.0f, 1e-5f);
    // The same area without the flag: the sun again.
    game_ZoneFlags[5] = 0x04;
    shadow_UpdateCaster(objects[0].shadow, &objects[0]);
    EXPECT_EQ(c->light, 0u);
    game_ZoneFlags[5] = 0;
}

} // namespace

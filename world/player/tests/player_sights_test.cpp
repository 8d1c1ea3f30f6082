// The current weapon's sight overlays on the 1024 x 768 virtual screen, drawn
// on a 640 x 480 screen: where each lands, with the sight scale step.
#include "foundation/math/fixmath.h"
#include "glib2/resources/material.h"
#include "render/draw2d/draw2d.h"
#include "testsupport/mission.h"
#include "testsupport/screen.h"
#include "world/objects/obj.h"
#include "world/player/person_input.h"
#include "world/player/player.h"
#include "world/weapons/weapon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

class Sights : public worldtest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        ASSERT_TRUE(dev.start(640, 480)) << "no graphics device";
        draw2d_Screen = ScreenRect{640, 480, 0, 0, 0, 0};
        draw2d_FullViewport(&draw2d_Screen);
        player_State = PlayerState{};
        player_State.localPlayer = 1;
        body = make(4999, 0, 0, 0);
        ASSERT_NE(body, nullptr);
        obj_Player = body;
        std::vector<uint32_t> white(16, 0xFFFFFFFFu);
        texture = Ghw.CreateTextureFromPixels("sight", white.data(), 4, 4, 0, 0);
        ASSERT_NE(texture, nullptr);
        material = ghw_CreateMaterial(texture, 0x632); // added over the frame, as a sight marked "add"
        ASSERT_NE(material, nullptr);
        weapon.def = &def;
        body->weapon = &weapon;
    }
    void TearDown() override
    {
        body->weapon = nullptr;
        player_State = PlayerState{};
        player_State.localPlayer = 1;
        dev.stop();
        World::TearDown();
    }
    // The lit box of the back buffer: left, top, right, bottom (-1 when nothing is lit).
    std::array<int32_t, 4> litBox()
    {
        dev.begin(0xFF000000u);
        player_DrawSights();
        dev.end();
        const std::vector<uint32_t> px = dev.pixels();
        std::array<int32_t, 4> box{-1, -1, -1, -1};
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                if ((px[size_t(y) * 640 + x] & 0xFF) > 0x40) {
                    if (box[0] < 0 || x < box[0])
                        box[0] = x;
                    if (box[1] < 0)
                        box[1] = y;
                    box[2] = std::max(box[2], x);
                    box[3] = y;
                }
        return box;
    }
    screentest::Device dev;
    dcb* body = nullptr;
    WeaponDef def{};
    WeaponState weapon{};
    GTexture* texture = nullptr;
    GMaterial* material = nullptr;
};

TEST_F(Sights, a_sight_covers_its_virtual_rectangle_scaled_by_the_step)
{
    def.sightCount = 1;
    def.sights[0] = WeaponSight{texture, material, 256, 192, 768, 576, 0};
    // 256..768 x 192..576 of 1024 x 768 is 160..480 x 120..360 on 640 x 480.
    const std::array<int32_t, 4> plain = litBox();
    EXPECT_NEAR(plain[0], 160, 1);
    EXPECT_NEAR(plain[1], 120, 1);
    EXPECT_NEAR(plain[2], 479, 1);
    EXPECT_NEAR(plain[3], 359, 1);

    // With the scale flag: half sizes (step + 2) x 512 >> 3 and (step + 2) x 384 >> 3 about (512, 384).
    def.sights[0].scale = 1;
    struct Case {
        int32_t step;
        int32_t x1, y1, x2, y2; // on the 640 x 480 screen
    } cases[] = {
        {2, 160, 120, 480, 360}, // 256 x 192 either side: the size kept
        {1, 200, 150, 440, 330}, // 192 x 144: three quarters
        {0, 240, 180, 400, 300}, // 128 x 96: half
    };
    for (const Case& c : cases) {
        player_State.sightStep = c.step;
        const std::array<int32_t, 4> b = litBox();
        EXPECT_NEAR(b[0], c.x1, 1) << c.step;
        EXPECT_NEAR(b[1], c.y1, 1) << c.step;
        EXPECT_NEAR(b[2], c.x2 - 1, 1) << c.step;
        EXPECT_NEAR(b[3], c.y2 - 1, 1) << c.step;
    }
}

TEST_F(Sights, a_sight_without_a_material_and_a_weapon_without_sights_draw_nothing)
{
    def.sightCount = 1;
    def.sights[0] = WeaponSight{nullptr, nullptr, 0, 0, 1024, 768, 0};
    EXPECT_EQ(litBox()[0], -1);
    def.sightCount = 0;
    def.sights[0].material = material;
    EXPECT_EQ(litBox()[0], -1);
}

} // namespace

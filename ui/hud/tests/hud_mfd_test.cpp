// The cockpit display quads from the named points of the player's model: the
// points turned into Direct3D axes, a missing point at the origin, the colours
// and texture corners of each display.
#include "render/models/tests/model_fixture.h"
#include "ui/hud/hud.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"

#include <string>

namespace {

constexpr int32_t U = 65536;

class CockpitDisplays : public modeltest::Models {
protected:
    void SetUp() override
    {
        Models::SetUp();
        Dk3diModel m = modeltest::plainModel(3);
        for (int d = 1; d <= 4; ++d)
            for (int k = 1; k <= 4; ++k) {
                if (d == 2 && k == 3)
                    continue; // this corner's point is missing
                Dk3diPoint p;
                p.name = "MFD_" + std::to_string(d) + "_" + std::to_string(k);
                p.pos[0] = d * U;
                p.pos[1] = k * U;
                p.pos[2] = (d + k) * U / 2;
                m.points.push_back(p);
            }
        modeltest::writeModel("cockpit.3di", m);
        item.model = load("cockpit");
        ASSERT_NE(item.model, nullptr);
        heli.itemDef = &item;
    }
    void TearDown() override
    {
        obj_Player = nullptr;
        Models::TearDown();
    }
    ItemDef item{};
    dcb heli{};
};

TEST_F(CockpitDisplays, each_corner_takes_its_point_in_direct3d_axes)
{
    obj_Player = &heli;
    hud_InitMfd();
    // Game (x, y, z) is Direct3D (-y, z, x).
    const HudMfdVertex& v = hud_Mfd[0][1]; // display 1, corner 2: game (1, 2, 1.5)
    EXPECT_FLOAT_EQ(v.x, -2.0f);
    EXPECT_FLOAT_EQ(v.y, 1.5f);
    EXPECT_FLOAT_EQ(v.z, 1.0f);
    EXPECT_EQ(v.diffuse, 0xFF0F7F1Fu);
    EXPECT_EQ(v.specular, 0xFF000000u);
    EXPECT_FLOAT_EQ(v.u, 1.0f);
    EXPECT_FLOAT_EQ(v.v, 0.09375f);
    const HudMfdVertex& missing = hud_Mfd[1][2];
    EXPECT_EQ(missing.x, 0.0f);
    EXPECT_EQ(missing.y, 0.0f);
    EXPECT_EQ(missing.z, 0.0f);
    EXPECT_EQ(missing.diffuse, 0xFF7F7F7Fu);
    EXPECT_FLOAT_EQ(missing.u, 1.0f) << "corner 3";
    EXPECT_FLOAT_EQ(missing.v, 0.90625f);
    EXPECT_FLOAT_EQ(hud_Mfd[3][3].u, 0.0f) << "corner 4";
    EXPECT_FLOAT_EQ(hud_Mfd[3][3].x, -4.0f);
}

TEST_F(CockpitDisplays, without_a_player_or_its_model_the_quads_stay)
{
    obj_Player = &heli;
    hud_InitMfd();
    const float kept = hud_Mfd[2][0].x;
    ASSERT_NE(kept, 0.0f);
    obj_Player = nullptr;
    hud_InitMfd();
    EXPECT_EQ(hud_Mfd[2][0].x, kept);
    obj_Player = &heli;
    item.model = nullptr;
    hud_InitMfd();
    EXPECT_EQ(hud_Mfd[2][0].x, kept);
}

} // namespace

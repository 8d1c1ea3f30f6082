// A person holding its weapon: the sample soldier posed by its idle clip and
// drawn through its pose callback, the rifle's third-person model in its
// right hand. Read back by pixels at the rifle's place (worked out from the
// soldier's hand pivot, the grip offset and the rifle's boxes) and against a
// reference picture.
#include "render/world/tests/model_draw_fixture.h"
#include "world/anim/animmap.h"
#include "world/classes/pose.h"
#include "world/objects/dcb.h"
#include "world/objects/person_pose.h"
#include "world/weapons/weapon.h"

namespace {

using drawtest::lookAt;
using drawtest::ModelScene;

class HeldWeapon : public ModelScene {
protected:
    void SetUp() override
    {
        ModelScene::SetUp();
        if (HasFatalFailure())
            return;
        SampleSet anims;
        sample_Anim(anims);
        for (const SampleFile& f : anims)
            folder.write(f.name, f.bytes);
        animmap_Init();
        ASSERT_GE(animmap_Load("soldier1", SWA_DEF_SEED, nullptr), 0);
        startPath(drawtest::PATH_SHADERS, {"soldier1", "rifle01"});
        animmap_PrepareModel(models[0]);
        soldier = dcb{};
        soldier.model = models[0];
        animmap_AttachDcb(&soldier);
        ASSERT_NE(soldier.anim, nullptr);
        rifle = WeaponDef{};
        rifle.gfx3 = models[1];
        weapon = WeaponState{};
        weapon.def = &rifle;
        weapon.owner = &soldier;
        // From the soldier's right: its right hand and the rifle face the camera.
        D3DMATRIX view = lookAt(3.0f, 1.0f, 0.3f, 0.0f, 1.0f, 0.3f);
        gsys_SetViewMatrix(&view, 60.0f);
    }
    void TearDown() override
    {
        animmap_DetachDcb(&soldier);
        animmap_FreeAll();
        ModelScene::TearDown();
    }
    std::vector<uint32_t> render()
    {
        const RenderPart* mesh = models[0]->header.parts[0];
        const PoseProc drawIt = pose_ModelDraw(models[0], 0);
        EXPECT_NE(drawIt, nullptr);
        dev.begin(kSky);
        if (drawIt)
            drawIt(mesh, 0, &soldier, 0);
        dev.end();
        return dev.pixels();
    }
    bool shows(const std::vector<uint32_t>& px, float x, float y, float z) const
    {
        return screentest::channelDiff(pixelOf(px, x, y, z), kSky & 0xFFFFFF) > 24;
    }
    dcb soldier{};
    WeaponDef rifle{};
    WeaponState weapon{};
};

// The hand pivot (0.3, 0.95, 0) moved by the grip (0.05, -0.05, 0.051) puts
// the rifle's origin at (0.35, 0.9, 0.051): its receiver runs along +z from
// -0.1 to 0.4 there, its barrel on to 0.83.
TEST_P(HeldWeapon, the_rifle_lies_in_the_right_hand_only_while_held)
{
    std::vector<uint32_t> bare = render();
    EXPECT_TRUE(shows(bare, 0.0f, 1.3f, 0.0f)); // the body itself
    EXPECT_FALSE(shows(bare, 0.35f, 0.9f, 0.3f));
    soldier.weapon = &weapon;
    std::vector<uint32_t> held = render();
    EXPECT_TRUE(shows(held, 0.35f, 0.9f, 0.3f));   // the receiver
    EXPECT_TRUE(shows(held, 0.35f, 0.87f, -0.2f)); // the stock
    EXPECT_FALSE(shows(held, 0.35f, 0.9f, 1.0f));  // past the muzzle
    std::string name = "soldier_rifle_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, held, W, H));
}

TEST_P(HeldWeapon, a_dead_soldier_or_one_using_an_object_shows_no_weapon)
{
    soldier.weapon = &weapon;
    dcb jeep{};
    struct Case {
        const char* what;
        uint32_t flags;
        dcb* used;
    };
    for (const Case& c : {Case{"dead", DCB_DEAD, nullptr}, Case{"using", 0, &jeep}}) {
        SCOPED_TRACE(c.what);
        soldier.flags = c.flags;
        soldier.used = c.used;
        EXPECT_FALSE(shows(render(), 0.35f, 0.9f, 0.3f));
    }
}

TEST_P(HeldWeapon, a_model_without_the_weapon_hand_holds_nothing)
{
    // The rifle's own model has one node: it has no node 16 to carry a weapon.
    const RenderPart* mesh = models[1]->header.parts[0];
    D3DMATRIX nodes[POSE_MAX_PARTS];
    for (D3DMATRIX& n : nodes)
        math_MatrixIdentityF(&n);
    nodes[0].m[3][0] = 5.0f;
    EXPECT_FALSE(objclass_ReattachWeaponHand(nodes, mesh));
    EXPECT_EQ(nodes[0].m[3][0], 5.0f);
}

// The weapon point of the body: the grip (-0.025, -0.05, 0) of the hand's own
// space, the hand hanging at its pivot (0.3, 0.95, 0): Direct3D (0.275, 0.9, 0),
// game (0, -0.275, 0.9); the angles are the body's yaw and pitch.
TEST_P(HeldWeapon, the_weapon_point_of_the_body_is_its_hand_with_its_aim)
{
    struct Case {
        const char* what;
        BinAngle yaw, pitch;
    };
    for (const Case& c : {Case{"ahead", 0, 0}, Case{"aiming up", 0, 0x0E38E38Eu}, Case{"turned", 0x40000000u, 0}}) {
        SCOPED_TRACE(c.what);
        soldier.pos.ang[0] = soldier.prevPos.ang[0] = c.yaw;
        soldier.pos.ang[1] = c.pitch;
        Placement at{};
        GameMatrix m{};
        objclass_WeaponPointPlacement(&soldier, nullptr, &m, &at, 0);
        // The idle clip turns the arm by a degree or two: a hundredth of a unit off at most.
        const double k = 1.0 / 65536.0;
        // Aiming up bends the spine and the shoulders with it: only the angles are the aim's then.
        if (c.pitch == 0) {
            const double x = c.yaw ? 0.275 : 0.0, y = c.yaw ? 0.0 : -0.275;
            EXPECT_NEAR(at.pos.x * k, x, 0.03);
            EXPECT_NEAR(at.pos.y * k, y, 0.03);
            EXPECT_NEAR(at.pos.z * k, 0.9, 0.03);
        }
        EXPECT_NEAR(static_cast<int32_t>(at.ang[0] - c.yaw) * (180.0 / 2147483648.0), 0.0, 0.5);
        EXPECT_NEAR(static_cast<int32_t>(at.ang[1] - c.pitch) * (180.0 / 2147483648.0), 0.0, 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, HeldWeapon, ::testing::Values(screentest::kSizes[0]), screentest::sizeName);

} // namespace

// The scope view's on/off test and the view the frame chooses, over the player's
// flags, state word, view mode, gun view and weapon kind.
#include "foundation/text/config.h"
#include "terrain_fx/scope/scope.h"
#include "terrain_fx/sky/sky.h"
#include "testsupport/mission.h"
#include "world/objects/obj.h"
#include "world/player/camera.h"
#include "world/player/player.h"
#include "world/weapons/weapon.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks when the scope view is on and which view the frame picks, over tables of cases. The
// inputs are mostly globals: player, config, camera and water level. SetUp saves settings the
// tests change and gives the player's body a weapon owned by the fixture, so a test changes the
// weapon by writing def.flags, reached through body->weapon->def. TearDown puts the saved values
// back before the base class tears the world down.
class ScopeActive : public worldtest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        player_State = PlayerState{};
        player_State.localPlayer = 1;
        body = make(4999, 1, 1, 0);
        ASSERT_NE(body, nullptr);
        obj_Player = body;
        savedShowgun = config_Block.showgun;
        savedMode = camera_View.mode;
        savedWater = sky_Env.waterLevel;
        savedWeapon = body->weapon;
        weapon = WeaponState{};
        weapon.def = &def;
        body->weapon = &weapon;
    }
    void TearDown() override
    {
        // Goes through body and not obj_Player, which a test may have set to null. The old pointer
        // must come back because the test weapon is a member of this fixture and dies with it.
        body->weapon = savedWeapon;
        config_Block.showgun = savedShowgun;
        camera_View.mode = savedMode;
        sky_Env.waterLevel = savedWater;
        player_State = PlayerState{};
        player_State.localPlayer = 1;
        World::TearDown();
    }
    // The state word is four bytes at offset 4 of a byte array; memcpy writes it without asking
    // for alignment.
    void setStateWord(uint32_t w) { std::memcpy(body->bytes8 + 4, &w, 4); }

    dcb* body = nullptr;
    WeaponDef def{};
    WeaponState weapon{};
    WeaponState* savedWeapon = nullptr;
    int32_t savedShowgun = 0, savedMode = 0;
    Fixed16 savedWater = 0;
};

// Scoped and sighted weapons differ in two ways here: running and swimming under water turn the
// scoped view off but leave the sighted one on. The usual height of 0x140000 is 20 units, well
// above the water at 10, so rows that use it do not depend on the water.
TEST_F(ScopeActive, is_on_only_for_a_living_player_with_a_zoomed_scoped_or_sighted_weapon)
{
    enum Kind { NONE, SCOPED, SIGHTED };
    struct Case {
        const char* what;
        Kind kind;
        int32_t zoom;
        uint32_t flags;
        uint32_t state;
        int32_t showgun, mode;
        Fixed16 z; // against a water level of 10 units
        int32_t expected;
    } cases[] = {
        {"scoped and zoomed", SCOPED, 1, 0, 0, 1, CAMERA_FIRST, 0x140000, 1},
        {"sighted and zoomed", SIGHTED, 1, 0, 0, 1, CAMERA_FIRST, 0x140000, 1},
        {"scoped, not zoomed", SCOPED, 0, 0, 0, 1, CAMERA_FIRST, 0x140000, 0},
        {"a plain weapon zoomed", NONE, 1, 0, 0, 1, CAMERA_FIRST, 0x140000, 0},
        {"dead", SCOPED, 1, 4, 0, 1, CAMERA_FIRST, 0x140000, 0},
        {"flag 0x2000", SCOPED, 1, 0x2000, 0, 1, CAMERA_FIRST, 0x140000, 0},
        {"chase view with the gun view off", SCOPED, 1, 0, 0, 0, CAMERA_CHASE, 0x140000, 0},
        {"chase view with the gun view on", SCOPED, 1, 0, 0, 1, CAMERA_CHASE, 0x140000, 1},
        {"first person with the gun view off", SCOPED, 1, 0, 0, 0, CAMERA_FIRST, 0x140000, 1},
        {"scoped while walking", SCOPED, 1, 0, 0x80000, 1, CAMERA_FIRST, 0x140000, 0},
        {"scoped while running", SCOPED, 1, 0, 0x100000, 1, CAMERA_FIRST, 0x140000, 0},
        {"sighted while running", SIGHTED, 1, 0, 0x100000, 1, CAMERA_FIRST, 0x140000, 1},
        // 10 - 0.45 units = 0x9_8CCD: just below it is under water, at it is not.
        {"scoped, swimming under water", SCOPED, 1, 0x20000, 0, 1, CAMERA_FIRST, 0x98CCC, 0},
        {"scoped, swimming at the limit", SCOPED, 1, 0x20000, 0, 1, CAMERA_FIRST, 0x98CCD, 1},
        {"scoped, deep without the swim flag", SCOPED, 1, 0, 0, 1, CAMERA_FIRST, 0, 1},
        {"sighted, swimming under water", SIGHTED, 1, 0x20000, 0, 1, CAMERA_FIRST, 0, 1},
    };
    sky_Env.waterLevel = 0xA0000;
    for (const Case& c : cases) {
        def.flags = c.kind == SCOPED ? uint32_t(WPN_SCOPED) : c.kind == SIGHTED ? uint32_t(WPN_SIGHTED) : 0u;
        player_State.zoom = c.zoom;
        // Clears the three bits the cases use before setting this row's, so nothing carries over
        // from the row before, while the body's other flags stay as they were.
        body->flags = (body->flags & ~(4u | 0x2000u | 0x20000u)) | c.flags;
        setStateWord(c.state);
        config_Block.showgun = c.showgun;
        camera_View.mode = c.mode;
        body->pos.pos.z = c.z;
        EXPECT_EQ(scope_IsActive(), c.expected) << c.what;
    }
}

// The weapon is scoped and zoomed, so the missing player is what must turn both answers off.
TEST_F(ScopeActive, is_off_without_a_player)
{
    def.flags = WPN_SCOPED;
    player_State.zoom = 1;
    obj_Player = nullptr;
    EXPECT_EQ(scope_IsActive(), 0);
    EXPECT_EQ(scope_FrameCase(), SCOPE_FRAME_NONE);
}

// Night vision counts in first person alone: in the chase view it is ignored, and a scoped weapon
// falls back to its day view A. In first person it turns the day results for unzoomed, scoped and
// sighted, which are NONE, A and NONE, into B, C and D.
TEST_F(ScopeActive, the_frame_picks_the_view_by_night_vision_and_weapon_kind)
{
    struct Case {
        const char* what;
        uint32_t weaponFlags;
        int32_t zoom, night, mode;
        int32_t expected;
    } cases[] = {
        {"scoped by day", WPN_SCOPED, 1, 0, CAMERA_FIRST, SCOPE_FRAME_A},
        {"sighted by day draws the normal world", WPN_SIGHTED, 1, 0, CAMERA_FIRST, SCOPE_FRAME_NONE},
        {"nothing zoomed by day", WPN_SCOPED, 0, 0, CAMERA_FIRST, SCOPE_FRAME_NONE},
        {"night, nothing zoomed", 0, 0, 1, CAMERA_FIRST, SCOPE_FRAME_B},
        {"night, scoped", WPN_SCOPED, 1, 1, CAMERA_FIRST, SCOPE_FRAME_C},
        {"night, sighted", WPN_SIGHTED, 1, 1, CAMERA_FIRST, SCOPE_FRAME_D},
        {"night vision in the chase view is off", 0, 0, 1, CAMERA_CHASE, SCOPE_FRAME_NONE},
        {"night vision in the chase view, scoped", WPN_SCOPED, 1, 1, CAMERA_CHASE, SCOPE_FRAME_A},
    };
    // With the gun view on, the chase view does not switch the scope off, so the last row shows
    // the effect of night vision alone.
    config_Block.showgun = 1;
    for (const Case& c : cases) {
        def.flags = c.weaponFlags;
        player_State.zoom = c.zoom;
        player_State.nightVision = c.night;
        camera_View.mode = c.mode;
        EXPECT_EQ(scope_FrameCase(), c.expected) << c.what;
    }
}

} // namespace

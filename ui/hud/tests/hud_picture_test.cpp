// The HUD of the sample game drawn on a real device at both screen sizes: the
// sample set's layout, pictures, fonts and texts, a soldier carrying the
// sample rifle, at declutter levels 0, 1 and 2 against reference pictures; the
// quit prompt's box and text; and the pictures released at the mission's end.
#include "ai/heli/heli.h"
#include "foundation/files/file.h"
#include "foundation/files/pff.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/gamerun.h"
#include "foundation/platform/sysblock.h"
#include "foundation/text/config.h"
#include "foundation/text/text.h"
#include "glib2/resources/gimage.h"
#include "mission/session/game.h"
#include "mission/session/game_frame.h"
#include "mission/session/game_loading.h"
#include "mission/session/game_start.h"
#include "net/client.h"
#include "net/netgame.h"
#include "render/draw2d/draw2d.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/uibox.h"
#include "render/models/model.h"
#include "render/world/render.h"
#include "testsupport/screen.h"
#include "tools/datakit/sample.h"
#include "ui/hud/hud.h"
#include "ui/hud/hud_internal.h"
#include "ui/hud/hudtrack.h"
#include "ui/hud/overlay.h"
#include "ui/hud/tests/hud_view.h"
#include "ui/input/msg.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/player/camera.h"
#include "world/player/player.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/weapon.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Brings up the sample game's data, device and HUD for a test, draws frames over one flat ground
// colour and checks single pixels, counts of changed pixels or whole reference pictures. Positions
// are given on the virtual screen and draw2d_ScaleXY turns them into pixels, so one set of numbers
// serves each screen size. The derived fixtures add their own state on top of the base set-up and
// take it away before the base tear-down. Much of that state is global, so whatever a test changes
// beyond what the tear-downs reset, it has to put back itself.
constexpr uint32_t kGround = 0xFF405060u; // stands in for the world behind the HUD

class SampleHud : public screentest::ScreenTest {
protected:
    // The order matters: the data is built, and the heap and the archive are ready, before
    // anything is loaded; the device is up before fonts and pictures are made; the soldier comes
    // last, since he is looked up among the loaded items and weapons. A failed ASSERT leaves this
    // method early, with the rest not set up.
    void SetUp() override
    {
        ASSERT_EQ(sample_Build(folder.path.string()), 0);
        sys_Block.mainHeapSize = MEM_MAIN_HEAP_SIZE;
        ASSERT_EQ(mem_Init(), 0);
        mem_InitAux1();
        mem_InitAux2();
        file_Init();
        ASSERT_EQ(pff_OpenArchives("demores.pff", nullptr, ""), 0);
        config_SetDefaults();
        game_TextTable = text_LoadTable("gametext.bin", TEXT_ID_STARTUP);
        ASSERT_EQ(items_Load("items.def", def_GetSeed()), 1);
        ASSERT_EQ(dcb_AllocPools(), 0);
        ScreenTest::SetUp();
        // The last two numbers are the last pixel, not the size, hence W - 1 and H - 1. The tests
        // scale their virtual points through this same rectangle.
        draw2d_Screen = ScreenRect{W, H, 0, 0, W - 1, H - 1};
        game_LoadFonts(W);
        uibox_Build(uibox_Add("stdbox"), "border.tga", "boxtile.tga", "monogram.tga");
        std::memcpy(game_HudPalette, kPalette, sizeof kPalette);
        // Entry 2 of kPalette is pure green, which is why the tests look for green wherever the
        // HUD colour is meant.
        config_Block.hud_color_index = 2;
        config_Block.showgun = 3;
        game_StartSettings = GameStartSettings{};
        game_StartSettings.gameType = 1;
        game_StartSettings.updateNumber = 1000;
        game_ResetGauges(); // the 3D HUD's health and mana channels read them
        hud_Enabled = 3;
        hud_Init();
        hud_CreateTargets();
        ammodef_Load("ammo.def");
        weapon_ClearDefs();
        weapon_LoadDefs("weapon.def");
        hud_LoadTextures();
        model_CreateVBs(); // the 3D HUD's models, as the mission start makes them
        // The world's camera, looking ahead from the origin, as the frame leaves it for the HUD.
        gsys_SetViewport(0, 0, static_cast<uint32_t>(W), static_cast<uint32_t>(H));
        D3DMATRIX eye{};
        eye.m[0][0] = eye.m[1][1] = eye.m[2][2] = eye.m[3][3] = 1.0f;
        gsys_SetViewMatrix(&eye, 70.0f);
        setUpView();
        setUpSoldier();
    }
    // Runs even when SetUp stopped half way. The player pointer goes first, as it leads into the
    // object pool; definitions, pictures and models are released while the device is still up, and
    // the pools, items and archive follow after it.
    void TearDown() override
    {
        obj_Player = nullptr;
        weapon_ClearDefs();
        ammodef_Free();
        hud_FreeTextures();
        hud_DestroyTargets();
        hud_ResetState();
        model_Shutdown(); // the model cache lives on the heap the next set-up renews
        uibox_FreeAll();
        game_FreeFonts();
        ScreenTest::TearDown();
        dcb_FreePools();
        items_Free();
        // The table is still null when SetUp failed before loading it.
        if (game_TextTable)
            mem_FreeMem(game_TextTable);
        game_TextTable = nullptr;
        pff_CloseArchives();
        // Leaves the global device record all zero, so a later test without a device does not find
        // this one's.
        std::memset(&Ghw, 0, sizeof Ghw);
        player_State = PlayerState{};
        overlay_Pages = OverlayPages{};
    }
    void setUpView() { hudtest_CentredView(W, H); }
    void setUpSoldier()
    {
        // The first slot of the first pool is cleared before use, so nothing of an earlier object
        // remains in the soldier.
        dcb& p = dcb_Pools.pool[0][0];
        p = dcb{};
        p.item = static_cast<uint32_t>(items_FindById(kSoldierId));
        p.itemDef = items_Get(static_cast<int32_t>(p.item));
        ASSERT_NE(p.itemDef, nullptr);
        // Three quarters of the body's 100 hit points: 75. The health bar and hit point tests
        // count on this number.
        p.hp = static_cast<int16_t>(p.itemDef->hp * 3 / 4);
        p.team = 1;
        rifle = WeaponState{};
        rifle.def = weapon_FindDefByName("WPN_CAR15");
        ASSERT_NE(rifle.def, nullptr);
        rifle.clipRounds = 30;
        rifle.owner = &p;
        p.weapon = &rifle;
        player_State.localPlayer = 1;
        // The reserve is kept by the weapon's ammunition class: 120 rounds beside the 30 in the
        // clip.
        player_State.carried[rifle.def->ammoClass] = 120;
        obj_Player = &p;
    }
    // Draws one complete frame, HUD first and overlays over it. This moves state on as well as
    // making a picture: the tracked objects are emptied and a timed text that has run out is
    // dropped, so two calls in a row can give different pictures.
    std::vector<uint32_t> drawHud()
    {
        dev.begin(kGround);
        hud_Draw();
        overlay_DrawFrame();
        dev.end();
        return dev.pixels();
    }
    // The colours are alpha, red, green, blue. Entries 2, 3 and 5 come back in the spawn bar test
    // as the colours of teams 0, 1 and 2.
    static constexpr uint32_t kPalette[9] = {0xFFFFFFFF, 0xFF010101, 0xFF00FF00, 0xFFA0C0FF, 0xFFFFFF00,
                                             0xFFFF0101, 0xFFFF40FF, 0xFFFF6000, 0xFF6F6F6F};
    static constexpr int32_t kSoldierId = 4999; // the sample's player body ("id 104999"), 100 hit points
    WeaponState rifle{};
};

TEST_P(SampleHud, each_declutter_level_draws_its_groups_as_checked_by_eye)
{
    for (int32_t level = 0; level < 3; ++level) {
        hud_SetDeclutterLevel(level);
        const std::vector<uint32_t> p = drawHud();
        const std::string name =
            "hud_level" + std::to_string(level) + "_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
        // EXPECT lets the remaining levels be compared after one differs. The name carries level
        // and size, so each combination has its own reference picture.
        EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, p, W, H)) << name;
    }
}

TEST_P(SampleHud, the_health_bar_fills_in_the_hud_colour_to_the_health_left)
{
    hud_SetDeclutterLevel(0);
    const std::vector<uint32_t> p = drawHud();
    // The bar of the sample layout: (24, 664) to (224, 678) on the virtual screen, three quarters full.
    auto px = [&](int32_t vx, int32_t vy) {
        // The lambda takes its point by value, so scaling it in place changes only the copy.
        draw2d_ScaleXY(&draw2d_Screen, &vx, &vy);
        return at(p, vx, vy);
    };
    // With 75 of 100 hit points the fill ends at 24 + 150 = 174. The two samples are at 124 and
    // 199, on the middle row of the bar.
    EXPECT_EQ(px(24 + 200 / 2, 671), 0x00FF00u) << "inside the filled part";
    EXPECT_EQ(px(24 + 200 * 7 / 8, 671), kGround & 0xFFFFFF) << "past the health left";
}

TEST_P(SampleHud, the_switch_off_draws_nothing_and_no_player_skips_the_hud)
{
    hud_SetDeclutterLevel(0);
    hud_SetEnabled(0);
    std::vector<uint32_t> p = drawHud();
    // These are raw device pixels, so the alpha byte is masked off on both sides.
    for (uint32_t c : p)
        ASSERT_EQ(c & 0xFFFFFF, kGround & 0xFFFFFF);
    // A result of 0 says the HUD was skipped. It is checked for both causes, the switch and the
    // missing player, with no frame begun.
    EXPECT_EQ(hud_Draw(), 0);
    hud_SetEnabled(3);
    obj_Player = nullptr;
    EXPECT_EQ(hud_Draw(), 0);
}

// An object 100 units straight ahead is marked: the spin map's arrow shows at the top of its rim.
TEST_P(SampleHud, the_spin_map_points_at_the_marked_waypoint_from_its_rim)
{
    hud_SetDeclutterLevel(0);
    const std::vector<uint32_t> before = drawHud();
    dcb waypoint{};
    waypoint.item = 1;
    // Positions have 16 fraction bits, so 100 << 16 is 100 units; the first axis points ahead.
    waypoint.pos.pos = GameVector{100 << 16, 0, 0};
    player_State.marked = &waypoint;
    const std::vector<uint32_t> after = drawHud();
    // The waypoint is a local object, so the global pointer to it must be cleared before the test
    // ends.
    player_State.marked = nullptr;
    const HudLayout& l = hud_Layout;
    int32_t x0 = l.spinMapX1, y0 = l.spinMapY1, x1 = l.spinMapX2, y1 = l.spinMapY2;
    draw2d_ScaleXY(&draw2d_Screen, &x0, &y0);
    draw2d_ScaleXY(&draw2d_Screen, &x1, &y1);
    size_t top = 0, bottom = 0, outside = 0;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            if (at(before, x, y) == at(after, x, y))
                continue;
            // Each changed pixel is counted once: outside the map's rectangle, in its upper half
            // or in its lower half. An arrow for a point straight ahead may touch only the upper
            // half.
            if (x < x0 || x > x1 || y < y0 || y > y1)
                ++outside;
            else
                ++(y < (y0 + y1) / 2 ? top : bottom);
        }
    EXPECT_GT(top, 10u) << "the arrow";
    EXPECT_EQ(bottom, 0u);
    EXPECT_EQ(outside, 0u);
}

TEST_P(SampleHud, the_quit_prompt_is_a_box_with_its_question)
{
    // The prompt is drawn by the overlay, so it must show with the HUD itself switched off.
    hud_SetEnabled(0);
    overlay_Pages.quitPrompt = 1;
    const std::vector<uint32_t> p = drawHud();
    const std::string name = "quit_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, p, W, H));
    // Outside the box (280, 340) to (744, 428) the picture is untouched.
    EXPECT_EQ(at(p, W / 2, H / 8), kGround & 0xFFFFFF);
}

TEST_P(SampleHud, mission_end_releases_every_picture_of_the_hud_and_of_the_weapons)
{
    // Without these checks the test could pass with nothing loaded, as there would be nothing to
    // release.
    ASSERT_NE(hud_StanceImages[3].material, nullptr);
    ASSERT_NE(hud_SymbolSheet, nullptr);
    ASSERT_NE(hud_Models[0].model, nullptr) << "the sample's 3D HUD";
    ASSERT_NE(hud_Models[8].model, nullptr) << "the sample's power-up indicator";
    // Before any mission: what the device holds without the HUD.
    hud_FreeTextures();
    hud_DestroyTargets();
    hud_ResetState();
    weapon_ClearDefs();
    // The baseline is taken after a release, so it still includes what the fonts and the box hold.
    // Those stay loaded all through the loop.
    const uint32_t textures = ghw_GetLiveCount(GHW_TYPE_TEXTURE), images = ghw_GetLiveCount(GHW_TYPE_IMAGE),
                   materials = ghw_GetLiveCount(GHW_TYPE_MATERIAL);
    // Each round loads and releases everything, so an object kept back shows in the first round,
    // and a load that fails after a release shows in the second.
    for (int32_t mission = 0; mission < 3; ++mission) {
        hud_CreateTargets();
        weapon_LoadDefs("weapon.def"); // the weapons' pictures come through hud_LoadIcon
        hud_LoadTextures();
        const WeaponDef* def = weapon_FindDefByName("WPN_CAR15");
        ASSERT_NE(def, nullptr);
        ASSERT_NE(def->crosshair, nullptr);
        EXPECT_GT(def->crosshair->width, 0);
        // Shows that this round really put textures on the device before their release is checked.
        EXPECT_GT(ghw_GetLiveCount(GHW_TYPE_TEXTURE), textures);
        hud_FreeTextures();
        hud_DestroyTargets();
        hud_ResetState();
        // The tear-down makes these same release calls once more, so they have to work when there
        // is nothing left to free.
        weapon_ClearDefs();
        EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_TEXTURE), textures) << "mission " << mission;
        EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_MATERIAL), materials) << "mission " << mission;
        EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_IMAGE), images) << "mission " << mission;
        EXPECT_EQ(hud_StanceImages[3].material, nullptr);
        EXPECT_EQ(hud_TargetA, nullptr);
    }
}

TEST_P(SampleHud, a_timed_text_is_drawn_once_more_at_311_updates_and_then_goes)
{
    hud_SetEnabled(0);
    game_StartSettings.updateNumber = 1000;
    overlay_SetTimedText("Take the bunker", 1);
    // Each call draws a frame, so it also moves the timed text on; the order and number of calls
    // below are part of the test.
    auto boxShown = [&] {
        const std::vector<uint32_t> p = drawHud();
        // Looks in a patch of 121 x 13 pixels round virtual (512, 72); one pixel that is not
        // ground is enough.
        int32_t x = 512, y = 72;
        draw2d_ScaleXY(&draw2d_Screen, &x, &y);
        int32_t differing = 0;
        for (int32_t dy = -6; dy <= 6; ++dy)
            for (int32_t dx = -60; dx <= 60; ++dx)
                differing += at(p, x + dx, y + dy) != (kGround & 0xFFFFFF);
        return differing > 0;
    };
    game_StartSettings.updateNumber = 1310;
    EXPECT_TRUE(boxShown());
    game_StartSettings.updateNumber = 1311;
    // The text was set at 1000, so 1310 is 310 updates on and 1311 is 311. This frame and the next
    // share one update number: the first still draws the text and drops it, and the second finds
    // it gone.
    EXPECT_TRUE(boxShown()) << "311 updates on: drawn once more";
    EXPECT_FALSE(boxShown()) << "and then gone";
}

TEST_P(SampleHud, a_lost_mission_shows_its_box_a_won_one_nothing)
{
    hud_SetEnabled(0);
    overlay_Pages.endOfMission = 1;
    auto changed = [&] {
        const std::vector<uint32_t> p = drawHud();
        size_t n = 0;
        for (uint32_t c : p)
            n += (c & 0xFFFFFF) != (kGround & 0xFFFFFF);
        return n;
    };
    // The second argument names the side the text belongs to a win of: with 0 the soldier of team
    // 1 has lost, so the box is drawn and the text stays.
    overlay_SetInfoText("The bunker fell", 0);
    EXPECT_GT(changed(), 1000u);
    EXPECT_STREQ(overlay_Pages.infoText, "The bunker fell");
    overlay_SetInfoText("Well done", 1);
    // The count is not needed here; the frame is drawn so that the text can be looked at after it.
    changed();
    EXPECT_STREQ(overlay_Pages.infoText, "") << "a won mission's text is not shown as a loss";
    // The result now equals the soldier's team, so the same page leaves the whole picture as
    // ground.
    game_StartSettings.missionResult = 1;
    EXPECT_EQ(changed(), 0u) << "the player's side won";
}

// A second soldier 20 units ahead and 5 to the left: on screen at virtual (384, 384).
class SampleHudAim : public SampleHud {
protected:
    void aimAt(int32_t team)
    {
        // The target takes the slot after the soldier's and shares his type, so only the team
        // tells friend from enemy: he is team 1, so 1 is a mate and 2 an enemy.
        dcb& t = dcb_Pools.pool[0][1];
        t = dcb{};
        t.item = obj_Player->item;
        t.itemDef = obj_Player->itemDef;
        t.hp = 50;
        t.team = static_cast<uint8_t>(team);
        // 5 left over 20 ahead is a quarter, and a quarter of 512 is 128, so the target shows at
        // 512 - 128 = 384 across; being level with the eye, it stays at 384 down.
        t.pos.pos = GameVector{20 << 16, 5 << 16, 0};
        aim = Aidata{};
        aim.owner = obj_Player;
        aim.target = &t;
        aim.flags = 0x40;
        obj_Player->aidata = &aim;
    }
    void TearDown() override
    {
        // The link is cut here because the base tear-down clears obj_Player first. The pointer is
        // null when the set-up stopped early.
        if (obj_Player)
            obj_Player->aidata = nullptr;
        game_StartSettings.optionWord = 0;
        SampleHud::TearDown();
    }
    // Whether any pixel within r of the virtual point is mostly of the colour's one lit channel
    // (red 0xFFFF0000, green 0xFF00FF00): above 200 there, below 40 in the others.
    bool near(const std::vector<uint32_t>& p, int32_t vx, int32_t vy, int32_t r, uint32_t colour)
    {
        // The point is scaled but r is not: it counts screen pixels at each size.
        draw2d_ScaleXY(&draw2d_Screen, &vx, &vy);
        const bool red = (colour & 0xFF0000u) != 0;
        for (int32_t dy = -r; dy <= r; ++dy)
            for (int32_t dx = -r; dx <= r; ++dx) {
                const uint32_t c = at(p, vx + dx, vy + dy);
                const uint32_t lit = red ? (c >> 16) & 0xFF : (c >> 8) & 0xFF,
                               other = red ? (c >> 8) & 0xFF : (c >> 16) & 0xFF;
                // Blended edges still count, as the exact colour is not compared: 0xFF0101 passes
                // as red, while the ground 0x405060 fails because no channel is above 200.
                if (lit > 200 && other < 40 && (c & 0xFF) < 40)
                    return true;
            }
        return false;
    }
    Aidata aim{};
};

TEST_P(SampleHudAim, a_locked_enemy_gets_the_lock_mark_in_the_hud_colour_and_no_cross)
{
    hud_SetDeclutterLevel(0);
    aimAt(2);
    const std::vector<uint32_t> p = drawHud();
    // The mark's 32 x 32 brackets centred on (384, 384): its top-left corner is lit.
    EXPECT_TRUE(near(p, 384 - 15, 384 - 15, 1, 0xFF00FF00u)) << "green, the HUD colour";
    // The crosshair stands at the screen's middle, (512, 384), apart from the mark at (384, 384),
    // so the two can be checked separately.
    EXPECT_FALSE(near(p, 512, 384, 2, 0xFFFF0101u)) << "no friendly-fire cross on an enemy";
}

TEST_P(SampleHudAim, a_team_mate_in_the_sights_turns_the_mark_red_and_crosses_the_crosshair)
{
    hud_SetDeclutterLevel(0);
    aimAt(1);
    std::vector<uint32_t> p = drawHud();
    // Red must be there and green must not, which shows that the mark changed colour and was not
    // drawn a second time over the first.
    EXPECT_TRUE(near(p, 384 - 15, 384 - 15, 1, 0xFFFF0000u)) << "the friendly mark, red";
    EXPECT_FALSE(near(p, 384 - 15, 384 - 15, 1, 0xFF00FF00u));
    // The cross: two red lines from (x - 8, y - 10) to (x + 8, y + 10) and back, through the middle.
    EXPECT_TRUE(near(p, 512, 384, 1, 0xFFFF0101u));
    // The line drops 10 for 8 across, so 6 across is 7.5 down: (6, 7) lies on it within the one
    // pixel allowed. The two points are on the upper arms of the two lines.
    EXPECT_TRUE(near(p, 512 - 6, 384 - 7, 1, 0xFFFF0101u));
    EXPECT_TRUE(near(p, 512 + 6, 384 - 7, 1, 0xFFFF0101u));
    game_StartSettings.optionWord = 8; // the server turned the cross off
    p = drawHud();
    EXPECT_FALSE(near(p, 512 - 6, 384 - 7, 1, 0xFFFF0101u));
}

TEST_P(SampleHud, no_text_stands_under_the_health_bar)
{
    hud_SetDeclutterLevel(0);
    const std::vector<uint32_t> p = drawHud();
    // Under the bar (24, 664)-(224, 678), down to the chat lines: the sample has no text for the bar's label.
    int32_t x0 = 24, y0 = 680, x1 = 224, y1 = 696;
    draw2d_ScaleXY(&draw2d_Screen, &x0, &y0);
    draw2d_ScaleXY(&draw2d_Screen, &x1, &y1);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            ASSERT_EQ(at(p, x, y), kGround & 0xFFFFFF) << x << "," << y;
}

// A mission script writes to both message lists ("text" to the chat lines at the
// lower left, "consol" to the message lines at the top); the health bar and its
// hit points stand clear of both.
TEST_P(SampleHud, script_messages_and_the_hit_points_stand_apart_as_checked_by_eye)
{
    hud_SetDeclutterLevel(0);
    // The message lists are global: cleared here so the first picture holds no lines, and again
    // after the drawing so that none reach another test.
    msg_ClearAll();
    const std::vector<uint32_t> hudAlone = drawHud();
    msg_AddChatLine("Radio: the patrol is moving", -1);
    msg_AddChatLine("Radio: hold the ridge", -1);
    msg_AddChatLine("Radio: reinforcements in five", -1);
    msg_AddLine("Stay low and move on the bunker.", 0xFFFFFFFFu);
    const std::vector<uint32_t> p = drawHud();
    // Draws the messages with no HUD round them, so that a pixel can be put down to the one or the
    // other when the rows are compared.
    dev.begin(kGround);
    hud_DrawMessages();
    dev.end();
    const std::vector<uint32_t> linesAlone = dev.pixels();
    msg_ClearAll();
    const std::string name = "hud_messages_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, p, W, H)) << name;
    // In the left quarter no pixel row holds both the HUD's own drawing (stance, hit points,
    // bar) and a chat line.
    int32_t hudRows = 0, chatRows = 0;
    for (int32_t y = 0; y < H; ++y) {
        bool hud = false, chat = false;
        for (int32_t x = 0; x < W / 4; ++x) {
            hud = hud || at(hudAlone, x, y) != (kGround & 0xFFFFFF);
            chat = chat || at(linesAlone, x, y) != (kGround & 0xFFFFFF);
        }
        hudRows += hud;
        chatRows += chat;
        // A row fails only when both pictures have something in it, even if the two lie side by
        // side without touching.
        EXPECT_FALSE(hud && chat) << "row " << y;
    }
    // Two empty pictures would pass the row check, so both kinds of row must exist.
    EXPECT_GT(hudRows, 0) << "the hit points and the bar are drawn";
    EXPECT_GT(chatRows, 0) << "the chat lines are drawn";
}

TEST_P(SampleHud, the_hud_frame_empties_the_tracked_objects)
{
    hud_SetDeclutterLevel(0);
    hud_TrackObject(obj_Player);
    ASSERT_EQ(hud_TrackedCount(), 1);
    drawHud();
    // The list lasts for one HUD frame; an object that should stay tracked has to be added again
    // for the next.
    EXPECT_EQ(hud_TrackedCount(), 0);
}

// The bar of a spawn point being taken over, from the client's two counters.
class SampleSpawnCapture : public SampleHud {
protected:
    void TearDown() override
    {
        client_State = ClientNetState{};
        SampleHud::TearDown();
    }
    // The bar's box (16, 180) to (200, 196) in pixels.
    void box(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1)
    {
        *x0 = 16;
        *y0 = 180;
        *x1 = 200;
        *y1 = 196;
        draw2d_ScaleXY(&draw2d_Screen, x0, y0);
        draw2d_ScaleXY(&draw2d_Screen, x1, y1);
    }
};

TEST_P(SampleSpawnCapture, the_bar_fills_to_the_progress_in_the_team_colour_and_no_total_hides_it)
{
    // At this level the 2D groups are away, so what appears near the box comes from the capture
    // bar alone.
    hud_SetDeclutterLevel(3);
    const std::vector<uint32_t> none = drawHud();
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    box(&x0, &y0, &x1, &y1);
    const int32_t my = (y0 + y1) / 2;
    EXPECT_EQ(at(none, x0 + 3, my), kGround & 0xFFFFFF) << "no total: no bar";
    struct Case {
        uint8_t team;
        int32_t progress, total;
        uint32_t colour;
    };
    // A quarter taken; more progress than the total fills the box and no further.
    for (const Case& c : {Case{2, 1, 4, 0xFF0101u}, Case{1, 9, 4, 0xA0C0FFu}, Case{0, 1, 4, 0x00FF00u}}) {
        client_State.spawnCaptureTeam = c.team;
        client_State.spawnCaptureProgress = c.progress;
        client_State.spawnCaptureTotal = c.total;
        const std::vector<uint32_t> p = drawHud();
        // The inside is two pixels narrower at each end. In a box 184 pixels wide that leaves 180:
        // 1 of 4 fills 45, and 9 of 4 would give 405 and is held to 180. Multiplying before
        // dividing keeps the quarter from becoming zero.
        const int32_t fill = std::min(x1 - x0 - 4, (x1 - x0 - 4) * c.progress / c.total);
        EXPECT_EQ(at(p, x0, my), c.colour) << "the box, team " << int(c.team);
        // From the left: one pixel of outline, one of black, then the fill from x0 + 2.
        EXPECT_EQ(at(p, x0 + 1, my), 0u) << "its black inside";
        EXPECT_EQ(at(p, x0 + 3, my), c.colour) << "the fill";
        EXPECT_EQ(at(p, x0 + 2 + fill - 2, my), c.colour) << "to the progress";
        // A full bar leaves no black to look at: fill + 6 is then the box's width + 2, so the
        // check is left out.
        if (fill + 6 < x1 - x0) {
            EXPECT_EQ(at(p, x0 + 2 + fill + 2, my), 0u) << "and no further";
        }
        EXPECT_EQ(at(p, x1 + 3, my), kGround & 0xFFFFFF) << "nothing right of the box";
        size_t label = 0;
        for (int32_t y = y1 + 2; y < y1 + 20; ++y)
            for (int32_t x = x0; x < x0 + 60; ++x)
                label += at(p, x, y) != (kGround & 0xFFFFFF);
        EXPECT_GT(label, 10u) << "the label under the box";
    }
}

TEST_P(SampleHud, the_hit_points_shown_follow_the_player_by_ten_an_update)
{
    // Forgets the number shown so far; otherwise the first step would count on from an earlier
    // frame's value.
    hud_ResetFrameState();
    obj_Player->hp = 75;
    EXPECT_EQ(hud_ShownHitPoints(), 75) << "before the first step: the player's own";
    hud_SmoothMeter();
    EXPECT_EQ(hud_ShownHitPoints(), 75) << "the first step takes them at once";
    obj_Player->hp = 42;
    std::vector<int32_t> shown;
    for (int32_t i = 0; i < 5; ++i) {
        hud_SmoothMeter();
        shown.push_back(hud_ShownHitPoints());
    }
    // From 75 towards 42 in tens: 65, 55, 45. The last 3 points are less than a step, so it lands
    // on 42 and stays.
    EXPECT_EQ(shown, (std::vector<int32_t>{65, 55, 45, 42, 42}));
    obj_Player->hp = 50;
    // Upwards from 42 to 50 is only 8, so one step gets there.
    hud_SmoothMeter();
    EXPECT_EQ(hud_ShownHitPoints(), 50);
    hud_ResetFrameState();
}

class SampleEndGame : public SampleHud {
protected:
    void SetUp() override
    {
        // The base goes first because it resets the start settings and switches the HUD on; the
        // lines below would be undone by it.
        SampleHud::SetUp();
        hud_SetEnabled(0);
        overlay_Pages.endOfMission = 1;
        net_MultiplayerGame = 1;
        game_StartSettings.gameType = 0;
    }
    void TearDown() override
    {
        net_MultiplayerGame = 0;
        overlay_ClearEndGameTable();
        SampleHud::TearDown();
    }
    void players(int32_t n)
    {
        std::vector<EndGameRow> rows(static_cast<size_t>(n));
        // The scores fall by one from row to row, 100 for P1 and 81 for P20, so the rows are
        // already in order.
        for (int32_t i = 0; i < n; ++i) {
            std::snprintf(rows[size_t(i)].name, sizeof rows[size_t(i)].name, "P%d", i + 1);
            rows[size_t(i)].score = 100 - i;
        }
        overlay_SetEndGameTable(rows.data(), n, 0, 0);
    }
    // Whether the row line at y (virtual, the row's number column) has anything drawn.
    bool rowDrawn(const std::vector<uint32_t>& p, int32_t y)
    {
        int32_t x0 = 130, y0 = y, x1 = 760, y1 = y + 14;
        draw2d_ScaleXY(&draw2d_Screen, &x0, &y0);
        draw2d_ScaleXY(&draw2d_Screen, &x1, &y1);
        for (int32_t yy = y0; yy < y1; ++yy)
            for (int32_t xx = x0; xx < x1; ++xx)
                if (const uint32_t c = at(p, xx, yy); ((c >> 8) & 0xFF) > 200 && (c >> 16) < 80 && (c & 0xFF) < 80)
                    return true;
        return false;
    }
};

TEST_P(SampleEndGame, twenty_players_fill_the_first_page_and_four_the_second)
{
    players(20);
    std::vector<uint32_t> p = drawHud();
    EXPECT_TRUE(rowDrawn(p, 90)) << "row 1";
    // Rows are 25 apart from 90 down, so row 16, the last of the page, is at 465.
    EXPECT_TRUE(rowDrawn(p, 90 + 25 * 15)) << "row 16";
    overlay_TurnEndGamePage(1);
    ASSERT_EQ(overlay_Pages.endGamePage, 1);
    p = drawHud();
    const std::string name = "endgame_page1_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, p, W, H)) << name;
    // 20 - 16 leaves four rows on the second page: row 20 is its fourth, at 165, and 190 must be
    // empty.
    EXPECT_TRUE(rowDrawn(p, 90 + 25 * 3)) << "row 20";
    EXPECT_FALSE(rowDrawn(p, 90 + 25 * 4)) << "nothing after row 20";
}

TEST_P(SampleEndGame, the_clients_game_report_fills_the_table)
{
    ClientNetState& c = client_State;
    c.reportCount = 20;
    c.reportOwnRow = 3;
    for (int32_t i = 0; i < 20; ++i) {
        std::snprintf(c.report[i].name, sizeof c.report[i].name, "R%d", i + 1);
        c.report[i].score = static_cast<int16_t>(50 - i);
    }
    // The table is never set by hand here: drawing the end-of-mission page takes the rows from the
    // client's report.
    const std::vector<uint32_t> p = drawHud();
    EXPECT_EQ(overlay_EndGameRowCount(), 20);
    EXPECT_TRUE(rowDrawn(p, 90 + 25 * 15)) << "row 16";
    overlay_TurnEndGamePage(1);
    EXPECT_EQ(overlay_Pages.endGamePage, 1) << "more than 16 rows turn a page";
    c.reportCount = 2; // a new report
    // No frame is drawn in between, so asking for the count must itself notice the new report.
    EXPECT_EQ(overlay_EndGameRowCount(), 2);
    // The fixture's tear-down does not reset the client's state, so the test does it.
    client_State = ClientNetState{};
}

// The dead player of a multiplayer game: the timers on the right; without spawn points the
// respawn line, with them the spawn map once a second has passed.
TEST_P(SampleEndGame, the_death_screen_shows_the_timers_and_the_spawn_map)
{
    overlay_Pages.endOfMission = 0;
    obj_Player->flags |= DCB_DEAD;
    client_State.status[2] = 7; // the respawn timer
    // Draws the death screen alone, without the HUD or the overlays.
    auto drawDeath = [&] {
        dev.begin(kGround);
        game_DrawDeathScreen();
        dev.end();
        return dev.pixels();
    };
    auto changed = [&](const std::vector<uint32_t>& p, int32_t vx0, int32_t vy0, int32_t vx1, int32_t vy1) {
        draw2d_ScaleXY(&draw2d_Screen, &vx0, &vy0);
        draw2d_ScaleXY(&draw2d_Screen, &vx1, &vy1);
        size_t n = 0;
        for (int32_t y = vy0; y < vy1; ++y)
            for (int32_t x = vx0; x < vx1; ++x)
                n += at(p, x, y) != (kGround & 0xFFFFFF);
        return n;
    };
    game_StartSettings.updateNumber = 5000;
    dcb_BuildSpawnPointList();
    std::vector<uint32_t> p = drawDeath();
    EXPECT_GT(changed(p, 880, 270, 960, 300), 10u) << "the respawn timer's number";
    EXPECT_GT(changed(p, 300, 645, 720, 680), 10u) << "no spawn points: the respawn line";
    // A spawn point 20 units east of the player: the map comes a second after the death.
    const int32_t type = items_FindById(kSoldierId);
    dcb& spawn = dcb_Pools.pool[1][0];
    spawn = dcb{};
    spawn.item = static_cast<uint32_t>(type);
    spawn.itemDef = items_Get(type);
    const uint32_t attrib = spawn.itemDef->attrib;
    // The flag goes into the definition shared by all objects of this type, the soldier included,
    // so the old value is kept and put back at the end.
    spawn.itemDef->attrib |= ATTR_SPAWNPOINT;
    spawn.pos.pos = GameVector{20 << 16, 0, 0};
    const int32_t items = dcb_Pools.count[1];
    // The pool must count at least one object for the spawn point in its first slot to be found
    // when the list is built.
    dcb_Pools.count[1] = std::max(items, 1);
    dcb_BuildSpawnPointList();
    // The first death frame was at 5000 and updates run at 60 a second: 5030 is half a second on,
    // 5060 one second and 5090 one and a half.
    game_StartSettings.updateNumber = 5030;
    p = drawDeath();
    EXPECT_EQ(changed(p, 300, 200, 720, 600), 0u) << "half a second: no map yet";
    game_StartSettings.updateNumber = 5060;
    drawDeath();
    game_StartSettings.updateNumber = 5090;
    p = drawDeath();
    EXPECT_GT(changed(p, 300, 200, 720, 600), 20u) << "the spawn map with its symbols and letter";
    // The flags must go back while spawn still points at the definition; the next line clears that
    // pointer. The list is then rebuilt without the point.
    spawn.itemDef->attrib = attrib;
    spawn = dcb{};
    dcb_Pools.count[1] = items;
    dcb_BuildSpawnPointList();
    obj_Player->flags &= ~DCB_DEAD;
    client_State = ClientNetState{};
}

TEST(EndGamePages, pages_turn_by_game_type_and_row_count)
{
    struct Case {
        int32_t type, rows, start, direction, page;
    };
    // Types 0, 2 and 4 page by rows, 16 to a page: 20 rows give a second page and 16 do not. Types
    // 1, 7 and 8 have four pages here and go round, 3 forward to 0 and 0 back to 3. A positive
    // direction is one page forward, even 5; 0 is one back.
    const Case cases[] = {
        {0, 20, 0, 1, 1}, {0, 20, 1, 0, 0}, {0, 20, 0, 5, 1}, {0, 16, 0, 1, 0}, {4, 17, 0, -1, 0},
        {1, 4, 3, 1, 0},  {1, 4, 0, 0, 3},  {7, 4, 1, 1, 2},  {8, 4, 2, 0, 1},  {2, 20, 0, 1, 1},
    };
    for (const Case& c : cases) {
        game_StartSettings.gameType = c.type;
        std::vector<EndGameRow> rows(static_cast<size_t>(c.rows));
        overlay_SetEndGameTable(rows.data(), c.rows, 0, 0);
        overlay_Pages.endGamePage = c.start;
        overlay_TurnEndGamePage(c.direction);
        EXPECT_EQ(overlay_Pages.endGamePage, c.page)
            << "type " << c.type << " rows " << c.rows << " from " << c.start << " direction " << c.direction;
    }
    // No fixture stands behind this test, so it puts the globals back itself.
    game_StartSettings = GameStartSettings{};
    overlay_Pages = OverlayPages{};
    overlay_ClearEndGameTable();
    EXPECT_EQ(overlay_EndGameRowCount(), 0);
}

// The soldier flies the sample helicopter, standing at the origin: the eye at the model's
// "EYE" point (0, 1.95, 2.1 in its file's axes), looking ahead over the cockpit displays.
class SampleCockpit : public SampleHud {
protected:
    void SetUp() override
    {
        SampleHud::SetUp();
        // A failed ASSERT in the base set-up only ends that method. Without this check the code
        // below would go on with no soldier or items.
        if (HasFatalFailure())
            return;
        const int32_t type = items_FindById(2900); // "talvek", "id 102900"
        ASSERT_GE(type, 0);
        dcb_EnableItemType(type);
        dcb& h = dcb_Pools.pool[1][0];
        h = dcb{};
        h.item = static_cast<uint32_t>(type);
        h.itemDef = items_Get(type);
        ASSERT_NE(h.itemDef->model, nullptr);
        h.itemDef->event = heli_Event;
        // The link is made from both sides: the helicopter knows its user and the soldier what he
        // uses.
        h.user = obj_Player;
        obj_Player->used = &h;
        hud_InitMfd(); // the mission start's build, from the soldier's model: the flight rebuilds it
        D3DMATRIX eye{};
        eye.m[0][0] = eye.m[1][1] = eye.m[2][2] = eye.m[3][3] = 1.0f;
        // A view matrix moves the world against the eye, so the eye's height 1.95 and forward 2.1
        // stand here negated.
        eye.m[3][1] = -1.95f;
        eye.m[3][2] = -2.1f;
        gsys_SetViewMatrix(&eye, 70.0f);
        camera_View.mode = CAMERA_FIRST;
        hud_SetDeclutterLevel(3); // the 2D groups away: the displays alone
    }
    void TearDown() override
    {
        // The soldier lets go of the helicopter before the base tear-down clears obj_Player and
        // frees the pools.
        if (obj_Player)
            obj_Player->used = nullptr;
        hud_BlinkTimers[6] = 0;
        camera_View = ViewCamera{};
        SampleHud::TearDown();
    }
    static size_t notGround(const std::vector<uint32_t>& p)
    {
        size_t n = 0;
        for (uint32_t c : p)
            n += (c & 0xFFFFFF) != (kGround & 0xFFFFFF);
        return n;
    }
};

TEST_P(SampleCockpit, the_displays_show_in_the_cockpit_as_checked_by_eye)
{
    const std::vector<uint32_t> p = drawHud();
    // Set-up built the quads from the soldier's model, so this colour shows that drawing the frame
    // built them anew from the helicopter.
    EXPECT_EQ(hud_Mfd[3][0].diffuse, 0xFF7F7F7Fu) << "built from the helicopter's points";
    const std::string name = "cockpit_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    EXPECT_TRUE(screentest::matchesPicture(screentest::picturesBeside(__FILE__) / name, p, W, H)) << name;
    // Three displays of the sample's four are drawn, each a few percent of the screen.
    EXPECT_GT(notGround(p), static_cast<size_t>(W * H / 50));
    EXPECT_EQ(at(p, W / 2, H / 8), kGround & 0xFFFFFF) << "above the displays";
}

TEST_P(SampleCockpit, display_one_blinks_with_timer_six_and_the_chase_view_shows_none)
{
    const std::vector<uint32_t> shown = drawHud();
    hud_BlinkTimers[6] = 8; // running, bit 4 clear: hidden
    game_StartSettings.updateNumber = 1000;
    const std::vector<uint32_t> hidden = drawHud();
    size_t gone = 0, elsewhere = 0;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            if (at(shown, x, y) == at(hidden, x, y))
                continue;
            ++gone;
            // Counts changes that are not display 1 vanishing: a pixel that became something other
            // than ground, or any change in the right half.
            elsewhere += at(hidden, x, y) != (kGround & 0xFFFFFF) || x >= W / 2;
        }
    EXPECT_GT(gone, static_cast<size_t>(W * H / 200)) << "display 1 went";
    EXPECT_EQ(elsewhere, 0u) << "only display 1, on the left, went";
    hud_BlinkTimers[6] = 0;
    camera_View.mode = CAMERA_CHASE;
    const std::vector<uint32_t> chase = drawHud();
    size_t left = 0, kept = 0;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            if (at(shown, x, y) != at(chase, x, y))
                at(chase, x, y) == (kGround & 0xFFFFFF) ? ++left : ++kept;
    EXPECT_GT(left, static_cast<size_t>(W * H / 50)) << "the three displays went";
    EXPECT_EQ(kept, 0u) << "and nothing else changed";
}

// A derived fixture is a suite of its own, so each needs its own line to run at the screen sizes;
// the one for SampleHud does not cover them.
INSTANTIATE_TEST_SUITE_P(Sizes, SampleCockpit, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);
INSTANTIATE_TEST_SUITE_P(Sizes, SampleHudAim, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);
INSTANTIATE_TEST_SUITE_P(Sizes, SampleSpawnCapture, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);
INSTANTIATE_TEST_SUITE_P(Sizes, SampleEndGame, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);
INSTANTIATE_TEST_SUITE_P(Sizes, SampleHud, ::testing::ValuesIn(screentest::kSizes), screentest::sizeName);

} // namespace
